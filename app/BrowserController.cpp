#include "BrowserController.h"

#include "NotificationCenter.h"
#include "ZTCodecGuide.h"
#include "ZTFunctions.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

BrowserController* BrowserController::defaultController() {
    static BrowserController* shared = new BrowserController;
    return shared;
}

BrowserController::BrowserController() : m_codecGuide(std::make_unique<ZTCodecGuide>()) {}

BrowserController::~BrowserController() {
    delete m_window;
}

QWidget* BrowserController::window() {
    if (!m_window) Browser();
    return m_window;
}

void BrowserController::Browser() {
    auto* window = new QMainWindow;
    window->setWindowTitle(ZTLocalizedString("AppName"));
    window->setMinimumSize(760, 500);
    window->resize(1024, 700);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    m_window = window;
}

void BrowserController::showWindow() {
    QWidget* w = window();
    w->show();
    w->activateWindow();
    // The first time the window comes up, the guide tells the user (once, until the
    // user asks for it again) which kinds of movie this system can import.
    if (!m_shownOnce) {
        m_shownOnce = true;
        NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(ZTSHOWGUIDENOTIFICATION));
    }
}
