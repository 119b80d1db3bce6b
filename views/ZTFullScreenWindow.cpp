#include "views/ZTFullScreenWindow.h"

ZTFullScreenWindow::ZTFullScreenWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags | Qt::Window) {
    // A frameless window would otherwise be passed over for the keyboard.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}
