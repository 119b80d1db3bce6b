#include "app/WindowsOnScreen.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

WindowsOnScreen::WindowsOnScreen(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

WindowsOnScreen::~WindowsOnScreen() {
    if (qApp) qApp->removeEventFilter(this);
}

namespace {
// The start of a span of `length` from `start` moved into [low, low + room).
int movedInto(int start, int length, int low, int room) {
    if (length <= room) return std::clamp(start, low, low + room - length);
    // Wider than the screen: its start (title, close button) stays where it is when it is
    // on the screen, else it goes to the screen's start.
    return start >= low && start < low + room ? start : low;
}
}  // namespace

QRect WindowsOnScreen::movedInside(const QRect& frame, const QRect& area) {
    const int x = movedInto(frame.left(), frame.width(), area.left(), area.width());
    const int y = movedInto(frame.top(), frame.height(), area.top(), area.height());
    return frame.translated(x - frame.left(), y - frame.top());
}

bool WindowsOnScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow()) return false;
    // Menus, tool tips and the like are placed by the toolkit; full screen and maximised
    // windows by the window manager.
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop) return false;
    if (window->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)) return false;
    const QRect frame = window->frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen) screen = window->screen();
    if (!screen) return false;
    const QRect inside = movedInside(frame, screen->availableGeometry());
    if (inside.topLeft() != frame.topLeft()) window->move(inside.topLeft());
    return false;
}
