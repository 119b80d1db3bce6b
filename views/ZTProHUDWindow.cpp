/*
 * Builds a frameless, translucent tool window that paints its own surface. The constructor sets
 * the window flags, adds the close button and builds the first background. windowDidResize()
 * rebuilds m_background whenever the size or title changes, and paintEvent only copies it.
 * setFrame() either jumps to a new geometry or animates toward it, holding m_forceDisplay true
 * meanwhile so each step repaints at once. Left-button drags move the window by the offset
 * recorded at the press.
 */
#include "views/ZTProHUDWindow.h"

#include "platform/graphics/WindowShape.h"
#include "platform/graphics/Animation.h"
#include "controls/Button.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/NamedImage.h"
#include "platform/graphics/Paths.h"
#include "platform/graphics/Text.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
// An animated frame change takes the desktop's usual short resize time.
constexpr double kResizeSeconds = 0.2;
// The small control size's system font.
constexpr double kTitleFontSize = 11.0;

// Each of x, y, width and height moves linearly and is rounded with lround. A width going from 100
// to 201 at t = 0.5 gives 150.5, which rounds to 151.
QRect interpolated(const QRect& from, const QRect& to, double t) {
    auto step = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QRect(step(from.x(), to.x()), step(from.y(), to.y()), step(from.width(), to.width()),
                 step(from.height(), to.height()));
}
}

ZTProHUDWindow::ZTProHUDWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_TranslucentBackground);
    WindowShape::shapeToPainting(this);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(false);
    addCloseWidget();
    // Builds the background now, so a window shown before any resize still has a surface.
    windowDidResize();
}

ZTProHUDWindow::~ZTProHUDWindow() = default;

void ZTProHUDWindow::addCloseWidget() {
    m_closeWidget = new Button(this);
    m_closeWidget->setObjectName(QStringLiteral("hudCloseWidget"));
    m_closeWidget->setImage(NamedImage::image(QStringLiteral("hud_titlebar-close")));
    m_closeWidget->setGeometry(3, 3, 13, 13);  // 3 from the left and from the top
    // A click only hides the window; the window object stays alive.
    connect(m_closeWidget, &QAbstractButton::clicked, this, &QWidget::hide);
}

QImage ZTProHUDWindow::sizedHUDBackground(const QSize& size, const QString& title) {
    // An empty size gives a null image, and paintEvent then draws nothing.
    if (size.isEmpty()) return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(p, QSizeF(size), false);
    // Whole numbers throughout, so the bar's edge falls on a pixel row.
    const int w = size.width(), h = size.height();
    // The bar takes the last 19 rows in the canvas's coordinates. For h = 100 the body spans 0 to
    // 81 and the bar 81 to 100. Below 19 rows the body is empty and skipped, and the bar takes the
    // whole height.
    const int barBottom = std::max(0, h - kTitleBarHeight);
    const QRectF body(0, 0, w, barBottom);
    const QRectF bar(0, barBottom, w, h - barBottom);
    if (!body.isEmpty())
        canvas.fillPath(Paths::roundedRect(body, kCornerRadius, Paths::MinXMinY | Paths::MaxXMinY),
                        QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.75f));
    canvas.fillPath(Paths::roundedRect(bar, kCornerRadius, Paths::MinXMaxY | Paths::MaxXMaxY),
                    QColor::fromRgbF(0.25f, 0.25f, 0.25f, 0.75f));
    if (!title.isEmpty()) {
        TextAttributes a;
        a.font = Fonts::system(kTitleFontSize);
        a.color = Qt::white;
        a.alignment = TextAlignment::Center;
        a.lineBreak = LineBreakMode::TruncatingTail;
        const double textHeight = textSize(title, a).height();
        // Centres the text vertically in the bar and insets it by the bar's height on each side. A
        // text height of 13 gives dy = 3.
        const double dy = (kTitleBarHeight - textHeight) / 2;
        canvas.drawText(title, bar.adjusted(kTitleBarHeight, dy, -kTitleBarHeight, -dy), a);
    }
    return image;
}

void ZTProHUDWindow::windowDidResize() {
    m_background = sizedHUDBackground(size(), windowTitle());
    // repaint() paints before returning, so an animation step shows immediately; update() only
    // queues a paint.
    if (m_forceDisplay && isVisible()) repaint();
    else update();
}

void ZTProHUDWindow::setFrame(const QRect& frame, bool animate) {
    // A hidden window or a non-animated change stops any running animation, so the old animation
    // cannot move the window afterwards.
    if (!animate || !isVisible()) {
        if (m_frameAnimation) m_frameAnimation->stop();
        m_forceDisplay = true;
        setGeometry(frame);
        m_forceDisplay = false;
        return;
    }
    const QRect from = geometry();
    // Replacing the pointer destroys any animation still running.
    m_frameAnimation = std::make_unique<Animation>(kResizeSeconds);
    m_frameAnimation->setProgressHandler([this, from, frame](double t) {
        m_forceDisplay = true;
        setGeometry(interpolated(from, frame, t));
        // The flag stays true until the last step, at t = 1.
        m_forceDisplay = t < 1.0;
    });
    m_frameAnimation->setFinishedHandler([this] { m_forceDisplay = false; });
    m_forceDisplay = true;
    m_frameAnimation->start();
}

void ZTProHUDWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    windowDidResize();
}

void ZTProHUDWindow::changeEvent(QEvent* event) {
    // The title is part of the drawn surface.
    if (event->type() == QEvent::WindowTitleChange) windowDidResize();
    QWidget::changeEvent(event);
}

void ZTProHUDWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, m_background);
}

void ZTProHUDWindow::mousePressEvent(QMouseEvent* event) {
    // Anywhere on the background moves the window; the controls take their own clicks.
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // The offset from the window's corner to the cursor. With the cursor at (500, 300) and the
        // window at (450, 280), the offset is (50, 20); moving the cursor to (510, 305) then moves
        // the window to (460, 285).
        m_dragOffset = event->globalPosition().toPoint() - pos();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ZTProHUDWindow::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void ZTProHUDWindow::mouseReleaseEvent(QMouseEvent* event) {
    // Only releasing the left button ends a drag.
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
