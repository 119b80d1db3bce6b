/*
 * Paints one header tab: a background chosen by placement (0 first, 1 centre, 2 end), by selection
 * and by HUD mode, with a centred title on top. setButtonMode() sets placement, selection and
 * divider together and repaints. The constructor loads every image once, and paintEvent picks
 * among them on each paint. The normal look pieces left, stretched middle and right images per
 * placement; the HUD look three-slices a row of a 3 by 3 set, with a selected set beside it.
 */
#include "controls/ZTProHeaderTabButton.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Text.h"

#include <QPainter>

namespace {
Image named(const char* name) {
    return NamedImage::image(QLatin1String(name));
}
}  // namespace

// Loads the normal-look images and the HUD images once, so painting only picks among loaded
// images.
ZTProHeaderTabButton::ZTProHeaderTabButton(QWidget* parent) : Button(parent) {
    mLeftImage = named("h_t_L");
    mLeftImageInactive = named("h_t_IL");
    mCenterImage = named("h_t_M");
    mCenterFLImage = named("h_t_FL");
    mRightImage = named("h_t_R");
    mRightBRImage = named("h_t_BR");
    mDivImage = named("h_t_div");
    const char* placements = "LCR";
    const char* parts = "LCR";
    for (int p = 0; p < 3; ++p)
        for (int s = 0; s < 3; ++s) {
            // The name is the prefix plus placement letter plus slice letter; p = 1, s = 2 gives
            // "42x25_HUD_CR" and "42x25_HUD_CRS" for the selected set.
            const QString base = QStringLiteral("42x25_HUD_") + QLatin1Char(placements[p]) + QLatin1Char(parts[s]);
            mHUD[p][s] = NamedImage::image(base);
            mHUDSelected[p][s] = NamedImage::image(base + QLatin1Char('S'));
        }
}

void ZTProHeaderTabButton::setButtonMode(int placement, bool selected, bool drawDivider) {
    mButtonMode = placement;
    mButtonState = selected;
    mDrawDivider = drawDivider;
    update();
}

void ZTProHeaderTabButton::setHUDMode(bool hud) {
    mIsHUDMode = hud;
    update();
}

void ZTProHeaderTabButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Canvas canvas(p, this, false);
    if (mIsHUDMode) {
        drawHUDSlices(canvas);
    } else {
        // Any other placement draws no background but still gets its title below.
        switch (mButtonMode) {
        case 0: drawFirstButton(canvas); break;
        case 1: drawCenterButton(canvas); break;
        case 2: drawEndButton(canvas); break;
        default: break;
        }
    }
    const QRectF bounds(rect());
    if (mIsHUDMode) drawHUDStringInRect(canvas, bounds);
    else drawStringInRect(canvas, bounds);
}

void ZTProHeaderTabButton::drawHUDSlices(Canvas& canvas) {
    // Placements outside 0 to 2 would index past the image rows, so they draw nothing.
    if (mButtonMode < 0 || mButtonMode > 2) return;
    const Image* set = mButtonState ? mHUDSelected[mButtonMode] : mHUD[mButtonMode];
    // A highlighted HUD tab draws at 0.85 opacity.
    const qreal fraction = isHighlighted() ? 0.85 : 1.0;
    const qreal w = width();
    const QSizeF l = set[0].size(), m = set[1].size(), r = set[2].size();
    // Width 100 with 10-point ends gives a middle of 80 from x 10 and the right end at x 90. When
    // the ends do not fit, the middle is skipped and the right end sits right after the left.
    const qreal middle = w - l.width() - r.width();
    auto draw = [&](const Image& img, const QRectF& rect) { canvas.drawImage(img, rect, QRectF(), CompositeOp::SourceOver, fraction); };
    draw(set[0], QRectF(QPointF(0, 0), l));
    if (middle > 0) draw(set[1], QRectF(l.width(), 0, middle, m.height()));
    draw(set[2], QRectF(QPointF(l.width() + std::max<qreal>(middle, 0), 0), r));
}

void ZTProHeaderTabButton::drawFirstButton(Canvas& canvas) {
    const qreal w = width();
    if (mButtonState) {
        const qreal lw = mLeftImage.size().width();
        canvas.drawImage(mLeftImage, QPointF(0, 0));
        // Width 80 with a left and right end each 6 wide gives a 68-point middle from x 6 and the
        // right end at x 73, as its x uses the left end's width.
        const qreal middle = w - (lw + mRightImage.size().width());
        if (middle > 0) canvas.drawImage(mCenterImage, QRectF(lw, 0, middle, mCenterImage.size().height()));
        canvas.drawImage(mRightImage, QPointF(w - lw - 1, 0));
        return;
    }
    canvas.drawImage(mLeftImageInactive, QPointF(0, 0));
    // An unselected first tab shows only its inactive left image and, if asked, a divider one
    // point right of the edge and one point up.
    if (mDrawDivider) canvas.drawImage(mDivImage, QPointF(w - mDivImage.size().width() + 1, -1));
}

void ZTProHeaderTabButton::drawCenterButton(Canvas& canvas) {
    const qreal w = width();
    if (mButtonState) {
        const qreal fl = mCenterFLImage.size().width();
        canvas.drawImage(mCenterFLImage, QPointF(0, 0));
        const qreal middle = w - (fl + mRightImage.size().width());
        // The middle starts one point inside the left piece so the two overlap by a point.
        if (middle > 0) canvas.drawImage(mCenterImage, QRectF(fl - 1, 0, middle, mCenterImage.size().height()));
        canvas.drawImage(mRightImage, QPointF(w - fl - 2, 0));
        return;
    }
    // An unselected centre tab draws only its divider, flush with the right edge.
    if (mDrawDivider) canvas.drawImage(mDivImage, QPointF(w - mDivImage.size().width(), -1));
}

void ZTProHeaderTabButton::drawEndButton(Canvas& canvas) {
    // An unselected end tab draws no background at all.
    if (!mButtonState) return;
    const qreal w = width();
    const qreal fl = mCenterFLImage.size().width();
    canvas.drawImage(mCenterFLImage, QPointF(0, 0));
    // The added point makes this middle one point wider than the left and right widths alone leave
    // room for.
    const qreal middle = w - (fl + mRightBRImage.size().width()) + 1;
    if (middle > 0) canvas.drawImage(mCenterImage, QRectF(fl - 1, 0, middle, mCenterImage.size().height()));
    canvas.drawImage(mRightBRImage, QPointF(w - fl, 0));
}

void ZTProHeaderTabButton::drawStringInRect(Canvas& canvas, const QRectF& r) {
    if (text().isEmpty()) return;
    TextAttributes a;
    a.alignment = TextAlignment::Center;
    a.lineBreak = LineBreakMode::TruncatingMiddle;
    // The selected title is bold 11-point black with a white shadow offset (1, -1), dark grey when
    // disabled.
    if (mButtonState) {
        a.font = Fonts::boldSystem(11.0);
        a.color = isEnabled() ? Colors::black() : Colors::darkGray();
        a.shadow = Shadow{Colors::whiteColor(), QSizeF(1.0, -1.0), 1.0};
    } else {
        a.font = Fonts::system(10.0);
        // An unselected tab has no picture of its own: its title sits straight on the
        // strip's ground, which is dark in the movie and trailer panes, where black would vanish.
        if (palette().color(QPalette::Window).lightnessF() < 0.5) {
            if (!isEnabled()) a.color = Colors::gray();
            else a.color = isHighlighted() ? Colors::whiteColor() : Colors::white(0.85);
        } else if (!isEnabled()) {
            a.color = Colors::darkGray();
        } else {
            a.color = isHighlighted() ? Colors::calibrated(0.18, 0.18, 0.18) : Colors::black();
        }
    }
    // The title rect is 3 points in from the left, 8 points narrower and 5 points higher than the
    // bounds, with long titles truncated in the middle.
    canvas.drawText(text(), QRectF(r.x() + 3.0, r.y() - 5.0, r.width() - 8.0, r.height()), a);
}

void ZTProHeaderTabButton::drawHUDStringInRect(Canvas& canvas, const QRectF& r) {
    if (text().isEmpty()) return;
    TextAttributes a;
    a.alignment = TextAlignment::Center;
    a.lineBreak = LineBreakMode::TruncatingMiddle;
    a.font = Fonts::system(10.0);
    a.color = Colors::whiteColor();
    // The HUD title is always white 10-point text, set 4.5 points in rather than 3.
    canvas.drawText(text(), QRectF(r.x() + 4.5, r.y() - 5.0, r.width() - 8.0, r.height()), a);
}
