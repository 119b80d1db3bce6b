#pragma once
// The custom-framed windows: a top-level window that wears the program's own frame
// (ZTWindowFrame: ZTProWindow a grey gradient with a title strip of images, ZTProPanel
// a light panel ground with its own title strip) with its own close, minimize and zoom
// buttons, which show an active and an inactive look.
//
// Closing goes through one path, closeAction(): it asks the owner once
// (windowShouldClose) and honours a refusal; a window already closed is not closed
// again, and nothing is used after the window is gone.
#include "views/ZTWindowFrame.h"

#include <QWidget>

#include <functional>

class ZTProWindowButton;

class ZTProFramedWindow : public QWidget {
    Q_OBJECT
public:
    enum Button { CloseButton = ZTWindowFrame::CloseButton, MinimizeButton = ZTWindowFrame::MinimizeButton,
                  ZoomButton = ZTWindowFrame::ZoomButton };

    ZTWindowFrame* frame() const { return m_frame; }
    // Which of the three buttons are enabled (the window's style decides).
    void setButtonEnabled(Button which, bool enabled) { m_frame->setButtonEnabled(ZTWindowFrame::Button(which), enabled); }
    bool isButtonEnabled(Button which) const { return m_frame->isButtonEnabled(ZTWindowFrame::Button(which)); }
    ZTProWindowButton* button(Button which) const { return m_frame->button(ZTWindowFrame::Button(which)); }

    // Asked once per close; false keeps the window open.
    void setWindowShouldClose(std::function<bool()> ask) { m_shouldClose = std::move(ask); }
    void closeAction();
    void minimizeAction() { m_frame->minimizeAction(); }
    void zoomAction() { m_frame->zoomAction(); }

    // Both dimensions at least 150.
    void setMinSize(const QSize& size) { m_frame->setMinSize(size); }
    void setActiveWindow() { m_frame->setActiveWindow(); }
    void setInactiveWindow() { m_frame->setInactiveWindow(); }
    bool looksActive() const { return m_frame->looksActive(); }

    static constexpr int kTitleHeight = ZTWindowFrame::kTitleHeight;

protected:
    ZTProFramedWindow(QWidget* parent, ZTWindowFrame::Style style);
    void closeEvent(QCloseEvent* event) override;

private:
    ZTWindowFrame* m_frame = nullptr;
    bool m_closing = false;
    bool m_closed = false;
    std::function<bool()> m_shouldClose;
};

class ZTProWindow : public ZTProFramedWindow {
    Q_OBJECT
public:
    explicit ZTProWindow(QWidget* parent = nullptr);
};

class ZTProPanel : public ZTProFramedWindow {
    Q_OBJECT
public:
    explicit ZTProPanel(QWidget* parent = nullptr);
};
