#include "views/ZTTransparentWindow.h"

#include "platform/graphics/WindowShape.h"
#include "controls/KeyEquivalent.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

ZTTransparentWindow::ZTTransparentWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    WindowShape::shapeToPainting(this);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
}

ZTTransparentWindow::~ZTTransparentWindow() {
    // A window destroyed during its modal run must not leave the caller waiting.
    if (m_modalLoop) m_modalLoop->quit();
}

void ZTTransparentWindow::center() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // Half the room left over on each side (QRect::center() lies half a pixel up and left).
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void ZTTransparentWindow::showEvent(QShowEvent* event) {
    if (!m_centred) {
        m_centred = true;
        center();
    }
    QWidget::showEvent(event);
}

void ZTTransparentWindow::runModal() {
    if (m_modalLoop) return;
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    m_modalLoop = &loop;
    if (isVisible()) loop.exec(QEventLoop::DialogExec);
    m_modalLoop = nullptr;
    if (isVisible()) {
        // The run ended with the window still up: it must no longer block the other
        // windows. Qt takes a new modality only from a window shown again.
        hide();
        setWindowModality(Qt::NonModal);
        show();
    } else {
        setWindowModality(Qt::NonModal);
    }
}

void ZTTransparentWindow::stopModal() {
    if (m_modalLoop) m_modalLoop->quit();
}

void ZTTransparentWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Closed or hidden in any way, the run is over: a modal loop over a window the
    // user can no longer see would freeze the program.
    stopModal();
}

void ZTTransparentWindow::mousePressEvent(QMouseEvent* event) {
    // Only clicks on the background reach the window itself; controls take their own.
    if (event->button() == Qt::LeftButton) {
        // A click ends the modal run even where it may not close the window: the
        // window stays up, but the rest of the program answers again.
        stopModal();
        if (m_canBeClose) {
            close();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void ZTTransparentWindow::keyPressEvent(QKeyEvent* event) {
    if (!KeyEquivalent::perform(this, event)) QWidget::keyPressEvent(event);
}
