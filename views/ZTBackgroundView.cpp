/*
 * Paints the fixed backgrounds of the program's bars, headers, frames and boxes, each as a QWidget
 * subclass that overrides draw. ZTBackgroundView::paintEvent hands its painter to drawInto, which
 * builds a Canvas sized to the widget and flipped as the view was constructed, then calls the
 * virtual draw with the rect to repaint. Three-slice bars take their left, middle and right image
 * names and a Form from their constructors; rounded gradient views take colours, radius and
 * narrowing; image backgrounds take an image name and whether to stretch it. Every setter stores
 * its value and calls update(), so the change shows on the next paint.
 */
#include "views/ZTBackgroundView.h"

#include "platform/graphics/Colors.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Paths.h"
#include "platform/graphics/Text.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

using namespace Colors;

namespace {
// cal gives a grey as white() of a fraction; dev255 gives a grey from one 0–255 level, used by
// rgb255 for all three channels.
QColor cal(qreal g) { return white(g); }
QColor dev255(int g) { return rgb255(g, g, g); }
}

// `flipped` is handed to every Canvas that drawInto builds; `declaresNoWindowMove` is only stored
// here, in m_noWindowMove.
ZTBackgroundView::ZTBackgroundView(QWidget* parent, bool flipped, bool declaresNoWindowMove)
    : QWidget(parent), m_flipped(flipped), m_noWindowMove(declaresNoWindowMove) {}

ZTBackgroundView::~ZTBackgroundView() = default;

// save and restore keep what a draw override changes on the painter, such as the Antialiasing hint
// several of them set, from reaching the caller's later drawing. The Canvas is rebuilt on each
// call with the current size, so a resize between paints is picked up.
void ZTBackgroundView::drawInto(QPainter& painter, const QRectF& dirty) {
    painter.save();
    Canvas canvas(painter, QSizeF(size()), m_flipped);
    draw(canvas, dirty);
    painter.restore();
}

// The event's own rect is ignored: draw always receives the whole bounds, so overrides that fill
// only `dirty` still cover the full view when painted this way.
void ZTBackgroundView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Fills and lines are whole points; antialiasing would blur the one-point lines.
    drawInto(p, bounds());
}

// ---- Three-slice bars -------------------------------------------------------

ZTThreeSliceBarView::ZTThreeSliceBarView(const char* left, const char* middle, const char* right, Form form,
                                         bool noWindowMove, QWidget* parent)
    : ZTBackgroundView(parent, false, noWindowMove),
      leftImage(NamedImage::image(QLatin1String(left))),
      middleImage(NamedImage::image(QLatin1String(middle))),
      rightImage(NamedImage::image(QLatin1String(right))),
      m_form(form) {}

// The height is the taller of the left and middle images, and at least 1 when both report zero
// height; the right image is not consulted. For the 48-point bottom bar images this gives 200 by
// 48.
QSize ZTThreeSliceBarView::sizeHint() const {
    return QSize(200, int(std::max({leftImage.size().height(), middleImage.size().height(), 1.0})));
}

// FormA stretches the middle from the left image's end to the right edge, and the right image is
// drawn over its end; FormB stops the middle where the right image begins. With W = 300 and both
// caps 12 wide, FormA's middle spans 12–300 and FormB's 12–288, and the right cap sits at 288 in
// both. When the caps alone are wider than the view, m is 0 or less and the middle is skipped.
void ZTThreeSliceBarView::draw(Canvas& c, const QRectF&) {
    const qreal W = width(), lw = leftImage.size().width(), rw = rightImage.size().width();
    const qreal m = m_form == FormA ? W - lw : W - lw - rw;
    c.drawImage(leftImage, QPointF(0, 0));
    if (m > 0) c.drawImage(middleImage, QRectF(lw, 0, m, middleImage.size().height()));
    c.drawImage(rightImage, QPointF(W - rw, 0));
}

ZTBottomView::ZTBottomView(QWidget* parent)
    : ZTThreeSliceBarView("12x48_bottomBar_L", "10x48_bottomBar_M", "12x48_bottomBar_R", FormA, true, parent) {}

void ZTBottomView::setDrawSideImage(bool draw) {
    mDrawSideImage = draw;
    update();
}

// Without side images the middle image alone is stretched across the full width from x = 0, at its
// own height.
void ZTBottomView::draw(Canvas& c, const QRectF& dirty) {
    if (mDrawSideImage) return ZTThreeSliceBarView::draw(c, dirty);
    c.drawImage(middleImage, QRectF(0, 0, width(), middleImage.size().height()));
}

ZTMovieControlView::ZTMovieControlView(QWidget* p)
    : ZTThreeSliceBarView("16x48_control_L", "32x48_control_M", "16x48_control_R", FormA, true, p) {}
ZTSMBottomView::ZTSMBottomView(QWidget* p)
    : ZTThreeSliceBarView("8x22_smallBottom_N_L", "32x22_smallBottom_N_M", "8x22_smallBottom_N_R", FormA, true, p) {}
ZTPaletteView::ZTPaletteView(QWidget* p)
    : ZTThreeSliceBarView("16x30_Palette_L", "32x30_Palette_M", "16x30_Palette_R", FormA, true, p) {}
ZTControlTopView::ZTControlTopView(QWidget* p)
    : ZTThreeSliceBarView("topcontrol_left", "topcontrol_middle", "topcontrol_right", FormA, true, p) {}
ZTWorkspaceBottomView::ZTWorkspaceBottomView(QWidget* p)
    : ZTThreeSliceBarView("workspace_bottom_left", "workspace_bottom_middle", "workspace_bottom_right", FormA, true, p) {}
ZTProNavBgView::ZTProNavBgView(QWidget* p) : ZTThreeSliceBarView("h_t_L", "h_t_M", "h_t_R_NM", FormB, false, p) {}
ZTProNavBotBgView::ZTProNavBotBgView(QWidget* p)
    : ZTThreeSliceBarView("h_t_L_v", "h_t_M_v", "h_t_R_NM_v", FormB, false, p) {}
ZTBLKRemoteView::ZTBLKRemoteView(QWidget* p)
    : ZTThreeSliceBarView("blk_remote_l", "blk_remote_c", "blk_remote_r", FormB, false, p) {}

// ---- Headers ------------------------------------------------------------------

namespace {
// Black while isInKeyWindow holds for the view, dark grey otherwise; both header titles take their
// colour from here on every paint.
QColor titleColor(const QWidget* view) { return isInKeyWindow(view) ? black() : darkGray(); }
}

ZTHeaderView::ZTHeaderView(QWidget* parent)
    : ZTBackgroundView(parent, false, true),
      leftImage(NamedImage::image(QStringLiteral("top_header_left"))),
      middleImage(NamedImage::image(QStringLiteral("top_header_middle"))) {}

void ZTHeaderView::setHeaderTitle(const QString& t) {
    title = t;
    update();
}

// There is no right slice: the middle image starts where the left one ends. The title is drawn
// only when set, one line at (7, 5), cut at its tail when too long.
void ZTHeaderView::draw(Canvas& c, const QRectF&) {
    const qreal lw = leftImage.size().width();
    c.drawImage(leftImage, QPointF(0, 0));
    c.drawImage(middleImage, QRectF(lw, 0, width(), middleImage.size().height()));
    if (title.isEmpty()) return;
    TextAttributes a;
    a.font = Fonts::boldSystem(11);
    a.lineBreak = LineBreakMode::TruncatingTail;
    a.alignment = TextAlignment::Left;
    a.shadow = Shadow{whiteColor(), QSizeF(0, -2), 1.0};
    a.color = titleColor(this);
    c.drawText(title, QPointF(7, 5), a);
}

ZTSmallHeaderView::ZTSmallHeaderView(QWidget* parent) : ZTBackgroundView(parent, true, true) {}

void ZTSmallHeaderView::setTitle(const QString& t) {
    mHeaderTitle = t;
    update();
}

// Rows 0 to 16 each have a colour. Row 9 is tested before the table, so the table's entry for it
// is never used. Rows 1 to 15 otherwise read kGreys[row − 1]; row 3, for example, gives
// rgb255(233, 233, 233). Any other row yields an invalid QColor.
QColor ZTSmallHeaderView::rowColor(int row) {
    static const int kGreys[] = {255, 235, 233, 231, 229, 226, 224, 222, 212, 212, 212, 213, 216, 218, 225};
    if (row == 0) return cal(0.39);
    if (row == 16) return cal(0.54);
    // Row 9 has always had a faint cyan cast; it is part of the look.
    if (row == 9) return rgb255(212, 222, 222);
    if (row >= 1 && row <= 15) return dev255(kGreys[row - 1]);
    return QColor();
}

// Seventeen one-point rows are filled from the top of the canvas, and then the side lines are
// drawn over the full height. The side lines cover the end points of rows 0 and 16, which is why
// those two rows are filled a second time.
void ZTSmallHeaderView::draw(Canvas& c, const QRectF&) {
    const qreal W = width(), H = height();
    for (int row = 0; row <= 16; ++row) c.rectFill(QRectF(0, row, W, 1), rowColor(row));
    c.rectFill(QRectF(0, 0, 1, H), cal(0.46));
    c.rectFill(QRectF(W - 1, 0, 1, H), cal(0.46));
    // Rows 0 and 16 are drawn once more after the side lines.
    c.rectFill(QRectF(0, 0, W, 1), cal(0.39));
    c.rectFill(QRectF(0, 16, W, 1), cal(0.54));
    if (mHeaderTitle.isEmpty()) return;
    TextAttributes a;
    a.font = Fonts::boldSystem(10);
    a.lineBreak = LineBreakMode::TruncatingMiddle;
    a.alignment = TextAlignment::Center;
    a.shadow = Shadow{whiteColor(), QSizeF(0, -1), 1.0};
    a.color = titleColor(this);
    // The whole bounds, not the repainted part, so a partial redraw keeps the title in place.
    c.drawText(mHeaderTitle, bounds().translated(0, 2), a);
}

// ---- Flat fills, lines and frames ---------------------------------------------

ZTTabBackgroundView::ZTTabBackgroundView(QWidget* p) : ZTBackgroundView(p, false, true) {}
void ZTTabBackgroundView::draw(Canvas& c, const QRectF&) { c.rectFill(bounds(), cal(0.72)); }

ZTLoadingBgView::ZTLoadingBgView(QWidget* p) : ZTBackgroundView(p) {}
void ZTLoadingBgView::draw(Canvas& c, const QRectF&) { c.rectFill(bounds(), cal(0.33)); }

ZTMovieBackgroundView::ZTMovieBackgroundView(QWidget* p) : ZTBackgroundView(p) {}
void ZTMovieBackgroundView::draw(Canvas& c, const QRectF&) { c.rectFill(bounds(), rgb(0.21, 0.22, 0.22)); }

ZTWorkingView::ZTWorkingView(QWidget* p) : ZTBackgroundView(p) {}
void ZTWorkingView::draw(Canvas& c, const QRectF&) { c.rectFill(QRectF(0.5, 0, width() - 1.3, height()), cal(0.1)); }

ZTGrayBgView::ZTGrayBgView(QWidget* p) : ZTBackgroundView(p) {}
// Fills only the rect it is given, so a caller of drawInto that passes part of the view repaints
// only that part.
void ZTGrayBgView::draw(Canvas& c, const QRectF& dirty) { c.rectFill(dirty, cal(0.74)); }

TestView::TestView(QWidget* p) : ZTBackgroundView(p) {}
// Both fill and frame follow the given rect, so a partial repaint is outlined where it happened
// rather than at the view's edges.
void TestView::draw(Canvas& c, const QRectF& dirty) {
    c.rectFill(dirty, rgb(0.21, 0.22, 0.22, 0.7));
    c.frameRect(dirty, QColor(Qt::red));
}

TestView2::TestView2(QWidget* p) : ZTBackgroundView(p) {}
void TestView2::draw(Canvas& c, const QRectF& dirty) {
    c.rectFill(dirty, whiteColor());
    c.frameRect(dirty, QColor(Qt::blue));
}

ZTExportBgView::ZTExportBgView(QWidget* p) : ZTBackgroundView(p) {}
void ZTExportBgView::draw(Canvas& c, const QRectF&) { c.frameRect(bounds(), cal(0.46)); }

ZTMultiBackgroundView::ZTMultiBackgroundView(QWidget* p) : ZTBackgroundView(p, false, true) {}
void ZTMultiBackgroundView::draw(Canvas& c, const QRectF&) {
    // The frame begins 34 points down and ends 26 points short of the far edge; with a height of
    // 200 it spans 34 to 174.
    c.frameRect(QRectF(0, 34, width(), height() - 60), cal(0.55));
}

ZTLayoutView::ZTLayoutView(QWidget* p) : ZTBackgroundView(p) {}
// The rect reaches 2 points beyond both horizontal edges, so only the two side lines of the frame
// fall inside the view.
void ZTLayoutView::draw(Canvas& c, const QRectF&) { c.frameRect(QRectF(0, -2, width(), height() + 4), cal(0.551)); }

ZTCollapsibleBgView::ZTCollapsibleBgView(QWidget* p) : ZTBackgroundView(p) {}
void ZTCollapsibleBgView::draw(Canvas& c, const QRectF&) {
    c.rectFill(bounds(), cal(0.75));
    c.rectFill(QRectF(0, 0, width(), 1), cal(0.39));
}

ZTLineView::ZTLineView(QWidget* p) : ZTBackgroundView(p) {}
void ZTLineView::draw(Canvas& c, const QRectF&) {
    c.rectFill(QRectF(0, 0, width(), 1), cal(0.81));
    // Two one-point lines: one at y = 0 and one at half the height. A view 2 points tall gets them
    // in adjacent rows.
    c.rectFill(QRectF(0, height() / 2.0, width(), 1), cal(0.41));
}

ZTBorderView::ZTBorderView(QWidget* p) : ZTContainerView(p, true, true) {}
void ZTBorderView::draw(Canvas& c, const QRectF&) {
    const qreal W = width(), H = height();
    const QColor line = dev255(139);
    // Each side line is 2 points wide and starts a point outside the view, so one visible column
    // remains at x = 0 and at x = W − 1.
    c.rectFill(QRectF(-1, H - 1, W, 1), line);
    c.rectFill(QRectF(-1, -1, 2, H), line);
    c.rectFill(QRectF(W - 1, -1, 2, H), line);
}

ZTContentBackground::ZTContentBackground(QWidget* p) : ZTContainerView(p, true, true) {}
// The flat fill comes first, then the row at y = 0. Each side then gets a two-column edge, with
// the outer column at 0.55 and the inner one at 0.78.
void ZTContentBackground::draw(Canvas& c, const QRectF&) {
    const qreal W = width(), H = height();
    c.rectFill(bounds(), cal(0.17));
    c.rectFill(QRectF(0, 0, W, 1), cal(0.78));
    c.rectFill(QRectF(0, 0, 1, H), cal(0.55));
    c.rectFill(QRectF(1, 0, 1, H), cal(0.78));
    c.rectFill(QRectF(W - 1, 0, 1, H), cal(0.55));
    c.rectFill(QRectF(W - 2, 0, 1, H), cal(0.78));
}

ZTItemContentView::ZTItemContentView(QWidget* p) : ZTContainerView(p, true, true) {}
// The same paired side columns as ZTContentBackground, without a fill. A full-width row at y = 1
// is followed by a row at y = 2 inset by 2 on each side, so it sits between the inner columns.
void ZTItemContentView::draw(Canvas& c, const QRectF&) {
    const qreal W = width(), H = height();
    c.rectFill(QRectF(0, 0, 1, H), cal(0.57));
    c.rectFill(QRectF(W - 1, 0, 1, H), cal(0.57));
    c.rectFill(QRectF(1, 0, 1, H), cal(0.79));
    c.rectFill(QRectF(W - 2, 0, 1, H), cal(0.79));
    c.rectFill(QRectF(0, 1, W, 1), cal(0.57));
    c.rectFill(QRectF(2, 2, W - 4, 1), cal(0.79));
}

ZTPosterView::ZTPosterView(QWidget* p) : ZTContainerView(p, false, true) {}
void ZTPosterView::draw(Canvas& c, const QRectF&) { c.frameRect(bounds(), black()); }

ZTPhotoFrameView::ZTPhotoFrameView(QWidget* p) : ZTBackgroundView(p, true, true) {}
void ZTPhotoFrameView::setImage(const QImage& image) {
    m_image = image;
    update();
}
void ZTPhotoFrameView::draw(Canvas& c, const QRectF&) {
    if (!m_image.isNull() && width() > 0 && height() > 0) {
        // Scaled down to fit, centred, as an image view shows its picture.
        QSizeF s = m_image.size();
        if (s.width() > width() || s.height() > height()) s.scale(size(), Qt::KeepAspectRatio);
        const QRectF r((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
        c.painter().drawImage(c.map(r), m_image);
    }
    c.frameRect(bounds(), whiteColor());
}

InspectorBg::InspectorBg(QWidget* p) : ZTBackgroundView(p, false, true) {}
void InspectorBg::setDrawTopLine(bool draw) {
    mDrawTopLine = draw;
    update();
}
void InspectorBg::draw(Canvas& c, const QRectF&) {
    const qreal W = width(), H = height();
    c.rectFill(bounds(), cal(0.751));
    // The frame starts at y = 1 and runs past H, so only its row at y = 1 and its sides show. The
    // light inner columns also run past the edge.
    c.frameRect(QRectF(0, 1, W, H + 2), cal(0.55));
    c.rectFill(QRectF(1, 2, 1, H + 4), cal(0.78));
    c.rectFill(QRectF(W - 2, 2, 1, H + 4), cal(0.78));
    // A one-point frame of a one-point row is the row filled.
    if (mDrawTopLine) c.rectFill(QRectF(0, H - 1, W, 1), cal(0.55));
}

ZTGRBoxView::ZTGRBoxView(QWidget* p) : ZTBackgroundView(p, false, true) {}
void ZTGRBoxView::setDrawTop(bool d) {
    mDrawTop = d;
    update();
}
void ZTGRBoxView::setDrawBottom(bool d) {
    mDrawBottom = d;
    update();
}
void ZTGRBoxView::setBackgroundColor(const QColor& color) {
    mBackgroundColor = color;
    update();
}
// An invalid background colour falls back to dev255(206). mDrawTop fills the row at H − 1 and
// mDrawBottom the row at 0, each after the side lines.
void ZTGRBoxView::draw(Canvas& c, const QRectF&) {
    const qreal W = width(), H = height();
    c.rectFill(bounds(), mBackgroundColor.isValid() ? mBackgroundColor : dev255(206));
    c.rectFill(QRectF(0, 0, 1, H), cal(0.551));
    c.rectFill(QRectF(W - 1, 0, 1, H), cal(0.551));
    if (mDrawTop) c.rectFill(QRectF(0, H - 1, W, 1), cal(0.54));
    if (mDrawBottom) c.rectFill(QRectF(0, 0, W, 1), cal(0.39));
}

ZTColorBgView::ZTColorBgView(QWidget* p) : ZTBackgroundView(p), mBackgroundColor(clear()) {}
void ZTColorBgView::setBackgroundColor(const QColor& color) {
    // An invalid colour resets to clear(), so passing QColor() removes the fill.
    mBackgroundColor = color.isValid() ? color : clear();
    update();
}
void ZTColorBgView::setDrawBottomRound(bool round) {
    mDrawBottomRound = round;
    update();
}
// Without rounding, the whole bounds are filled flat. With it, the path rounds only the MinXMinY
// and MaxXMinY corners with radius 5. The Antialiasing hint set here ends with drawInto's restore.
void ZTColorBgView::draw(Canvas& c, const QRectF&) {
    if (!mDrawBottomRound) return c.rectFill(bounds(), mBackgroundColor);
    c.painter().setRenderHint(QPainter::Antialiasing);
    c.fillPath(Paths::roundedRect(bounds(), 5, Paths::MinXMinY | Paths::MaxXMinY), mBackgroundColor);
}

ZTImageBorderView::ZTImageBorderView(QWidget* p) : ZTBackgroundView(p) {}
void ZTImageBorderView::setSelected(bool s) {
    m_selected = s;
    update();
}
void ZTImageBorderView::setFillBackground(bool f) {
    m_fillBackground = f;
    update();
}
void ZTImageBorderView::draw(Canvas& c, const QRectF&) {
    if (m_fillBackground) c.rectFill(bounds(), cal(0.16));
    c.frameRect(bounds(), m_selected ? whiteColor() : cal(0.304));
}

ZTTrailerBackgroundView::ZTTrailerBackgroundView(QWidget* p)
    : ZTBackgroundView(p), mGradient(std::make_unique<Gradient>(cal(0.154), white(0.0))) {}
ZTTrailerBackgroundView::~ZTTrailerBackgroundView() = default;
void ZTTrailerBackgroundView::setGradientMode(bool on) {
    mIsGradientMode = on;
    update();
}
// Gradient mode draws the stored gradient at 270 across the bounds; otherwise a flat cal(0.106)
// fill is used.
void ZTTrailerBackgroundView::draw(Canvas& c, const QRectF&) {
    if (mIsGradientMode && mGradient) mGradient->drawInRect(c, bounds(), 270);
    else c.rectFill(bounds(), cal(0.106));
}

// ---- Rounded and gradient boxes -----------------------------------------------

ZTRoundView::ZTRoundView(QWidget* p) : ZTBackgroundView(p) {}
// The outline is stroked first, then the fill, inset by a point, is laid over its inner half.
void ZTRoundView::draw(Canvas& c, const QRectF&) {
    c.painter().setRenderHint(QPainter::Antialiasing);
    c.strokePath(Paths::roundedRect(bounds(), 5, 5), cal(0.66));
    c.fillPath(Paths::roundedRect(bounds().adjusted(1, 1, -1, -1), 5, 5), cal(0.77));
}

ZTBoxView::ZTBoxView(QWidget* p) : ZTBackgroundView(p, false, true) {}
// The stroke rect is offset half a point and is a point smaller, so the one-point line lies on
// whole pixels just inside the edge, over the fill.
void ZTBoxView::draw(Canvas& c, const QRectF&) {
    c.painter().setRenderHint(QPainter::Antialiasing);
    c.fillPath(Paths::roundedRect(bounds(), 5, 5), cal(0.77));
    c.strokePath(Paths::roundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 5, 5), white(0.489));
}

ZTHUDBox::ZTHUDBox(QWidget* p) : ZTBackgroundView(p, false, true) {}
void ZTHUDBox::draw(Canvas& c, const QRectF&) {
    c.painter().setRenderHint(QPainter::Antialiasing);
    c.strokePath(Paths::roundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 5, 5), whiteColor());
}

ZTRoundedGradientView::ZTRoundedGradientView(const QColor& top, const QColor& bottom, qreal radius, bool narrowed,
                                             bool noWindowMove, QWidget* parent)
    : ZTBackgroundView(parent, false, noWindowMove),
      m_gradient(std::make_unique<Gradient>(top, bottom)),
      m_radius(radius),
      m_narrowed(narrowed) {}
ZTRoundedGradientView::~ZTRoundedGradientView() = default;
// `m_narrowed` trims 3 points from the right. When that leaves no width or height (a 2-point-wide
// view becomes −1), nothing is drawn.
void ZTRoundedGradientView::draw(Canvas& c, const QRectF&) {
    QRectF r = bounds();
    if (m_narrowed) r.setWidth(r.width() - 3);
    if (r.width() <= 0 || r.height() <= 0) return;
    c.painter().setRenderHint(QPainter::Antialiasing);
    m_gradient->drawInPath(c, Paths::roundedRect(r, m_radius, m_radius), 270);
}

// Each subclass only fixes the top and bottom colours, the corner radius, the narrowing and the
// no-window-move flag.
ZTGRBackgroundView::ZTGRBackgroundView(QWidget* p)
    : ZTRoundedGradientView(cal(0.52), cal(0.71), 8, false, false, p) {}
ZTMovieBlkView::ZTMovieBlkView(QWidget* p) : ZTRoundedGradientView(cal(0.1), cal(0.26), 11, false, false, p) {}
ZTPBackgroundView::ZTPBackgroundView(QWidget* p)
    : ZTRoundedGradientView(rgb(0.11, 0.12, 0.12), rgb(0.21, 0.22, 0.23), 6, true, true, p) {}
ZTBlueBgView::ZTBlueBgView(QWidget* p)
    : ZTRoundedGradientView(rgb(0.03, 0.06, 0.08), rgb(0.12, 0.17, 0.23), 7, true, true, p) {}
ZTBlackGradientView::ZTBlackGradientView(QWidget* p)
    : ZTRoundedGradientView(rgb(0.09, 0.09, 0.1), rgb(0.23, 0.23, 0.24), 7, true, true, p) {}

ZTPlaybackBackgroundView::ZTPlaybackBackgroundView(QWidget* p)
    : ZTRoundedGradientView(rgb(0.11, 0.12, 0.12), rgb(0.21, 0.22, 0.23), 6, true, false, p) {}
void ZTPlaybackBackgroundView::draw(Canvas& c, const QRectF& dirty) {
    ZTRoundedGradientView::draw(c, dirty);
    // The inner rect runs from x = 1 to W − 4, a point inside the narrowed gradient's right edge.
    // With W = 100 the gradient covers 0–97 and the 2-point stroke follows 1–96.
    const QRectF inner(1, 1, width() - 5, height() - 2);
    if (inner.width() > 0 && inner.height() > 0)
        c.strokePath(Paths::roundedRect(inner, 6, 6), rgb(0.16, 0.17, 0.18), 2);
}

ZTBlkGradientBorderView::ZTBlkGradientBorderView(QWidget* p) : ZTBackgroundView(p, false, true) {}
void ZTBlkGradientBorderView::draw(Canvas& c, const QRectF&) {
    c.painter().setRenderHint(QPainter::Antialiasing);
    Gradient(cal(0.68), cal(0.24)).drawInPath(c, Paths::roundedRect(bounds(), 6, 6), 270);
    const QRectF inner = bounds().adjusted(3, 3, -3, -3);
    // The inner gradient is inset 3 points on each side. isValid is false once the view is 6
    // points or less in either direction, and then only the outer gradient shows.
    if (inner.isValid()) Gradient(cal(0.15), cal(0.0)).drawInPath(c, Paths::roundedRect(inner, 6, 6), 270);
}

ZTCustomGradientView::ZTCustomGradientView(QWidget* p) : ZTBackgroundView(p, false, true), mBorderColor(clear()) {}
ZTCustomGradientView::~ZTCustomGradientView() = default;
void ZTCustomGradientView::setGradient(const Gradient& g) {
    mGradient = std::make_unique<Gradient>(g);
    update();
}
void ZTCustomGradientView::clearGradient() {
    mGradient.reset();
    update();
}
void ZTCustomGradientView::setBorderColor(const QColor& color) {
    mBorderColor = color.isValid() ? color : clear();
    update();
}
void ZTCustomGradientView::setRoundMode(bool round) {
    mIsRoundMode = round;
    update();
}
void ZTCustomGradientView::draw(Canvas& c, const QRectF&) {
    // With no gradient set, nothing is drawn, the border included. In round mode the border stays
    // clear() until setBorderColor is given a valid colour.
    if (!mGradient) return;
    if (!mIsRoundMode) return mGradient->drawInRect(c, bounds(), 270);
    c.painter().setRenderHint(QPainter::Antialiasing);
    mGradient->drawInPath(c, Paths::roundedRect(bounds(), 9, 9), 270);
    c.strokePath(Paths::roundedRect(QRectF(1, 1, width() - 2, height() - 2), 7, 7), mBorderColor, 2);
}

ZTMBoxView::ZTMBoxView(QWidget* p)
    : ZTBackgroundView(p, false, true),
      mTopGradient(std::make_unique<Gradient>(rgb(0.22, 0.25, 0.27), rgb(0.12, 0.14, 0.16))),
      mBottomGradient(std::make_unique<Gradient>(rgb(0.21, 0.24, 0.26), rgb(0.21, 0.24, 0.26))) {}
ZTMBoxView::~ZTMBoxView() = default;
// With a height of 40, topRect spans y 19–39 and bottomRect 0–20, so they share row 19, which the
// later bottom gradient covers. Both are inset a point on each side, inside the frame.
QRectF ZTMBoxView::topRect(const QRectF& r) const {
    return QRectF(r.x() + 1, r.y() + r.height() / 2 - 1, r.width() - 2, r.height() / 2);
}
QRectF ZTMBoxView::bottomRect(const QRectF& r) const {
    return QRectF(r.x() + 1, r.y(), r.width() - 2, r.height() / 2);
}
void ZTMBoxView::draw(Canvas& c, const QRectF&) {
    c.frameRect(bounds(), cal(0.55));
    mTopGradient->drawInRect(c, topRect(bounds()), 270);
    mBottomGradient->drawInRect(c, bottomRect(bounds()), 270);
}

ZTAttachStyleView::ZTAttachStyleView(QWidget* p) : ZTBackgroundView(p) {
    // Translucent, so what lies behind shows around the rounded box and beside its tab.
    setAttribute(Qt::WA_TranslucentBackground);
}
void ZTAttachStyleView::draw(Canvas& c, const QRectF&) {
    const qreal W = width(), H = height();
    // The box leaves 10 points at the far edge for a tab 20 wide and 10 deep, centred on the
    // width. For W = 101, baseX = floor(40.5) = 40, so the tab spans 40–60 with its point at 50.
    const QRectF box(0, 0, W, H - 10);
    if (box.height() <= 0 || W <= 0) return;
    QPainterPath path = Paths::roundedRect(box, 10, 10);
    const qreal baseX = std::floor(W / 2 - 10);
    QPainterPath tab;
    tab.moveTo(baseX, box.height());
    tab.lineTo(baseX + 10, box.height() + 10);
    tab.lineTo(baseX + 20, box.height());
    tab.closeSubpath();
    path = path.united(tab);
    c.painter().setRenderHint(QPainter::Antialiasing);
    c.fillPath(path, cal(0.144));
}

// ---- Single-image backgrounds -------------------------------------------------

ZTHUDHeaderView::ZTHUDHeaderView(QWidget* p) : ZTBackgroundView(p, false, true) {}
void ZTHUDHeaderView::draw(Canvas& c, const QRectF&) {
    // The image is looked up on each paint and stretched across the width at its own height, at
    // 0.75 opacity.
    const Image img = NamedImage::image(QStringLiteral("1_36_blk_hederbg"));
    c.drawImage(img, QRectF(0, 0, width(), img.size().height()), QRectF(), CompositeOp::SourceOver, 0.75);
}

ZTHUDHeaderBLKView::ZTHUDHeaderBLKView(QWidget* p) : ZTBackgroundView(p, false, true) {}
void ZTHUDHeaderBLKView::draw(Canvas& c, const QRectF&) {
    c.drawImage(NamedImage::image(QStringLiteral("blk_header_bg")), bounds());
}

ZTImageBackgroundView::ZTImageBackgroundView(const char* image, bool stretch, QWidget* parent)
    : ZTBackgroundView(parent, false, true), mBgImage(NamedImage::image(QLatin1String(image))), m_stretch(stretch) {}
void ZTImageBackgroundView::draw(Canvas& c, const QRectF&) {
    // With no image, nothing is drawn. Otherwise it is stretched across the width at its own
    // height, or placed once at the origin at natural size.
    if (mBgImage.isNull()) return;
    if (m_stretch) c.drawImage(mBgImage, QRectF(0, 0, width(), mBgImage.size().height()));
    else c.drawImage(mBgImage, QPointF(0, 0));
}

ZTHUDBodyView::ZTHUDBodyView(QWidget* p) : ZTImageBackgroundView("1x21_hmid_bg", true, p) {}
ZTBLKImgBgView::ZTBLKImgBgView(QWidget* p) : ZTImageBackgroundView("blk_grd_bg", true, p) {}
ZTNavigationBackgroundView::ZTNavigationBackgroundView(QWidget* p)
    : ZTImageBackgroundView("blk_navigation_bg", true, p) {}
GuideView::GuideView(QWidget* p) : ZTImageBackgroundView("Guide_view", false, p) {}

ZTTimeLineView::ZTTimeLineView(QWidget* p)
    : ZTBackgroundView(p, false, true), mHeaderImage(NamedImage::image(QStringLiteral("timeline_blk_header"))) {}
QRectF ZTTimeLineView::timeDisplayRectInBound(const QRectF& b) const {
    // The 25-point strip ending at b's height; for a height of 100 it spans y 75–100.
    return QRectF(b.x(), b.height() - 25, b.width(), 25);
}
void ZTTimeLineView::draw(Canvas& c, const QRectF&) {
    const qreal W = width(), H = height();
    // A red mark every 99 points; the last may fall just past the right edge.
    for (qreal x = 99, previous = 0; previous <= W; previous = x, x += 99) c.rectFill(QRectF(x, 0, 1, H), QColor(Qt::red));
    // The header image is drawn after the marks, so it covers them inside the strip.
    c.drawImage(mHeaderImage, timeDisplayRectInBound(bounds()));
}

ZTGradientTextView::ZTGradientTextView(QWidget* p)
    : ZTBackgroundView(p, false, false), backgroundImage(NamedImage::image(QStringLiteral("gray_gradient"))) {}
void ZTGradientTextView::setString(const QString& t) {
    // An unchanged string schedules no repaint.
    if (t == text) return;
    text = t;
    update();
}
void ZTGradientTextView::setFlippedView(bool flipped) { ZTBackgroundView::setFlippedView(flipped); }
// The rect is filled black first. The text is drawn white, unflipped, into a transparent mask. The
// picture is copied into a second layer through the view's own flip, at 0.2 opacity when flipped
// and 0.8 otherwise. DestinationIn then keeps the layer only where the mask has alpha, so the
// picture shows through the letters over the black.
void ZTGradientTextView::draw(Canvas& c, const QRectF& dirty) {
    c.rectFill(dirty, black());
    const QSize sz(std::max(0, width()), std::max(0, height()));
    // A view of zero size, or a missing picture, stops after the black fill, before any image is
    // made.
    if (sz.isEmpty() || backgroundImage.isNull()) return;
    // The text, white on nothing, is the mask the picture shows through.
    QImage mask(sz, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter mp(&mask);
        Canvas mc(mp, QSizeF(sz), false);
        TextAttributes a;
        QFont f(QStringLiteral("Futura"));
        f.setStretch(QFont::Condensed);
        a.font = Fonts::sized(f, 24);
        a.color = whiteColor();
        a.lineBreak = LineBreakMode::TruncatingTail;
        a.alignment = TextAlignment::Left;
        mc.drawText(text, dirty, a);
    }
    QImage layer(sz, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        Canvas lc(lp, QSizeF(sz), isFlipped());
        lc.drawImage(backgroundImage, dirty, QRectF(), CompositeOp::Copy, isFlipped() ? 0.2 : 0.8);
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        lp.drawImage(0, 0, mask);
    }
    c.painter().drawImage(0, 0, layer);
}
