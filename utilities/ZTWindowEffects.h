#pragma once
// Window animations: a zoom, in which a frameless snapshot of the window grows from or
// shrinks to a rectangle, and fades of the window's opacity driven by a 0.1 s tick.
// All of it runs on the main thread. Rectangles are screen geometry in Qt's
// top-left coordinates.
#include <QRect>
#include <QWidget>

// The snapshot window of a zoom: frameless, translucent, resizing 0.4 times as long
// as a window normally takes for the same change.
class ZTZoomWindow : public QWidget {
public:
    ZTZoomWindow(const QImage& snapshot, const QRect& rect, QWidget* like);
    // Time to animate from the current geometry to `rect`, in seconds.
    double animationResizeTime(const QRect& rect) const;
    // Animates to `rect` and returns when the animation is done.
    void animateTo(const QRect& rect);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage m_snapshot;
};

namespace ZTWindowEffects {
// The usual time a window takes to resize from one rectangle to another (0.2 s for
// every 150 pixels of the larger corner move), before the zoom window's factor.
double defaultResizeTime(const QRect& from, const QRect& to);
// Scales every zoom's duration (0 makes zooms instant), for tests.
void setZoomTimeFactor(double factor);

// A visible window shrinks to `rect` and is hidden; nothing for a hidden window.
void zoomOutToRect(QWidget* window, const QRect& rect);
void zoomOffToRect(QWidget* window, const QRect& rect);
// A hidden window grows from `rect` and is shown and activated; nothing when visible.
void zoomInFromRect(QWidget* window, const QRect& rect);
void zoomOnFromRect(QWidget* window, const QRect& rect);

// Fades. A new fade of a window replaces the one running.
void fadeOutWithDuration(QWidget* window, double seconds);  // hidden at the end, opacity back to 1
void fadeInWithDuration(QWidget* window, double seconds);   // from 0, shown first
// Half the time fading out, then the level is set, then half fading in.
void fadeToLevel(QWidget* window, int level, double seconds);
// One tick of the running fade (what the timer calls).
void fadeOutOneStep(QWidget* window);
void fadeInOneStep(QWidget* window);
bool hasPendingFade(QWidget* window);

// The window level: 0 normal; above 0 the window stays above the others.
int windowLevel(QWidget* window);
void setWindowLevel(QWidget* window, int level);
}
