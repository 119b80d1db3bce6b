/*
 * Brings the window up with a springy scale by showing a picture of its content in place of the
 * content itself. popup() grabs that picture while the window counts as key, hides the content
 * view, and enlarges the window to twice its size around the same centre. An AnimationView then
 * paints the picture at m_scale. Three linear steps are chained through addAnimationToScale, and
 * each finished step calls animationDidStop(true), which moves from growing to shrinking to
 * settling and finally to cleanup. interruptAnimation (from a new popup(), setContentView or a
 * hide) calls animationDidStop(false) instead, which jumps to scale 1 and restores the frame,
 * content and focus at once.
 */
#include "views/ZTProPopWindow.h"

#include "platform/graphics/WindowShape.h"
#include "platform/graphics/Animation.h"
#include "platform/graphics/Canvas.h"

#include <QPainter>
#include <QVariant>

namespace {
// The springy steps: up to 1.25 in 0.2 s, down to 0.8 in 0.1 s, to rest in 0.1 s.
constexpr double kStartScale = 0.01;
constexpr double kGrowScale = 1.25, kGrowSeconds = 0.2;
constexpr double kShrinkScale = 0.8, kShrinkSeconds = 0.1;
constexpr double kSettleSeconds = 0.1;
}

// Stands in for the content while the animation plays: the picture at its scale,
// with a soft shadow.
class ZTProPopWindow::AnimationView : public QWidget {
public:
    // The picture takes no clicks; mouse events pass to the window underneath it.
    explicit AnimationView(ZTProPopWindow* window) : QWidget(window), m_window(window) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // m_originalLayerFrame is in the enlarged window's coordinates, so at scale 1 the picture
        // covers exactly where the content sat. For a 200×100 window the layer is (100, 50, 200,
        // 100); at 1.25 it becomes 250×125 at x 75, still with its top at 50.
        const QRectF target = scaledLayerRect(m_window->m_originalLayerFrame, m_window->m_scale);
        if (target.isEmpty() || m_window->m_snapshot.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        Canvas canvas(p, this, true);
        Shadow shadow;
        shadow.color = QColor::fromRgbF(0, 0, 0, 0.5);
        shadow.offset = QSizeF(0, -3);  // a layer's usual shadow, a little below
        shadow.blurRadius = 4.0;
        const QPixmap& picture = m_window->m_snapshot;
        // The area given for the shadow is the picture's place grown by 8 on the left, top and
        // right and by 11 at the bottom.
        canvas.drawWithShadow(shadow, target.adjusted(-8, -8, 8, 11), [&](Canvas& c) {
            c.painter().drawPixmap(target, picture, QRectF(picture.rect()));
        });
    }

private:
    ZTProPopWindow* m_window;
};

ZTProPopWindow::ZTProPopWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags | Qt::Window) {
    // The enlarged window around the growing picture must be see-through; the content
    // view paints the window's usual ground.
    setAttribute(Qt::WA_TranslucentBackground);
    WindowShape::shapeToPainting(this);
    // Starting with an empty view means m_contentView is set from construction on, and
    // setContentView refuses null, so popup() always has something to grab.
    setContentView(new QWidget);
}

ZTProPopWindow::~ZTProPopWindow() {
    // The step's handlers capture this, so it is stopped before the window's members are
    // destroyed.
    if (m_animation) m_animation->stop();
}

void ZTProPopWindow::setContentView(QWidget* view) {
    if (!view || view == m_contentView) return;
    // Any animation is ended first, so the window is back at its own frame before the new view is
    // sized to rect().
    interruptAnimation();
    delete m_contentView;
    m_contentView = view;
    view->setParent(this);
    view->setAutoFillBackground(true);
    view->setGeometry(rect());
    view->show();
}

void ZTProPopWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // While animating, the animation view fills the enlarged window and the content view stays
    // hidden; cleanup sizes the content view again.
    if (m_animationView) m_animationView->setGeometry(rect());
    else if (m_contentView) m_contentView->setGeometry(rect());
}

QRectF ZTProPopWindow::scaledLayerRect(const QRectF& layer, double scale) {
    if (scale == 1.0) return layer;
    const double w = layer.width() * scale, h = layer.height() * scale;
    // The height grows downward from the kept top; the width spreads evenly about the centre.
    return QRectF(layer.center().x() - w / 2, layer.top(), w, h);
}

ZTProPopWindow::Phase ZTProPopWindow::phase() const {
    // The animation view exists only between popup() and cleanup; the two flags tell the phase.
    // With neither flag set, the phase is the final settle.
    if (!m_animationView) return Phase::Idle;
    if (m_growing) return Phase::Growing;
    if (m_shrinking) return Phase::Shrinking;
    return Phase::Settling;
}

void ZTProPopWindow::setScale(double scale) {
    m_scale = scale;
    if (m_animationView) m_animationView->update();
}

void ZTProPopWindow::popup() {
    interruptAnimation();
    // A QPointer, so a focus widget deleted during the animation is not refocused.
    m_oldFirstResponder = focusWidget();
    if (isVisible()) hide();

    // The content set aside, with a picture of it in its active look.
    m_pretendKeyForDrawing = true;
    // The key-window flag and property are set only for the grab, so the picture shows the content
    // in its active look.
    setProperty(kDrawsAsKeyWindowProperty, true);
    m_snapshot = m_contentView->grab(m_contentView->rect());
    setProperty(kDrawsAsKeyWindowProperty, false);
    m_pretendKeyForDrawing = false;

    // Twice as wide and high around the same centre, with the picture in the middle.
    m_originalWindowFrame = geometry();
    const int w = m_originalWindowFrame.width(), h = m_originalWindowFrame.height();
    m_originalLayerFrame = QRectF(w / 2.0, h / 2.0, w, h);
    m_contentView->hide();
    m_animationView = new AnimationView(this);
    // Growing by w/2 on one side and by w - w/2 on the other keeps odd sizes exact: a 201-wide
    // window grows by 100 and 101, giving 402.
    setGeometry(m_originalWindowFrame.adjusted(-w / 2, -h / 2, w - w / 2, h - h / 2));
    m_animationView->setGeometry(rect());
    m_animationView->show();
    m_scale = kStartScale;

    show();
    raise();
    activateWindow();
    m_growing = true;
    // m_growing is set before the step starts, so its finish moves on to the shrink.
    addAnimationToScale(kGrowScale, kGrowSeconds);
}

void ZTProPopWindow::addAnimationToScale(double scale, double seconds) {
    // Each step starts from the current scale, so it continues from where the previous step ended.
    const double from = m_scale;
    m_animation = std::make_unique<Animation>(seconds, AnimationCurve::Linear);
    m_animation->setProgressHandler([this, from, scale](double t) { setScale(from + (scale - from) * t); });
    m_animation->setFinishedHandler([this] { animationDidStop(true); });
    m_animation->start();
}

void ZTProPopWindow::animationDidStop(bool finished) {
    if (!finished) {
        setScale(1.0);
        cleanupAndRestoreViews();
    } else if (m_growing) {
        m_growing = false;
        m_shrinking = true;
        addAnimationToScale(kShrinkScale, kShrinkSeconds);
    } else if (m_shrinking) {
        m_shrinking = false;
        addAnimationToScale(1.0, kSettleSeconds);
    } else {
        cleanupAndRestoreViews();
    }
}

void ZTProPopWindow::hideEvent(QHideEvent* event) {
    // Hidden part way: the window comes back as it was, not enlarged around a picture.
    interruptAnimation();
    QWidget::hideEvent(event);
}

void ZTProPopWindow::interruptAnimation() {
    if (!m_animationView) return;
    // Whenever the animation view exists, popup() has created m_animation.
    m_animation->stop();
    animationDidStop(false);
}

void ZTProPopWindow::cleanupAndRestoreViews() {
    if (m_animationView) {
        // Repaints are held, so the frame shrinking back and the views swapping show as one
        // change.
        setUpdatesEnabled(false);
        AnimationView* view = m_animationView;
        // The pointer is cleared before setGeometry, so resizeEvent sizes the content view and not
        // the view being removed.
        m_animationView = nullptr;
        setGeometry(m_originalWindowFrame);
        view->hide();
        view->deleteLater();
        m_contentView->setGeometry(rect());
        m_contentView->show();
        if (m_oldFirstResponder) m_oldFirstResponder->setFocus();
        m_snapshot = QPixmap();
        setUpdatesEnabled(true);
    }
    // Both flags are cleared even when nothing was animating, so phase() starts from Idle next
    // time.
    m_growing = false;
    m_shrinking = false;
}
