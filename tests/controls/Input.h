/*
 * Builds mouse, enter, leave and key events and delivers them synchronously with
 * QApplication::sendEvent, so a test sees the widget's reaction as soon as the call returns. mouse
 * is the shared path: global positions come from mapToGlobal, press and double-click add their
 * button to the held set, and a move reports no button of its own.
 */
#pragma once
// Mouse and key input sent straight to a widget, the way the window system would
// deliver it (QtTest is not part of the build).
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace Input {
inline void mouse(QWidget* w, QEvent::Type type, const QPointF& at, Qt::MouseButton button = Qt::LeftButton,
                  Qt::MouseButtons held = Qt::NoButton) {
    // On release the held set stays as passed, by default none, which is the state once the button
    // is up.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) held |= button;
    // For MouseMove the event's button is NoButton and only held says what is down, which is how
    // drag reports a held left button.
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
inline void press(QWidget* w, const QPointF& at, Qt::MouseButton b = Qt::LeftButton) {
    mouse(w, QEvent::MouseButtonPress, at, b);
}
inline void release(QWidget* w, const QPointF& at, Qt::MouseButton b = Qt::LeftButton) {
    mouse(w, QEvent::MouseButtonRelease, at, b);
}
inline void drag(QWidget* w, const QPointF& at, Qt::MouseButtons held = Qt::LeftButton) {
    mouse(w, QEvent::MouseMove, at, Qt::NoButton, held);
}
// A press followed by a release at the same point, with no move between them.
inline void click(QWidget* w, const QPointF& at, Qt::MouseButton b = Qt::LeftButton) {
    press(w, at, b);
    release(w, at, b);
}
inline void enter(QWidget* w) {
    // Always reports the local point (1, 1), with its mapped global position given for both of the
    // other positions.
    QEnterEvent e(QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)), w->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(w, &e);
}
inline void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}
// Sends KeyPress and then KeyRelease with the same key, text and modifiers.
inline void key(QWidget* w, int key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &up);
}
}  // namespace Input
