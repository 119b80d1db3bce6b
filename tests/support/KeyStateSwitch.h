#pragma once
// Moving the key state (the active window) between windows in a test, and counting how
// often a widget is painted meanwhile.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace KeyStateSwitch {
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

inline void activate(QWidget* window) {
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}
}  // namespace KeyStateSwitch
