/*
 * Draws a breadcrumb bar from a list of path names. Every picture is built in code as a
 * 19-pixel-high image. layout() turns the widget's width into an ordered list of Items (kind,
 * rectangle, text), and paintEvent draws them in that order, so later items cover earlier ones.
 * currentStringSize() measures names with the same attributes used to paint them, which lets
 * layout() decide whether every name fits. setPathArray() and clearPathArray() switch m_hasPath
 * and schedule a repaint.
 */
#include "views/ZTPathNavView.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Text.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace {
// Text style for names and the ellipsis: a 10-point system font in the palette's button text
// colour (black when there is no widget), truncated at the tail, left aligned.
TextAttributes pathAttributes(const QWidget* w) {
    TextAttributes a;
    a.font = Fonts::system(10);
    a.color = w ? w->palette().color(QPalette::ButtonText) : QColor(Qt::black);
    a.lineBreak = LineBreakMode::TruncatingTail;
    a.alignment = TextAlignment::Left;
    return a;
}

// Builds a 1×19 opaque vertical gradient that callers stretch to any width. Each channel is mixed
// linearly, with t going from 0 at row 0 to 1 at row 18; row 9 gets t = 0.5, halfway between top
// and bottom.
QImage strip(const QColor& top, const QColor& bottom) {
    QImage img(1, 19, QImage::Format_ARGB32);
    for (int y = 0; y < 19; ++y) {
        const double t = y / 18.0;
        img.setPixelColor(0, y, QColor::fromRgbF(float(top.redF() * (1 - t) + bottom.redF() * t),
                                                 float(top.greenF() * (1 - t) + bottom.greenF() * t),
                                                 float(top.blueF() * (1 - t) + bottom.blueF() * t)));
    }
    return img;
}

// Builds a 15×19 arrow pointing right: the right half, from x = 7.5, is filled with `right`, then
// an arrow with its tip at (14, 9.5) is filled with `left` over it and outlined in grey.
QImage divider(const QColor& left, const QColor& right) {
    QImage img(15, 19, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(7.5, 0, 7.5, 19), right);
    QPainterPath arrow;
    arrow.moveTo(0, 0);
    arrow.lineTo(8, 0);
    arrow.lineTo(14, 9.5);
    arrow.lineTo(8, 19);
    arrow.lineTo(0, 19);
    arrow.closeSubpath();
    p.fillPath(arrow, left);
    p.strokePath(arrow, QPen(QColor(120, 120, 120), 1));
    return img;
}
}

QImage ZTPathNavView::bgImage() { return strip(QColor(238, 238, 238), QColor(206, 206, 206)); }
QImage ZTPathNavView::bgSelectedImage() { return strip(QColor(170, 196, 230), QColor(110, 150, 210)); }
// The plain divider uses one grey on both sides; the selected one has blue on its right, where the
// selected strip starts.
QImage ZTPathNavView::navDividerImage() { return divider(QColor(226, 226, 226), QColor(226, 226, 226)); }
QImage ZTPathNavView::navDividerSelectedImage() { return divider(QColor(226, 226, 226), QColor(140, 172, 220)); }

// Builds a 37-wide grey tile with a dark house shape: the roof peaks at (18.5, 3), the eaves are
// at y = 10 and the walls run from x = 13 to 24, down to y = 16. Its width is the hw that layout()
// uses.
QImage ZTPathNavView::homeImage() {
    QImage img(37, 19, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, 37, 19), QColor(226, 226, 226));
    QPainterPath house;
    house.moveTo(18.5, 3);
    house.lineTo(27, 10);
    house.lineTo(24, 10);
    house.lineTo(24, 16);
    house.lineTo(13, 16);
    house.lineTo(13, 10);
    house.lineTo(10, 10);
    house.closeSubpath();
    p.fillPath(house, QColor(90, 90, 90));
    return img;
}

// Builds a 5×19 wedge pointing right that closes the selected strip, in the same blue as the
// selected strip's bottom row.
QImage ZTPathNavView::pathCapImage() {
    QImage img(5, 19, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath cap;
    cap.moveTo(0, 0);
    cap.lineTo(1, 0);
    cap.lineTo(5, 9.5);
    cap.lineTo(1, 19);
    cap.lineTo(0, 19);
    cap.closeSubpath();
    p.fillPath(cap, QColor(110, 150, 210));
    return img;
}

ZTPathNavView::ZTPathNavView(QWidget* parent) : QWidget(parent) {}

void ZTPathNavView::setPathArray(const QStringList& path) {
    mPathArray = path;
    // This is set even for an empty list; layout() then stops after the home image.
    m_hasPath = true;
    update();
}

void ZTPathNavView::clearPathArray() {
    mPathArray.clear();
    m_hasPath = false;
    update();
}

// Uses the same attributes as paintEvent, so measured and drawn widths agree.
double ZTPathNavView::textWidth(const QString& text) const {
    return textSize(text, pathAttributes(this)).width();
}

double ZTPathNavView::currentStringSize() const {
    // Adds the home width, 5 of padding, and each name's width plus 20 for the divider gap after
    // every name but the last. Names of width 10 and 20 give 37 + 5 + 10 + 20 + 20 = 92.
    if (!m_hasPath) return 0;
    double w = homeImage().width() + 5;
    for (int i = 0; i < mPathArray.size(); ++i) w += textWidth(mPathArray[i]) + (i + 1 < mPathArray.size() ? 20 : 0);
    return w;
}

// The order items are pushed is the order they are painted. The strip goes first so the home image
// and names cover it.
std::vector<ZTPathNavView::Item> ZTPathNavView::layout(double W, double superviewWidth) const {
    std::vector<Item> out;
    const double hw = homeImage().width();
    const double needed = currentStringSize();
    // The names fit only if W exceeds the needed width plus the home width again; with needed = 92
    // and hw = 37, W must exceed 129.
    const bool fits = W > needed + hw;
    const double stripWidth = fits ? needed : 80;
    // The strip starts 8 under the home image. With no path, needed is 0, so its width is -37 and
    // paintEvent skips it.
    out.push_back({Item::Strip, QRectF(hw - 8, 0, stripWidth - hw, 19), {}});
    out.push_back({Item::Home, QRectF(0, 0, hw, 19), {}});
    if (!m_hasPath || mPathArray.isEmpty()) return out;
    const double dw = navDividerSelectedImage().width();
    if (fits) {
        double x = hw + 5;
        for (int i = 0; i < mPathArray.size(); ++i) {
            const QString& name = mPathArray[i];
            const double tw = textWidth(name);
            if (i + 1 < mPathArray.size()) {
                out.push_back({Item::Name, QRectF(x, 3, tw, 12), name});
                // Each non-last name is followed at once by a divider, and the next name starts 20
                // further on.
                out.push_back({Item::Divider, QRectF(x + tw, 0, navDividerImage().width(), 19), {}});
                x += tw + 20;
            } else {
                // The selected divider sits at x - 20, the position where the previous name's
                // divider was placed, so it is drawn over that one. With a single name it lands at
                // hw - 15, over the home image.
                out.push_back({Item::SelectedDivider, QRectF(x - 20, 0, dw, 19), {}});
                // The selected strip starts one pixel before the selected divider's right edge. It
                // is tw + 10 wide, the name is indented 5, and the cap starts at x2 + tw + 9, one
                // pixel inside the strip's end.
                const double x2 = (x - 20) + dw - 1;
                out.push_back({Item::SelectedStrip, QRectF(x2, 0, tw + 10, 19), {}});
                out.push_back({Item::Name, QRectF(x2 + 5, 3, tw, 12), name});
                out.push_back({Item::Cap, QRectF(x2 + tw + 9, 0, pathCapImage().width(), 19), {}});
            }
        }
        return out;
    }
    // When the names do not fit, only the last name is shown, at fixed positions: divider at 72,
    // strip from 83, name at 91, and an ellipsis between the home image and the divider.
    const QString& last = mPathArray.last();
    const double tw = textWidth(last);
    // The name keeps its width unless it is wider than the superview; then it gets the superview's
    // width less 120, never below 0. For a superview of 300 and a name of 400, shown is 180, the
    // strip spans 83 to 277 and the cap starts at 275.
    const double shown = tw > superviewWidth ? std::max(0.0, superviewWidth - 120) : tw;
    out.push_back({Item::SelectedStrip, QRectF(83, 0, shown + 14, 19), {}});
    out.push_back({Item::SelectedDivider, QRectF(72, 0, dw, 19), {}});
    out.push_back({Item::Cap, QRectF(83 + shown + 14 - 2, 0, pathCapImage().width(), 19), {}});
    out.push_back({Item::Name, QRectF(91, 3, shown, 12), last});
    // The ellipsis box starts 3 past the home image and is 72 - hw - 2 wide (33 for a 37-wide home
    // image).
    out.push_back({Item::Ellipsis, QRectF(hw + 3, 0, 72 - hw - 2, 19), QStringLiteral("  .......")});
    return out;
}

void ZTPathNavView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    Canvas c(p, this, true);
    const TextAttributes attrs = pathAttributes(this);
    // Without a parent, the view's own width stands in for the superview's.
    const double superviewWidth = parentWidget() ? parentWidget()->width() : width();
    for (const Item& item : layout(width(), superviewWidth)) {
        // Items with no positive width are skipped, for example the strip when there is no path,
        // or a name shown at width 0.
        if (item.rect.width() <= 0) continue;
        switch (item.kind) {
        // The strip images are 1 pixel wide and stretched to the item's rectangle. The other
        // images are drawn at their own size from the rectangle's top-left corner.
        case Item::Strip: p.drawImage(item.rect, bgImage()); break;
        case Item::SelectedStrip: p.drawImage(item.rect, bgSelectedImage()); break;
        case Item::Home: p.drawImage(item.rect.topLeft(), homeImage()); break;
        case Item::Divider: p.drawImage(item.rect.topLeft(), navDividerImage()); break;
        case Item::SelectedDivider: p.drawImage(item.rect.topLeft(), navDividerSelectedImage()); break;
        case Item::Cap: p.drawImage(item.rect.topLeft(), pathCapImage()); break;
        case Item::Name:
        // Names and the ellipsis are drawn into their rectangles with tail truncation, so a shown
        // width smaller than the name cuts it off.
        case Item::Ellipsis: c.drawText(item.text, item.rect, attrs); break;
        }
    }
}
