#include "platform/graphics/WindowShape.h"

#include <QBitmap>
#include <QEvent>
#include <QGraphicsEffect>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

namespace {
const char* const kShapedProperty = "mqShapedToPainting";

// Renews the mask after the window has its new size or is shown; once per burst of
// events, after they are all handled.
class ShapeKeeper : public QObject {
public:
    explicit ShapeKeeper(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::Resize) && !m_pending) {
            m_pending = true;
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                if (m_window && m_window->isVisible()) WindowShape::updateMask(m_window);
            });
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    bool m_pending = false;
};
}  // namespace

void WindowShape::shapeToPainting(QWidget* window) {
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    if (window->property(kShapedProperty).toBool()) return;
    window->setProperty(kShapedProperty, true);
    window->installEventFilter(new ShapeKeeper(window));
}

void WindowShape::updateMask(QWidget* window) {
    if (!window || window->size().isEmpty()) return;
    QImage picture(window->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    window->clearMask();
    // The outline, not the current step of a fade: a fading window would otherwise be
    // measured fully transparent.
    QGraphicsEffect* effect = window->graphicsEffect();
    const bool effectOn = effect && effect->isEnabled();
    if (effectOn) effect->setEnabled(false);
    window->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    if (effectOn) effect->setEnabled(true);
    // Every pixel painted at all belongs to the window; soft shadow edges stay in.
    const QImage alpha = picture.createAlphaMask(Qt::ThresholdDither);
    const QRegion shape(QBitmap::fromImage(alpha));
    if (shape.isEmpty()) return;
    window->setMask(shape);
}
