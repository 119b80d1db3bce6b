/*
 * Tests the subtitle overlay widget. It checks the widget's initial state, which setters schedule
 * a repaint (counted by a subclass that overrides setNeedsDisplay), and how the font size held in
 * the attributes value is rescaled by a resize, by adjustFontSize, or by rendering inside a parent
 * as wide as the screen. It also checks that the output is transparent outside the text, both as a
 * rendered image and when composited over a red parent widget. The font sizes are read back from
 * the test's own Value after setFontAttributes, so the view's rescaling is expected to show
 * through that value.
 */
#include "subtitles/ZTSubtitleDisplayView.h"

#include "subtitles/SubtitleAttributes.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// The pixel size is truncated to an int before it is stored in the attributes.
Value attributes(double size) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(size));
    return SubtitleAttributes::make(font, Qt::white);
}

double fontSizeOf(const Value& attributes) {
    return SubtitleAttributes::fontSize(*SubtitleAttributes::font(attributes));
}

// Counts every repaint request and then forwards it, so the base view still repaints.
class CountingView : public ZTSubtitleDisplayView {
public:
    using ZTSubtitleDisplayView::ZTSubtitleDisplayView;
    int redraws = 0;

protected:
    void setNeedsDisplay() override {
        ++redraws;
        ZTSubtitleDisplayView::setNeedsDisplay();
    }
};

}  // namespace

TEST(ZTSubtitleDisplayView, StartsEmptyAndShown) {
    ZTSubtitleDisplayView view(QRectF(5, 5, 630, 470));
    EXPECT_EQ(view.geometry(), QRect(5, 5, 630, 470));
    EXPECT_EQ(view.margin(), 0.0f);
    EXPECT_EQ(view.defaultFontSize(), 0.0f);
    EXPECT_EQ(view.movieSize(), QSizeF());
    EXPECT_TRUE(view.showSubtitle());
    EXPECT_FALSE(view.isResizing());
    EXPECT_TRUE(view.fontAttributes().isNull());
    EXPECT_TRUE(view.displayString().isNull());
    EXPECT_TRUE(view.isFlipped());
}

// The redraw counts are cumulative. Setting the same string twice, or a null string twice, adds
// nothing. A null string and an empty string count as different. Margin, default font size and
// movie size add no redraw.
TEST(ZTSubtitleDisplayView, RedrawsOnlyWhenWhatShowsChanges) {
    CountingView view(QRectF(0, 0, 320, 240));
    struct Step {
        const char* what;
        std::function<void()> act;
        int redraws;
    } steps[] = {
        {"a string", [&] { view.setDisplayString(QStringLiteral("One")); }, 1},
        {"the same string again", [&] { view.setDisplayString(QStringLiteral("One")); }, 1},
        {"no string", [&] { view.setDisplayString(QString()); }, 2},
        {"no string again", [&] { view.setDisplayString(QString()); }, 2},
        {"the empty string", [&] { view.setDisplayString(QStringLiteral("")); }, 3},
        {"margin, size, movie size", [&] {
             view.setMargin(10);
             view.setDefaultFontSize(24);
             view.setMovieSize(QSizeF(640, 480));
         }, 3},
        {"attributes", [&] { view.setFontAttributes(attributes(24)); }, 4},
        {"hidden", [&] { view.setShowSubtitle(false); }, 5},
        {"resize starts", [&] { view.viewWillStartLiveResize(); }, 6},
        {"resize ends", [&] { view.viewDidEndLiveResize(); }, 7},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(view.redraws, s.redraws) << s.what;
    }
    EXPECT_EQ(view.margin(), 10.0f);
    EXPECT_EQ(view.movieSize(), QSizeF(640, 480));
}

TEST(ZTSubtitleDisplayView, FontFollowsResizesAndTheFullScreen) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const int screenWidth = screen->geometry().width();

    // A resize rescales without a cap in the application, with one in the conversion program.
    for (auto [build, expected] : {std::pair{SubtitleDisplay::Build::Application, 96.0},
                                   std::pair{SubtitleDisplay::Build::Conversion, 70.0}}) {
        ZTSubtitleDisplayView view(QRectF(0, 0, 640, 480), nullptr, build);
        view.setDefaultFontSize(24);
        Value attrs = attributes(24);
        view.setFontAttributes(attrs);
        view.resize(2560, 1920);
        view.show();  // a hidden widget hears of its new size when shown
        EXPECT_FLOAT_EQ(fontSizeOf(attrs), expected);
        view.adjustFontSize();
        EXPECT_FLOAT_EQ(fontSizeOf(attrs), 70.0);
    }

    // Drawing in a superview as wide as the screen rescales without bounds; in a
    // smaller one the font stays.
    for (auto [parentWidth, expected] : {std::pair{screenWidth, 7.5}, std::pair{screenWidth / 2, 24.0}}) {
        QWidget parent;
        parent.resize(parentWidth, 300);
        ZTSubtitleDisplayView view(QRectF(0, 0, 200, 150), &parent);
        view.setDefaultFontSize(24);
        Value attrs = attributes(24);
        view.setFontAttributes(attrs);
        view.setDisplayString(QStringLiteral("Hi"));
        view.renderedImage();
        EXPECT_FLOAT_EQ(fontSizeOf(attrs), expected) << parentWidth;
    }
}

// Pixel (5, 5) in the top corner must be fully transparent. Rows 200 to 229, near the bottom of
// the 240-pixel image, must hold more than 50 pixels with any alpha, so the text is expected in
// that bottom band.
TEST(ZTSubtitleDisplayView, RenderedImageIsTransparentBesideTheText) {
    ZTSubtitleDisplayView view(QRectF(0, 0, 320, 240));
    view.setMargin(10);
    view.setFontAttributes(attributes(20));
    view.setDisplayString(QStringLiteral("Hello"));
    const QImage image = view.renderedImage();
    ASSERT_EQ(image.size(), QSize(320, 240));
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
    int visible = 0;
    for (int y = 200; y < 230; ++y)
        for (int x = 0; x < 320; ++x) visible += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(visible, 50);
}

// The parent fills itself red from its palette, and grab composites the child view over it. Pixel
// (20, 20) lies inside the view but away from the text, so it must stay exactly red. More than 20
// pure white pixels in rows 190 to 224 show the white text.
TEST(ZTSubtitleDisplayView, PictureShowsThroughAroundTheText) {
    QWidget movie;
    movie.resize(320, 240);
    QPalette palette = movie.palette();
    palette.setColor(QPalette::Window, QColor(200, 0, 0));
    movie.setPalette(palette);
    movie.setAutoFillBackground(true);
    ZTSubtitleDisplayView view(QRectF(5, 5, 310, 230), &movie);
    view.setMargin(10);
    view.setFontAttributes(attributes(20));
    view.setDisplayString(QStringLiteral("Hello"));

    const QImage shot = movie.grab().toImage();
    EXPECT_EQ(shot.pixelColor(20, 20), QColor(200, 0, 0));
    int white = 0;
    for (int y = 190; y < 225; ++y)
        for (int x = 0; x < 320; ++x) white += shot.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_GT(white, 20);
}
