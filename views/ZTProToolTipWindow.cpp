#include "views/ZTProToolTipWindow.h"

#include "platform/graphics/WindowShape.h"
#include "platform/graphics/Animation.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {
// The fade of a bubble coming and going: the desktop's usual short animation.
constexpr double kFadeSeconds = 0.25;

bool onLeft(int s) { return s == 0 || s == 4 || s == 5; }
bool onRight(int s) { return s == 2 || s == 6 || s == 7; }
bool onBelow(int s) { return s == 1 || s == 10 || s == 11; }
bool onAbove(int s) { return s == 3 || s == 8 || s == 9; }

std::optional<bool>& placementOverride() {
    static std::optional<bool> answer;
    return answer;
}

// A child widget of the parent window where a top-level window cannot place itself.
bool childOfParentFor(const QWidget* window) {
    return window && !ZTProToolTipWindow::topLevelsCanPlaceThemselves();
}
}

bool ZTProToolTipWindow::topLevelsCanPlaceThemselves() {
    if (placementOverride()) return *placementOverride();
    // A Wayland compositor decides where top-level windows go; they cannot ask for a place.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"), Qt::CaseInsensitive);
}

void ZTProToolTipWindow::setTopLevelsCanPlaceThemselves(std::optional<bool> answer) { placementOverride() = answer; }

ZTProToolTipWindow* ZTProToolTipWindow::create(QWidget* view, const QPoint& point, QWidget* window, int side, double distance) {
    if (!view) return nullptr;
    return new ZTProToolTipWindow(view, point, window ? window->window() : nullptr, side, distance);
}

ZTProToolTipWindow::ZTProToolTipWindow(QWidget* view, const QPoint& point, QWidget* window, int side, double distance)
    : QWidget(window, childOfParentFor(window) ? Qt::Widget
                                               : Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      m_view(view),
      m_window(window),
      m_point(point),
      m_side(side),
      m_distance(distance),
      m_childOfParent(childOfParentFor(window)) {
    setAttribute(Qt::WA_TranslucentBackground);
    WindowShape::shapeToPainting(this);
    setAttribute(Qt::WA_DeleteOnClose);
    view->setParent(this);
    if (m_side < 0 || m_side > 12) m_side = 12;
    if (m_side == 12) {
        const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        const QRectF area = screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 1920, 1080);
        const QRectF reference = window ? QRectF(window->frameGeometry()) : area;
        m_side = bestSideForAutomaticPosition(view->size(), m_viewMargin, m_arrowHeight, m_distance, arrowInset(),
                                              screenPoint(), area, reference);
    }
    updateGeometryNow();
}

ZTProToolTipWindow::~ZTProToolTipWindow() = default;

QPointF ZTProToolTipWindow::screenPoint() const {
    return m_window ? QPointF(m_window->mapToGlobal(m_point)) : QPointF(m_point);
}

double ZTProToolTipWindow::arrowInset() const {
    return m_arrowBaseWidth * 0.5 + (m_drawsRoundCornerBesideArrow != 0 ? m_cornerRadius : 0.0);
}

void ZTProToolTipWindow::updateGeometryNow() {
    if (!m_view) return;
    const QSizeF viewSize = m_view->size();
    m_viewFrame = QRectF(QPointF(m_viewMargin, m_viewMargin), viewSize);
    double w = viewSize.width() + 2 * m_viewMargin;
    double h = viewSize.height() + 2 * m_viewMargin;
    // Room for the arrow, whether or not it is drawn.
    const double a = m_arrowHeight;
    if (onLeft(m_side)) w += a;
    if (onRight(m_side)) {
        w += a;
        m_viewFrame.translate(a, 0);
    }
    if (onBelow(m_side)) h += a;
    if (onAbove(m_side)) {
        h += a;
        m_viewFrame.translate(0, a);
    }
    m_size = QSizeF(w, h);

    // A child widget is placed in the parent window's coordinates, where the point is given.
    const QPointF p = m_childOfParent ? QPointF(m_point) : screenPoint();
    const double inset = arrowInset();
    const double d = m_distance;
    double x = 0;
    double up = 0;  // the window's bottom edge above the point (screen up = positive)
    switch (m_side) {
    case 0: x = p.x() - w - d; up = -h / 2; break;
    case 1: x = p.x() - w / 2; up = -h - d; break;
    case 2: x = p.x() + d; up = -h / 2; break;
    case 3: x = p.x() - w / 2; up = d; break;
    case 4: x = p.x() - w - d; up = -inset; break;
    case 5: x = p.x() - w - d; up = -h + inset; break;
    case 6: x = p.x() + d; up = -inset; break;
    case 7: x = p.x() + d; up = -h + inset; break;
    case 8: x = p.x() - w + inset; up = d; break;
    case 9: x = p.x() - inset; up = d; break;
    case 10: x = p.x() - w + inset; up = -h - d; break;
    default: x = p.x() - inset; up = -h - d; break;
    }
    // Bottom-up to the screen's top-down coordinates: the top edge lies h above the bottom.
    const double top = p.y() - up - h;
    QRect frame(int(std::lround(x)), int(std::lround(top)), int(std::ceil(w)), int(std::ceil(h)));
    if (m_childOfParent && m_window) {
        // A child widget shows only inside its parent: keep the whole bubble there (its
        // top left corner first when the parent is too small for it).
        const QSize room = m_window->size();
        frame.moveLeft(std::max(0, std::min(frame.left(), room.width() - frame.width())));
        frame.moveTop(std::max(0, std::min(frame.top(), room.height() - frame.height())));
    }
    setGeometry(frame);
    m_view->setGeometry(QRect(int(std::lround(m_viewFrame.x())), int(std::lround(h - m_viewFrame.bottom())),
                              int(viewSize.width()), int(viewSize.height())));
}

void ZTProToolTipWindow::redisplay() {
    updateGeometryNow();
    update();
}

void ZTProToolTipWindow::setBorderColor(const QColor& color) {
    if (color == m_borderColor) return;
    m_borderColor = color;
    update();
}

void ZTProToolTipWindow::setBackgroundColor(const QColor& color) {
    if (color == m_backgroundColor && m_backgroundImage.isNull()) return;
    m_backgroundColor = color;
    m_backgroundImage = QImage();
    update();
}

void ZTProToolTipWindow::setBackgroundImage(const QImage& image) {
    if (image.isNull()) return;
    m_backgroundImage = image;
    update();
}

void ZTProToolTipWindow::setBorderWidth(double width) {
    if (width == m_borderWidth) return;
    m_borderWidth = std::min(width, m_viewMargin);
    update();
}

void ZTProToolTipWindow::setViewMargin(double margin) {
    if (margin == m_viewMargin) return;
    m_viewMargin = std::max(0.0, margin);
    setCornerRadius(m_cornerRadius);
}

void ZTProToolTipWindow::setCornerRadius(double radius) {
    const QSizeF v = m_viewFrame.size();
    const double limit = ((std::min(v.width(), v.height()) + 2 * m_viewMargin) - m_arrowBaseWidth) / 2;
    m_cornerRadius = std::max(0.0, std::min(radius, limit));
    setArrowBaseWidth(m_arrowBaseWidth);
}

void ZTProToolTipWindow::setArrowBaseWidth(double width) {
    const QSizeF v = m_viewFrame.size();
    double limit = std::min(v.width(), v.height()) + 2 * m_viewMargin - m_cornerRadius;
    if (m_drawsRoundCornerBesideArrow != 0) limit -= m_cornerRadius;
    m_arrowBaseWidth = std::min(width, limit);
    redisplay();
}

void ZTProToolTipWindow::setArrowHeight(double height) {
    if (height == m_arrowHeight) return;
    m_arrowHeight = height;
    redisplay();
}

void ZTProToolTipWindow::setHasArrow(double flag) {
    if (flag == m_hasArrow) return;
    m_hasArrow = flag;
    update();  // the room for the arrow stays
}

void ZTProToolTipWindow::setDrawsRoundCornerBesideArrow(double flag) {
    if (flag == m_drawsRoundCornerBesideArrow) return;
    m_drawsRoundCornerBesideArrow = flag;
    redisplay();
}

void ZTProToolTipWindow::appendArrowToPath(QPainterPath& path) const {
    if (m_hasArrow == 0) return;
    const QPointF c = path.currentPosition();
    const double ah = m_arrowHeight;
    const double aw = m_arrowBaseWidth;
    const double half = aw / 2;
    if (onLeft(m_side)) {  // the bubble's right edge, going down
        path.lineTo(c.x() + ah, c.y() - half);
        path.lineTo(c.x(), c.y() - aw);
    } else if (onBelow(m_side)) {  // top edge, going right
        path.lineTo(c.x() + half, c.y() + ah);
        path.lineTo(c.x() + aw, c.y());
    } else if (onRight(m_side)) {  // left edge, going up
        path.lineTo(c.x() - ah, c.y() + half);
        path.lineTo(c.x(), c.y() + aw);
    } else {  // bottom edge, going left
        path.lineTo(c.x() - half, c.y() - ah);
        path.lineTo(c.x() - aw, c.y());
    }
}

QPainterPath ZTProToolTipWindow::backgroundPath() const {
    const double r = m_cornerRadius;
    const double aw = m_arrowBaseWidth;
    const double half = aw / 2;
    const QRectF content = m_viewFrame.adjusted(-m_viewMargin, -m_viewMargin, m_viewMargin, m_viewMargin);
    const double minX = content.left(), maxX = content.right(), minY = content.top(), maxY = content.bottom();
    const double midX = content.center().x(), midY = content.center().y();
    const bool flagZero = m_drawsRoundCornerBesideArrow == 0;
    const int s = m_side;
    QPainterPath path;
    // An arc of radius r around the corner (cx, cy), from one edge's end to the next edge's start.
    // (Qt's arc angles run towards smaller y, which is down in these bottom-up measures.)
    auto corner = [&](double cx, double cy, double startAngle) {
        const QRectF box(cx - r, cy - r, 2 * r, 2 * r);
        path.arcTo(box, startAngle, 90);
    };

    // Top edge, left to right (y up: maxY is the top).
    const bool squareTopLeft = r == 0 || (flagZero && (s == 11 || s == 7));
    path.moveTo(squareTopLeft ? minX : minX + r, maxY);
    bool cornerFollows = !(r == 0 || (flagZero && (s == 10 || s == 5)));
    double end = cornerFollows ? maxX - r : maxX;
    if (s == 11) appendArrowToPath(path);
    else if (s == 1) { path.lineTo(midX - half, maxY); appendArrowToPath(path); }
    else if (s == 10) { path.lineTo(end - aw, maxY); appendArrowToPath(path); }
    path.lineTo(end, maxY);
    if (cornerFollows) corner(maxX - r, maxY - r, -90);

    // Right edge, downwards.
    cornerFollows = !(r == 0 || (flagZero && (s == 8 || s == 4)));
    end = cornerFollows ? minY + r : minY;
    if (s == 5) appendArrowToPath(path);
    else if (s == 0) { path.lineTo(maxX, midY + half); appendArrowToPath(path); }
    else if (s == 4) { path.lineTo(maxX, end + aw); appendArrowToPath(path); }
    path.lineTo(maxX, end);
    if (cornerFollows) corner(maxX - r, minY + r, 0);

    // Bottom edge, leftwards.
    cornerFollows = !(r == 0 || (flagZero && (s == 9 || s == 6)));
    end = cornerFollows ? minX + r : minX;
    if (s == 8) appendArrowToPath(path);
    else if (s == 3) { path.lineTo(midX + half, minY); appendArrowToPath(path); }
    else if (s == 9) { path.lineTo(end + aw, minY); appendArrowToPath(path); }
    path.lineTo(end, minY);
    if (cornerFollows) corner(minX + r, minY + r, 90);

    // Left edge, upwards.
    cornerFollows = !(r == 0 || (flagZero && (s == 7 || s == 11)));
    end = cornerFollows ? maxY - r : maxY;
    if (s == 6) appendArrowToPath(path);
    else if (s == 2) { path.lineTo(minX, midY - half); appendArrowToPath(path); }
    else if (s == 7) { path.lineTo(minX, end - aw); appendArrowToPath(path); }
    path.lineTo(minX, end);
    if (cornerFollows) corner(minX + r, maxY - r, 180);
    path.closeSubpath();
    return path;
}

void ZTProToolTipWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The path is bottom-up: flip it into the window once.
    p.translate(0, height());
    p.scale(1, -1);
    const QPainterPath path = backgroundPath();
    p.setClipPath(path);
    if (!m_backgroundImage.isNull()) p.fillPath(path, QBrush(m_backgroundImage));
    else p.fillPath(path, m_backgroundColor);
    if (m_borderWidth > 0) {
        // Twice the width, half of it clipped away: exactly borderWidth inside the bubble.
        QPen pen(m_borderColor, 2 * m_borderWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        p.strokePath(path, pen);
    }
}

void ZTProToolTipWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A child widget stays above the parent's own views however it is shown.
    if (m_childOfParent) raise();
}

void ZTProToolTipWindow::setFadeOpacity(double opacity) {
    if (!m_childOfParent) {
        setWindowOpacity(opacity);
        return;
    }
    // A child widget has no window opacity: an effect fades it and its held view.
    if (!m_opacityEffect) {
        m_opacityEffect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(m_opacityEffect);
    }
    m_opacityEffect->setOpacity(opacity);
    // Fully opaque, the bubble draws directly rather than through the effect's picture.
    m_opacityEffect->setEnabled(opacity < 1.0);
}

double ZTProToolTipWindow::fadeOpacity() const {
    if (!m_childOfParent) return windowOpacity();
    return m_opacityEffect && m_opacityEffect->isEnabled() ? m_opacityEffect->opacity() : 1.0;
}

void ZTProToolTipWindow::fadeIn() {
    setFadeOpacity(0.0);
    show();
    raise();
    m_fade = std::make_unique<Animation>(kFadeSeconds);
    QPointer<ZTProToolTipWindow> self(this);
    m_fade->setProgressHandler([self](double t) {
        if (self) self->setFadeOpacity(t);
    });
    m_fade->start();
}

void ZTProToolTipWindow::fadeOut() {
    setFadeOpacity(1.0);
    m_fade = std::make_unique<Animation>(kFadeSeconds);
    QPointer<ZTProToolTipWindow> self(this);
    m_fade->setProgressHandler([self](double t) {
        if (self) self->setFadeOpacity(1.0 - t);
    });
    m_fade->setFinishedHandler([self] {
        if (self) self->close();
    });
    m_fade->start();
}

int ZTProToolTipWindow::bestSideForAutomaticPosition(const QSizeF& size, double viewMargin, double arrowHeight,
                                                      double distance, double inset, const QPointF& point,
                                                      const QRectF& screenArea, const QRectF& reference) {
    // Screen coordinates are top-down here: "below" means a larger y.
    const double W = size.width() + 2 * viewMargin;
    const double H = size.height() + 2 * viewMargin;
    const double A = arrowHeight + distance;
    const double px = point.x(), py = point.y();
    int side;
    if (py + H + A <= screenArea.bottom()) side = 1;
    else if (px + W + A < screenArea.right()) side = 2;
    else if (px - W - A >= screenArea.left()) side = 0;
    else if (py - H - A > screenArea.top()) side = 3;
    else side = 1;

    if (side == 0 || side == 2) {
        if (reference.bottom() < py + H / 2) {
            // A centred window would reach below the reference: extend upwards instead.
            if (py + inset - H > screenArea.top()) side = side == 0 ? 4 : 6;
        } else if (py - H / 2 <= reference.top()) {
            if (py + H - inset <= screenArea.bottom()) side = side == 0 ? 5 : 7;
        }
    } else {
        if (reference.left() > px - W / 2) {
            if (px - inset + W < screenArea.right()) side = side == 1 ? 11 : 9;
        } else if (px + W / 2 >= reference.right()) {
            if (px - W + inset >= screenArea.left()) side = side == 1 ? 10 : 8;
        }
    }
    return side;
}
