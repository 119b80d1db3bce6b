#include "ZTProWindow.h"

#include "Canvas.h"
#include "Colors.h"
#include "Gradient.h"
#include "ZTProWindowButton.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
const char* const kNames[3] = {"close", "mini", "zoom"};
}

ZTProFramedWindow::ZTProFramedWindow(QWidget* parent, int size, QPoint origin, const QString& prefix)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_prefix(prefix) {
    setMinimumSize(150, 150);
    // Close, then zoom, then minimize sit over the places of the standard buttons.
    const int order[3] = {CloseButton, MinimizeButton, ZoomButton};
    for (int i = 0; i < 3; ++i) {
        auto* b = new ZTProWindowButton(this);
        b->setGeometry(8 + i * (size + 6) + origin.x(), (kTitleHeight - size) / 2 + origin.y(), size, size);
        m_buttons[order[i]] = b;
    }
    connect(m_buttons[CloseButton], &QAbstractButton::clicked, this, &ZTProFramedWindow::closeAction);
    connect(m_buttons[MinimizeButton], &QAbstractButton::clicked, this, &ZTProFramedWindow::minimizeAction);
    connect(m_buttons[ZoomButton], &QAbstractButton::clicked, this, &ZTProFramedWindow::zoomAction);
    applyLook();
}

void ZTProFramedWindow::applyLook() {
    const QString disabled = m_prefix + QStringLiteral("disable");
    for (int i = 0; i < 3; ++i) {
        ZTProWindowButton* b = m_buttons[i];
        const QString name = m_prefix + QLatin1String(kNames[i]);
        if (m_enabled[i]) {
            b->setNormalImage(NamedImage::image(m_looksActive ? m_prefix + QStringLiteral("default") : disabled));
            b->setAlternateImage(NamedImage::image(name + QStringLiteral("Pressed")));
            b->setRolloverImage(NamedImage::image(name));
        } else {
            b->setNormalImage(NamedImage::image(disabled));
            b->setRolloverImage(NamedImage::image(disabled));
        }
        b->setEnabled(m_enabled[i]);
        b->update();
    }
}

void ZTProFramedWindow::setButtonEnabled(Button which, bool enabled) {
    m_enabled[which] = enabled;
    applyLook();
}

void ZTProFramedWindow::setActiveWindow() {
    m_looksActive = true;
    applyLook();
}

void ZTProFramedWindow::setInactiveWindow() {
    m_looksActive = false;
    applyLook();
}

void ZTProFramedWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) isActiveWindow() ? setActiveWindow() : setInactiveWindow();
    QWidget::changeEvent(event);
}

void ZTProFramedWindow::setMinSize(const QSize& size) {
    setMinimumSize(std::max(150, size.width()), std::max(150, size.height()));
}

void ZTProFramedWindow::closeAction() {
    if (m_closed || m_closing) return;
    close();
}

void ZTProFramedWindow::closeEvent(QCloseEvent* event) {
    // The one place a close is decided: asked once, a refusal honoured.
    if (m_closed) return event->accept();
    m_closing = true;
    const bool ok = !m_shouldClose || m_shouldClose();
    m_closing = false;
    if (!ok) return event->ignore();
    m_closed = true;
    event->accept();
}

void ZTProFramedWindow::minimizeAction() {
    showMinimized();
    m_buttons[MinimizeButton]->setNormalImage(NamedImage::image(m_prefix + QStringLiteral("default")));
}

void ZTProFramedWindow::zoomAction() {
    isMaximized() ? showNormal() : showMaximized();
    m_buttons[ZoomButton]->setNormalImage(NamedImage::image(m_prefix + QStringLiteral("default")));
}

void ZTProFramedWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && event->position().y() < kTitleHeight) {
        m_dragging = true;
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QWidget::mousePressEvent(event);
}

void ZTProFramedWindow::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) move(event->globalPosition().toPoint() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void ZTProFramedWindow::mouseReleaseEvent(QMouseEvent* event) {
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

ZTProWindow::ZTProWindow(QWidget* parent)
    : ZTProFramedWindow(parent, 14, QPoint(0, 0), QStringLiteral("14x14_")),
      topLeft(NamedImage::image(QStringLiteral("top_left"))),
      topMiddle(NamedImage::image(QStringLiteral("top_middle"))),
      topRight(NamedImage::image(QStringLiteral("top_right"))) {}

void ZTProWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int H = std::max(1, height());
    // The background is one column, repeated across the window: the gradient with a
    // column of each title image over its top.
    QImage column(1, H, QImage::Format_ARGB32_Premultiplied);
    column.fill(Qt::transparent);
    {
        QPainter cp(&column);
        Canvas c(cp, QSizeF(1, H), false);
        Gradient(Colors::white(0.737), Colors::rgb(0.682, 0.683, 0.682)).drawInRect(c, QRectF(0, 0, 1, H), 270);
        // A sheet shows the gradient alone.
        if (windowModality() != Qt::WindowModal) {
            c.drawImage(topLeft, QPointF(-5, H - topLeft.size().height()));
            c.drawImage(topRight, QPointF(1 - topRight.size().width() + 5, H - topRight.size().height()));
        }
    }
    p.drawImage(QRectF(0, 0, width(), height()), column);
}

ZTProPanel::ZTProPanel(QWidget* parent) : ZTProFramedWindow(parent, 11, QPoint(1, 1), QStringLiteral("11x11_")) {}

void ZTProPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Canvas c(p, this, false);
    const qreal W = width(), H = height();
    c.rectFill(QRectF(0, 0, W, H), Colors::rgb255(196, 196, 196));
    const Image left = NamedImage::image(QStringLiteral("panel_top_left"));
    const Image middle = NamedImage::image(QStringLiteral("panel_middle"));
    const Image right = NamedImage::image(QStringLiteral("panel_top_right"));
    const qreal lw = left.size().width(), rw = right.size().width(), lh = left.size().height();
    c.drawImage(middle, QRectF(lw, H - lh, W - lw - rw, lh));
    c.drawImage(left, QPointF(0, H - lh));
    c.drawImage(right, QPointF(W - rw, H - right.size().height()));
}
