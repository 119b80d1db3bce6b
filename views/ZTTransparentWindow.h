#pragma once
// A borderless, see-through window for panels that draw their own background (the
// codec guide, pop-overs). It is centred on the screen when first shown and can
// become the active window. A click on its background closes it only when
// canBeClose() is on; a window that must be answered through its buttons turns it off.
//
// runModal() shows the window application-modal and returns when the window is
// closed or hidden, stopModal() is called, or its background is clicked (the window
// then stays open when it may not close). Buttons inside answer their key
// equivalents (Return, Escape).
#include <QWidget>

class QEventLoop;

class ZTTransparentWindow : public QWidget {
    Q_OBJECT
public:
    explicit ZTTransparentWindow(QWidget* parent = nullptr);
    ~ZTTransparentWindow() override;

    void setCanBeClose(bool canBeClose) { m_canBeClose = canBeClose; }
    bool canBeClose() const { return m_canBeClose; }

    // Centres the window on the screen it is on (the primary screen at first).
    void center();

    void runModal();
    void stopModal();
    bool isRunningModal() const { return m_modalLoop != nullptr; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QEventLoop* m_modalLoop = nullptr;
    bool m_canBeClose = true;
    bool m_centred = false;
};
