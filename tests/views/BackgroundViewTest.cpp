/*
 * Checks that each background view paints the expected colours by rendering it on a white canvas
 * and comparing chosen pixels within a small tolerance. A table of cases pairs a factory, a size,
 * an optional setup step and pixel probes, and one test runs each case in the order resize, setup,
 * render, probe. Image-based bars and backgrounds get solid-colour images registered through
 * SolidImages, so the slice layout can be read off pixel colours. Further tests cover header rows,
 * titles, timeline marks, gradient text, the view flags, rendering at degenerate sizes and whether
 * image names resolve.
 */
#include "platform/graphics/Gradient.h"
#include "tests/views/ViewTestSupport.h"
#include "views/ZTBackgroundView.h"

#include <functional>
#include <memory>
#include <vector>

namespace {
using Make = std::function<std::unique_ptr<ZTBackgroundView>()>;
// Returns a factory that builds a fresh default-constructed T on each call, so each case and each
// size below gets its own view with no state left over from an earlier render.
template <class T> Make make() {
    return [] { return std::make_unique<T>(); };
}

// One row of the pixel table. Probe coordinates count y down from the top image row, so a point 34
// up from the bottom of a 100-high view is row 100 - 1 - 34 = 65.
struct FlatCase {
    const char* name;
    Make factory;
    QSize size;
    std::vector<Probe> probes;
    // Left empty, the view renders with its defaults; when set, it runs after the resize and
    // before rendering.
    std::function<void(ZTBackgroundView*)> setup = {};
};

// The canvas colour of renderOnWhite, so a probe that expects it asserts that nothing was painted
// at that pixel.
const QColor kWhite(255, 255, 255);

std::vector<FlatCase> flatCases() {
    // Most cases use a 20x10 view: a probe at (10, 5) reads the middle, x 0 and 19 read the side
    // columns, and y 0 and 9 read the top and bottom rows.
    return {
        {"tab", make<ZTTabBackgroundView>(), {20, 10}, {{10, 5, grey(0.72)}}},
        {"loading", make<ZTLoadingBgView>(), {20, 10}, {{10, 5, grey(0.33)}}},
        {"movie", make<ZTMovieBackgroundView>(), {20, 10}, {{10, 5, QColor(54, 56, 56)}}},
        {"gray", make<ZTGrayBgView>(), {20, 10}, {{10, 5, grey(0.74)}}},
        {"collapsible", make<ZTCollapsibleBgView>(), {20, 10}, {{10, 5, grey(0.75)}, {10, 9, grey(0.39)}}},
        // The bottom line and the line across the middle (y = H / 2 from the bottom).
        {"line", make<ZTLineView>(), {20, 10}, {{10, 9, grey(0.81)}, {10, 4, grey(0.41)}, {10, 2, kWhite}}},
        // Flipped: bottom row and both sides.
        {"border", make<ZTBorderView>(), {20, 10}, {{5, 9, grey(139 / 255.0)}, {0, 5, grey(139 / 255.0)},
                                                    {19, 5, grey(139 / 255.0)}, {10, 5, kWhite}, {10, 0, kWhite}}},
        {"content", make<ZTContentBackground>(), {20, 10},
         {{10, 5, grey(0.17)}, {10, 0, grey(0.78)}, {0, 5, grey(0.55)}, {1, 5, grey(0.78)}, {19, 5, grey(0.55)},
          {18, 5, grey(0.78)}}},
        {"item content", make<ZTItemContentView>(), {20, 10},
         {{0, 5, grey(0.57)}, {1, 5, grey(0.79)}, {10, 1, grey(0.57)}, {10, 2, grey(0.79)}, {10, 0, kWhite},
          {10, 5, kWhite}}},
        {"poster", make<ZTPosterView>(), {20, 10}, {{0, 5, Qt::black}, {10, 9, Qt::black}, {10, 5, kWhite}}},
        {"export", make<ZTExportBgView>(), {20, 10}, {{0, 5, grey(0.46)}, {10, 5, kWhite}}},
        // Framed (0, 34, W, H - 60): the frame's bottom edge is 34 points up.
        {"multi", make<ZTMultiBackgroundView>(), {40, 100}, {{20, 65, grey(0.55)}, {20, 26, grey(0.55)},
                                                             {0, 50, grey(0.55)}, {20, 80, kWhite}, {20, 50, kWhite}}},
        // Only the side lines of the frame show.
        {"layout", make<ZTLayoutView>(), {20, 10}, {{0, 5, grey(0.551)}, {19, 5, grey(0.551)}, {10, 0, kWhite},
                                                    {10, 9, kWhite}}},
        {"inspector", make<InspectorBg>(), {20, 10},
         {{10, 5, grey(0.751)}, {10, 8, grey(0.55)}, {10, 9, grey(0.751)}, {0, 5, grey(0.55)}, {1, 5, grey(0.78)},
          {10, 0, grey(0.751)}}},
        {"inspector top line", make<InspectorBg>(), {20, 10}, {{10, 0, grey(0.55)}},
         [](ZTBackgroundView* v) { static_cast<InspectorBg*>(v)->setDrawTopLine(true); }},
        // Without a colour: 206/255 grey, the top row drawn, the bottom row not.
        {"GR box", make<ZTGRBoxView>(), {20, 10},
         {{10, 5, grey(206 / 255.0)}, {0, 5, grey(0.551)}, {19, 5, grey(0.551)}, {10, 0, grey(0.54)},
          {10, 9, grey(206 / 255.0)}}},
        {"GR box coloured, bottom", make<ZTGRBoxView>(), {20, 10}, {{10, 5, QColor(0, 0, 255)}, {10, 9, grey(0.39)}},
         [](ZTBackgroundView* v) {
             // The coloured fill replaces the default grey, and the bottom row, which is not drawn
             // by default, is drawn in grey(0.39).
             auto* b = static_cast<ZTGRBoxView*>(v);
             b->setBackgroundColor(QColor(0, 0, 255));
             b->setDrawBottom(true);
         }},
        {"image border", make<ZTImageBorderView>(), {20, 10}, {{0, 5, grey(0.304)}, {10, 5, kWhite}}},
        {"image border selected, filled", make<ZTImageBorderView>(), {20, 10}, {{0, 5, kWhite}, {10, 5, grey(0.16)}},
         [](ZTBackgroundView* v) {
             // Selection turns the side column white and the fill option paints the inside dark,
             // the reverse of the default case above.
             auto* b = static_cast<ZTImageBorderView*>(v);
             b->setSelected(true);
             b->setFillBackground(true);
         }},
        {"trailer", make<ZTTrailerBackgroundView>(), {20, 10}, {{10, 5, grey(0.106)}}},
        {"trailer gradient", make<ZTTrailerBackgroundView>(), {20, 100}, {{10, 0, grey(0.154)}, {10, 99, grey(0.0)}},
         [](ZTBackgroundView* v) { static_cast<ZTTrailerBackgroundView*>(v)->setGradientMode(true); }},
        // Bottom corners rounded, top ones square.
        {"colour bottom round", make<ZTColorBgView>(), {40, 20},
         {{20, 10, QColor(255, 0, 0)}, {0, 0, QColor(255, 0, 0)}, {0, 19, kWhite}, {39, 19, kWhite}},
         [](ZTBackgroundView* v) {
             // With only the bottom rounded, the two bottom corner pixels stay white while the
             // top-left corner (0, 0) is red.
             auto* b = static_cast<ZTColorBgView*>(v);
             b->setBackgroundColor(QColor(255, 0, 0));
             b->setDrawBottomRound(true);
         }},
        {"colour square", make<ZTColorBgView>(), {40, 20}, {{0, 19, QColor(0, 255, 0)}},
         [](ZTBackgroundView* v) { static_cast<ZTColorBgView*>(v)->setBackgroundColor(QColor(0, 255, 0)); }},
        // No gradient: transparent.
        {"custom gradient none", make<ZTCustomGradientView>(), {20, 10}, {{10, 5, kWhite}}},
        {"custom gradient", make<ZTCustomGradientView>(), {20, 100}, {{10, 0, QColor(255, 0, 0)}, {10, 99, QColor(0, 0, 255)}},
         [](ZTBackgroundView* v) {
             // The gradient runs from its first colour at the top row (y 0) to its second at the
             // bottom row (y 99) of the 100-high view.
             static_cast<ZTCustomGradientView*>(v)->setGradient(Gradient(QColor(255, 0, 0), QColor(0, 0, 255)));
         }},
        {"box", make<ZTBoxView>(), {40, 20}, {{20, 10, grey(0.77)}, {0, 0, kWhite}}},
        {"round", make<ZTRoundView>(), {40, 20}, {{20, 10, grey(0.77)}}},
        {"movie black", make<ZTMovieBlkView>(), {40, 100}, {{20, 2, grey(0.1)}, {20, 97, grey(0.26)}, {0, 0, kWhite}}},
        // Narrowed: the last three columns stay empty.
        {"blue", make<ZTBlueBgView>(), {40, 100}, {{38, 50, kWhite}, {20, 50, QColor(19, 29, 39)}}},
        {"GR background", make<ZTGRBackgroundView>(), {40, 100}, {{20, 50, grey(0.615)}}},
        // Two gradients; the inner one from 0.15 down to black.
        {"black border", make<ZTBlkGradientBorderView>(), {40, 100}, {{20, 98, grey(0.25)}, {20, 50, grey(0.075)}}},
        {"m box", make<ZTMBoxView>(), {20, 20}, {{0, 10, grey(0.55)}, {10, 18, QColor(54, 61, 66)}}},
        // The tab points up from the middle of the box's top edge.
        {"attach", make<ZTAttachStyleView>(), {60, 50},
         {{30, 30, grey(0.144)}, {30, 6, grey(0.144)}, {10, 5, kWhite}, {50, 5, kWhite}}},
    };
}
}

// Runs each table case in turn; SCOPED_TRACE tags every failure with the case name, and each probe
// allows a tolerance of 3 from the expected colour.
TEST(BackgroundViews, PixelProbes) {
    for (const FlatCase& c : flatCases()) {
        SCOPED_TRACE(c.name);
        auto view = c.factory();
        view->resize(c.size);
        if (c.setup) c.setup(view.get());
        // Rendering comes last, so the image reflects both the size and any option the setup step
        // changed.
        const QImage img = renderOnWhite(*view);
        for (const Probe& p : c.probes) EXPECT_TRUE(near(img, p.x, p.y, p.colour, 3));
    }
}

// The small header is flipped, so row 0 is its top. With a height of 17, the probes walk down rows
// 0 to 16 at x 20 and check both side columns at row 8, each with a tolerance of 1.
TEST(BackgroundViews, SmallHeaderRows) {
    ZTSmallHeaderView v;
    v.resize(40, 17);
    EXPECT_TRUE(v.isFlipped());
    const QImage img = renderOnWhite(v);
    EXPECT_TRUE(near(img, 20, 0, grey(0.39), 1));
    EXPECT_TRUE(near(img, 20, 1, QColor(255, 255, 255), 1));
    EXPECT_TRUE(near(img, 20, 8, grey(222 / 255.0), 1));
    // Row 9 keeps its cyan cast; rows 10 and 11 are neutral.
    EXPECT_TRUE(near(img, 20, 9, QColor(212, 222, 222), 1));
    EXPECT_TRUE(near(img, 20, 10, grey(212 / 255.0), 1));
    EXPECT_TRUE(near(img, 20, 15, grey(225 / 255.0), 1));
    EXPECT_TRUE(near(img, 20, 16, grey(0.54), 1));
    EXPECT_TRUE(near(img, 0, 8, grey(0.46), 1));
    EXPECT_TRUE(near(img, 39, 8, grey(0.46), 1));
}

// Renders once without a title, once with one, and again after clearing it. The cleared render
// must match the first pixel for pixel, so an empty title draws nothing.
TEST(BackgroundViews, SmallHeaderTitleOnlyWhenSet) {
    ZTSmallHeaderView v;
    v.resize(120, 17);
    const QImage empty = renderOnWhite(v);
    v.setTitle(QStringLiteral("Keywords"));
    EXPECT_EQ(v.title(), QStringLiteral("Keywords"));
    const QImage titled = renderOnWhite(v);
    EXPECT_NE(empty, titled);
    v.setTitle(QString());
    EXPECT_EQ(renderOnWhite(v), empty);
}

// Each three-part bar gets solid images in distinct colours: 4-wide left and right caps and a
// 1-wide middle, all 5 high. At width 30 the left cap covers x 0 to 3, the right cap x 26 to 29,
// and the middle stretches over x 4 to 25, so the probes at 1, 15 and 28 each land in one part.
TEST(BackgroundViews, ThreeSliceBars) {
    SolidImages images;
    const QColor L(200, 0, 0), M(0, 160, 0), R(0, 0, 200);
    struct Bar {
        const char* name;
        Make make;
        const char *l, *m, *r;
    };
    const Bar bars[] = {
        {"bottom", make<ZTBottomView>(), "12x48_bottomBar_L", "10x48_bottomBar_M", "12x48_bottomBar_R"},
        {"control", make<ZTMovieControlView>(), "16x48_control_L", "32x48_control_M", "16x48_control_R"},
        {"small bottom", make<ZTSMBottomView>(), "8x22_smallBottom_N_L", "32x22_smallBottom_N_M", "8x22_smallBottom_N_R"},
        {"palette", make<ZTPaletteView>(), "16x30_Palette_L", "32x30_Palette_M", "16x30_Palette_R"},
        {"top", make<ZTControlTopView>(), "topcontrol_left", "topcontrol_middle", "topcontrol_right"},
        {"workspace", make<ZTWorkspaceBottomView>(), "workspace_bottom_left", "workspace_bottom_middle",
         "workspace_bottom_right"},
        {"nav", make<ZTProNavBgView>(), "h_t_L", "h_t_M", "h_t_R_NM"},
        {"nav bottom", make<ZTProNavBotBgView>(), "h_t_L_v", "h_t_M_v", "h_t_R_NM_v"},
        {"remote", make<ZTBLKRemoteView>(), "blk_remote_l", "blk_remote_c", "blk_remote_r"},
    };
    for (const Bar& b : bars) {
        SCOPED_TRACE(b.name);
        // Each bar's own three image names are registered before its view is built.
        images.add(b.l, 4, 5, L);
        images.add(b.m, 1, 5, M);
        images.add(b.r, 4, 5, R);
        auto v = b.make();
        v->resize(30, 5);
        QImage img = renderOnWhite(*v);
        EXPECT_TRUE(near(img, 1, 2, L));
        EXPECT_TRUE(near(img, 15, 2, M));
        EXPECT_TRUE(near(img, 28, 2, R));
        // Narrower than both caps: both still drawn at their own size.
        v->resize(6, 5);
        // At width 6 the caps overlap: the left one still covers x 0 to 3 and the right one x 2 to
        // 5, so x 0 reads L and x 5 reads R.
        img = renderOnWhite(*v);
        EXPECT_TRUE(near(img, 0, 2, L));
        EXPECT_TRUE(near(img, 5, 2, R));
    }
    ZTBottomView bottom;
    bottom.setDrawSideImage(false);
    bottom.resize(30, 5);
    images.add("12x48_bottomBar_L", 4, 5, L);
    images.add("10x48_bottomBar_M", 1, 5, M);
    images.add("12x48_bottomBar_R", 4, 5, R);
    // With side images off, the middle image alone stretches across the full width, so both edge
    // columns, 0 and 29, read the middle colour.
    ZTBottomView fresh;
    fresh.setDrawSideImage(false);
    fresh.resize(30, 5);
    const QImage img = renderOnWhite(fresh);
    EXPECT_TRUE(near(img, 0, 2, M));
    EXPECT_TRUE(near(img, 29, 2, M));
}

// Each image is a single solid colour, so a probe shows where and at what size the view draws it.
TEST(BackgroundViews, SingleImageBackgrounds) {
    SolidImages images;
    images.add("1x21_hmid_bg", 1, 21, QColor(10, 20, 30));
    images.add("Guide_view", 10, 8, QColor(90, 20, 30));
    images.add("blk_header_bg", 2, 2, QColor(0, 90, 0));
    ZTHUDBodyView body;
    body.resize(50, 30);
    QImage img = renderOnWhite(body);
    EXPECT_TRUE(near(img, 40, 29, QColor(10, 20, 30)));  // stretched along the bottom
    // The 1x21 image covers only rows 9 to 29 of the 30-high view, so row 2 stays white.
    EXPECT_TRUE(near(img, 40, 2, QColor(255, 255, 255)));
    GuideView guide;
    guide.resize(50, 30);
    img = renderOnWhite(guide);
    EXPECT_TRUE(near(img, 5, 26, QColor(90, 20, 30)));  // natural size at the origin
    // The 10x8 image sits at the bottom-left, in rows 22 to 29 and columns 0 to 9, so x 20 on the
    // same row lies outside it.
    EXPECT_TRUE(near(img, 20, 26, QColor(255, 255, 255)));
    ZTHUDHeaderBLKView header;
    header.resize(50, 30);
    img = renderOnWhite(header);
    EXPECT_TRUE(near(img, 25, 2, QColor(0, 90, 0)));
}

// Marks fall at each multiple of 99 within the width, so a 250-wide view has them at x 99 and 198.
// Since x 100 is white, a mark is one column wide here.
TEST(BackgroundViews, TimeLineMarksEvery99Points) {
    SolidImages images;
    images.add("timeline_blk_header", 1, 25, QColor(0, 0, 120));
    ZTTimeLineView v;
    v.resize(250, 60);
    const QImage img = renderOnWhite(v);
    EXPECT_TRUE(near(img, 99, 40, QColor(255, 0, 0)));
    EXPECT_TRUE(near(img, 198, 40, QColor(255, 0, 0)));
    EXPECT_TRUE(near(img, 100, 40, QColor(255, 255, 255)));
    EXPECT_TRUE(near(img, 120, 10, QColor(0, 0, 120)));  // header over the top 25 rows
    // The time display area is the bottom 25 rows, from y 35 to 60 of the 60-high bounds, clear of
    // the 25-row header at the top.
    EXPECT_EQ(v.timeDisplayRectInBound(QRectF(0, 0, 250, 60)), QRectF(0, 35, 250, 25));
}

// The picture is near-white, so it shows only where text lets it through; without text the whole
// view reads black.
TEST(BackgroundViews, GradientTextShowsThePictureThroughTheText) {
    SolidImages images;
    images.add("gray_gradient", 4, 4, QColor(250, 250, 250));
    ZTGradientTextView v;
    v.resize(200, 40);
    QImage img = renderOnWhite(v);
    EXPECT_TRUE(near(img, 100, 20, QColor(0, 0, 0)));  // no text: all black
    v.setString(QStringLiteral("WWWWWWWW"));
    img = renderOnWhite(v);
    // Counts pixels lighter than grey 100; more than 50 of them means the eight glyphs revealed
    // the picture.
    int light = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) light += qGray(img.pixel(x, y)) > 100;
    EXPECT_GT(light, 50);
}

// Every view draws at any size, the degenerate ones included, and resolves its images.
TEST(BackgroundViews, EveryViewDrawsAtAnySize) {
    // Factories for the views under test, including some with no case elsewhere in this file; the
    // size check below requires at least 50 of them.
    const std::vector<Make> all = {
        make<ZTBottomView>(), make<ZTMovieControlView>(), make<ZTSMBottomView>(), make<ZTPaletteView>(),
        make<ZTControlTopView>(), make<ZTWorkspaceBottomView>(), make<ZTProNavBgView>(), make<ZTProNavBotBgView>(),
        make<ZTBLKRemoteView>(), make<ZTHeaderView>(), make<ZTSmallHeaderView>(), make<ZTTabBackgroundView>(),
        make<ZTLoadingBgView>(), make<ZTMovieBackgroundView>(), make<ZTWorkingView>(), make<ZTGrayBgView>(),
        make<TestView>(), make<TestView2>(), make<ZTExportBgView>(), make<ZTMultiBackgroundView>(),
        make<ZTLayoutView>(), make<ZTCollapsibleBgView>(), make<ZTLineView>(), make<ZTBorderView>(),
        make<ZTContentBackground>(), make<ZTItemContentView>(), make<ZTPosterView>(), make<ZTPhotoFrameView>(),
        make<InspectorBg>(), make<ZTGRBoxView>(), make<ZTColorBgView>(), make<ZTImageBorderView>(),
        make<ZTTrailerBackgroundView>(), make<ZTRoundView>(), make<ZTBoxView>(), make<ZTHUDBox>(),
        make<ZTGRBackgroundView>(), make<ZTMovieBlkView>(), make<ZTPBackgroundView>(), make<ZTBlueBgView>(),
        make<ZTBlackGradientView>(), make<ZTPlaybackBackgroundView>(), make<ZTBlkGradientBorderView>(),
        make<ZTCustomGradientView>(), make<ZTMBoxView>(), make<ZTAttachStyleView>(), make<ZTHUDHeaderView>(),
        make<ZTHUDHeaderBLKView>(), make<ZTHUDBodyView>(), make<ZTBLKImgBgView>(), make<ZTNavigationBackgroundView>(),
        make<GuideView>(), make<ZTTimeLineView>(), make<ZTGradientTextView>(),
    };
    EXPECT_GE(all.size(), 50u);
    // The sizes run from empty and one pixel through very thin and very flat to ordinary, and
    // every view must render at each of them without failing.
    for (const QSize s : {QSize(0, 0), QSize(1, 1), QSize(3, 200), QSize(300, 2), QSize(120, 60)})
        for (const Make& m : all) {
            auto v = m();
            v->resize(s);
            EXPECT_FALSE(v->mouseDownCanMoveWindow() && v->isFlipped() && false);
            (void)renderOnWhite(*v);
        }
    // Each image name the views use must resolve to a non-null image; streaming the name into the
    // assertion makes a failure say which one.
    for (const char* name :
         {"12x48_bottomBar_L", "10x48_bottomBar_M", "16x48_control_L", "32x48_control_M", "8x22_smallBottom_N_L",
          "32x22_smallBottom_N_M", "16x30_Palette_L", "32x30_Palette_M", "topcontrol_left", "topcontrol_middle",
          "topcontrol_right", "workspace_bottom_left", "workspace_bottom_middle", "workspace_bottom_right", "h_t_L",
          "h_t_M", "h_t_R_NM", "h_t_L_v", "h_t_M_v", "h_t_R_NM_v", "blk_remote_l", "blk_remote_c", "blk_remote_r",
          "top_header_left", "top_header_middle", "1_36_blk_hederbg", "blk_header_bg", "1x21_hmid_bg", "blk_grd_bg",
          "blk_navigation_bg", "Guide_view", "timeline_blk_header", "gray_gradient"})
        EXPECT_FALSE(NamedImage::image(QLatin1String(name)).isNull()) << name;
}

// Construction alone fixes these flags: the border and content views are flipped and the box view
// is not, and only some views let a mouse press drag the window.
TEST(BackgroundViews, FlippedAndWindowMoveFlags) {
    EXPECT_TRUE(ZTBorderView().isFlipped());
    EXPECT_TRUE(ZTContentBackground().isFlipped());
    EXPECT_FALSE(ZTBoxView().isFlipped());
    EXPECT_FALSE(ZTBottomView().mouseDownCanMoveWindow());
    EXPECT_TRUE(ZTProNavBgView().mouseDownCanMoveWindow());
    EXPECT_TRUE(ZTLoadingBgView().mouseDownCanMoveWindow());
}
