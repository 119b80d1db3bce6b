/*
 * Runs zooms and fades for top-level widgets. A zoom snapshots the window into a ZTZoomWindow,
 * shows that in the window's place and blocks in a nested event loop while it animates, then shows
 * or hides the real window. A fade is a record in pendingFades(), keyed by widget and driven by a
 * 100 ms timer whose ticks call fadeOutOneStep or fadeInOneStep; those steps update the record and
 * remove it through cancelFade when done. fadeToLevel chains an out-fade, a level change through
 * setWindowLevel and an in-fade under the same key.
 */
#include "utilities/ZTWindowEffects.h"

#include <QEventLoop>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Multiplies every zoom's duration; it changes only through setZoomTimeFactor, which keeps it at
// zero or above.
double gZoomFactor = 1.0;

// The window field is a guarding pointer, so a tick can detect that the widget was destroyed even
// though the raw pointer key remains in the map.
struct Fade {
    QPointer<QWidget> window;
    QTimer* timer = nullptr;
    double stepSize = 0.1;
    bool hasLevel = false;
    int newLevel = 0;
    bool fadingIn = false;
    // The opacity as a real number: the window keeps it in 1/255 steps, and ten
    // steps of 0.1 must still take ten ticks.
    double alpha = 1.0;
};

// At most one fade per window.
QHash<QWidget*, Fade>& pendingFades() {
    static QHash<QWidget*, Fade> fades;
    return fades;
}

// Uses deleteLater rather than delete because this runs from inside the timer's own timeout when a
// fade ends; stop() comes first so no further tick fires.
void cancelFade(QWidget* window) {
    auto it = pendingFades().find(window);
    if (it == pendingFades().end()) return;
    it->timer->stop();
    it->timer->deleteLater();
    pendingFades().erase(it);
}

// The timer has no parent and lives until cancelFade frees it; the connection's context is the
// timer itself, so the lambda goes away with it.
void startTicks(QWidget* window, Fade fade) {
    fade.window = window;
    fade.timer = new QTimer;
    fade.timer->setInterval(100);
    const bool in = fade.fadingIn;
    QObject::connect(fade.timer, &QTimer::timeout, fade.timer, [window, in] {
        if (in)
            ZTWindowEffects::fadeInOneStep(window);
        else
            ZTWindowEffects::fadeOutOneStep(window);
    });
    // The map entry is what each tick looks up by the raw pointer, so it must be in place before
    // the timer starts.
    pendingFades().insert(window, fade);
    fade.timer->start();
}

QImage snapshotOf(QWidget* window) {
    // Rendering the widget tree gives the picture even before it was ever shown.
    return window->grab().toImage();
}

}  // namespace

// like is dereferenced for its stays-on-top flag, so it must not be null; the zoom window copies
// that flag to sit in the same layer, never takes focus and deletes itself when closed.
ZTZoomWindow::ZTZoomWindow(const QImage& snapshot, const QRect& rect, QWidget* like)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | (like->windowFlags() & Qt::WindowStaysOnTopHint)),
      m_snapshot(snapshot) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(rect);
}

double ZTZoomWindow::animationResizeTime(const QRect& rect) const {
    return ZTWindowEffects::defaultResizeTime(geometry(), rect) * 0.4;
}

void ZTZoomWindow::animateTo(const QRect& rect) {
    // For example, a 300-pixel move gives 0.2 × 300 / 150 = 0.4 s, times 0.4 is 0.16 s, so 160 ms
    // at factor 1; a factor of 0 or no move gives 0, and the geometry jumps.
    const int ms = int(std::lround(animationResizeTime(rect) * 1000.0 * gZoomFactor));
    if (ms <= 0) {
        setGeometry(rect);
        return;
    }
    QVariantAnimation anim;
    anim.setStartValue(geometry());
    anim.setEndValue(rect);
    anim.setDuration(ms);
    QObject::connect(&anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setGeometry(v.toRect()); });
    QEventLoop loop;
    QObject::connect(&anim, &QVariantAnimation::finished, &loop, &QEventLoop::quit);
    anim.start();
    // The caller waits for the zoom, as a window's animated resize does.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Ends exactly on rect, whatever value the animation last reported.
    setGeometry(rect);
}

void ZTZoomWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The snapshot is stretched to the current size on every frame.
    p.drawImage(rect(), m_snapshot);
}

double ZTWindowEffects::defaultResizeTime(const QRect& from, const QRect& to) {
    // The largest of the four edge moves decides the time.
    const int move = std::max({std::abs(from.left() - to.left()), std::abs(from.top() - to.top()),
                               std::abs(from.right() - to.right()), std::abs(from.bottom() - to.bottom())});
    return 0.2 * move / 150.0;
}

void ZTWindowEffects::setZoomTimeFactor(double factor) { gZoomFactor = std::max(0.0, factor); }

void ZTWindowEffects::zoomOutToRect(QWidget* window, const QRect& rect) {
    if (!window || !window->isVisible()) return;
    // The zoom window starts over the frame geometry and is shown before the real window hides, so
    // the window's picture never leaves the screen.
    auto* zoom = new ZTZoomWindow(snapshotOf(window), window->frameGeometry(), window);
    zoom->show();
    window->hide();
    zoom->animateTo(rect);
    // Closing deletes the zoom window through WA_DeleteOnClose.
    zoom->close();
}

void ZTWindowEffects::zoomOffToRect(QWidget* window, const QRect& rect) { zoomOutToRect(window, rect); }

void ZTWindowEffects::zoomInFromRect(QWidget* window, const QRect& rect) {
    if (!window || window->isVisible()) return;
    // The hidden window is rendered with grab, so its contents appear in the zoom before it has
    // ever been shown.
    auto* zoom = new ZTZoomWindow(snapshotOf(window), rect, window);
    zoom->show();
    zoom->animateTo(window->frameGeometry());
    // The real window appears only after the animation, and the zoom window is then closed over
    // it.
    window->show();
    window->raise();
    window->activateWindow();
    zoom->close();
}

void ZTWindowEffects::zoomOnFromRect(QWidget* window, const QRect& rect) { zoomInFromRect(window, rect); }

void ZTWindowEffects::fadeOutWithDuration(QWidget* window, double seconds) {
    if (!window) return;
    cancelFade(window);
    // Starts from full opacity, whatever opacity the window had.
    window->setWindowOpacity(1.0);
    Fade f;
    // Takes one step per 0.1 s tick: 0.5 s gives steps of 0.2 and five ticks, while zero or
    // negative seconds give a single step of 1.0.
    f.stepSize = seconds > 0 ? 1.0 / (seconds / 0.1) : 1.0;
    f.alpha = 1.0;
    startTicks(window, f);
}

void ZTWindowEffects::fadeInWithDuration(QWidget* window, double seconds) {
    if (!window) return;
    cancelFade(window);
    window->setWindowOpacity(0.0);
    // Shown at opacity 0 before the first tick, so it does not flash at full strength.
    window->show();
    window->raise();
    Fade f;
    f.stepSize = seconds > 0 ? 1.0 / (seconds / 0.1) : 1.0;
    f.fadingIn = true;
    f.alpha = 0.0;
    startTicks(window, f);
}

void ZTWindowEffects::fadeToLevel(QWidget* window, int level, double seconds) {
    if (!window) return;
    cancelFade(window);
    window->setWindowOpacity(1.0);
    Fade f;
    // Each half gets half the time: 1 s gives steps of 0.2, so five ticks out and five in.
    f.stepSize = seconds > 0 ? 1.0 / (seconds * 0.5 / 0.1) : 1.0;
    f.hasLevel = true;
    f.newLevel = level;
    f.alpha = 1.0;
    startTicks(window, f);
}

void ZTWindowEffects::fadeOutOneStep(QWidget* window) {
    auto it = pendingFades().find(window);
    if (it == pendingFades().end()) return;
    if (!it->window) {  // the window went away mid-fade
        cancelFade(window);
        return;
    }
    const double alpha = it->alpha - it->stepSize;
    // Rounding: ten steps of 0.1 must end at 0, not at 1e-16.
    if (alpha > 1e-9) {
        it->alpha = alpha;
        window->setWindowOpacity(alpha);
        return;
    }
    // Copied before cancelFade erases the entry, because the in-fade needs its step size and
    // level.
    const Fade done = *it;
    cancelFade(window);
    if (done.hasLevel) {
        Fade in = done;
        in.hasLevel = false;
        in.fadingIn = true;
        in.alpha = 0.0;
        // The level changes while the window is invisible; setWindowLevel may hide and reshow the
        // window.
        setWindowLevel(window, done.newLevel);
        window->setWindowOpacity(0.0);
        startTicks(window, in);
    } else {
        window->hide();
        // Opacity goes back to 1 so that the next plain show is not invisible.
        window->setWindowOpacity(1.0);
    }
}

void ZTWindowEffects::fadeInOneStep(QWidget* window) {
    auto it = pendingFades().find(window);
    if (it == pendingFades().end()) return;
    if (!it->window) {
        cancelFade(window);
        return;
    }
    double alpha = it->alpha + it->stepSize;
    it->alpha = alpha;
    // Snaps to exactly 1.0 within rounding, so ten steps of 0.1 stop on the tenth tick.
    if (alpha >= 1.0 - 1e-9) {
        cancelFade(window);
        alpha = 1.0;
    }
    window->setWindowOpacity(alpha);
}

// Stays true across the switch between fadeToLevel's halves, since the in-fade is inserted right
// after the out-fade's entry is removed.
bool ZTWindowEffects::hasPendingFade(QWidget* window) { return pendingFades().contains(window); }

int ZTWindowEffects::windowLevel(QWidget* window) {
    // A window never given a level reads as 0, and so does a null one.
    return window ? window->property("ZTWindowLevel").toInt() : 0;
}

void ZTWindowEffects::setWindowLevel(QWidget* window, int level) {
    if (!window) return;
    window->setProperty("ZTWindowLevel", level);
    const bool onTop = level > 0;
    // Only the sign of level matters for the flag; when the flag already matches, only the stored
    // number changes and the window is left alone.
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing window flags hides a window; put it back as it was.
    if (visible) window->show();
}
