/*
 * Builds the custom-framed window and its two styled kinds, and decides closing in closeEvent,
 * which asks the owner's callback once per attempt and remembers a completed close.
 */
#include "views/ZTProWindow.h"

#include <QCloseEvent>

ZTProFramedWindow::ZTProFramedWindow(QWidget* parent, ZTWindowFrame::Style style) : QWidget(parent, Qt::Window) {
    setMinimumSize(150, 150);
    m_frame = ZTWindowFrame::install(this, style);
}

void ZTProFramedWindow::closeAction() {
    // Ignored while the callback is deciding, so a close asked for from inside it does nothing.
    if (m_closed || m_closing) return;
    m_frame->closeAction();
}

void ZTProFramedWindow::closeEvent(QCloseEvent* event) {
    // The one place a close is decided: asked once, a refusal honoured.
    if (m_closed) return event->accept();
    m_closing = true;
    const bool ok = !m_shouldClose || m_shouldClose();
    m_closing = false;
    if (!ok) return event->ignore();
    m_closed = true;
    event->accept();
}

ZTProWindow::ZTProWindow(QWidget* parent) : ZTProFramedWindow(parent, ZTWindowFrame::WindowStyle) {}

ZTProPanel::ZTProPanel(QWidget* parent) : ZTProFramedWindow(parent, ZTWindowFrame::PanelStyle) {}
