#pragma once
// The custom-framed windows: a frameless top-level window that draws its own surface
// (ZTProWindow: a grey gradient with a title strip of images; ZTProPanel: a light
// panel ground with its own title strip) and its own close, minimize and zoom buttons,
// which show an active and an inactive look. Dragging the title strip moves it.
//
// Closing goes through one path, closeAction(): it asks the owner once
// (windowShouldClose) and honours a refusal; a window already closed is not closed
// again, and nothing is used after the window is gone.
#include "NamedImage.h"

#include <QWidget>

#include <functional>

class ZTProWindowButton;

class ZTProFramedWindow : public QWidget {
    Q_OBJECT
public:
    enum Button { CloseButton = 0, MinimizeButton = 1, ZoomButton = 2 };

    // Which of the three buttons are enabled (the window's style decides).
    void setButtonEnabled(Button which, bool enabled);
    bool isButtonEnabled(Button which) const { return m_enabled[which]; }
    ZTProWindowButton* button(Button which) const { return m_buttons[which]; }

    // Asked once per close; false keeps the window open.
    void setWindowShouldClose(std::function<bool()> ask) { m_shouldClose = std::move(ask); }
    void closeAction();
    void minimizeAction();
    void zoomAction();

    // Both dimensions at least 150.
    void setMinSize(const QSize& size);
    void setActiveWindow();
    void setInactiveWindow();
    bool looksActive() const { return m_looksActive; }

    static constexpr int kTitleHeight = 22;

protected:
    ZTProFramedWindow(QWidget* parent, int buttonSize, QPoint buttonOrigin, const QString& prefix);
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyLook();
    QString m_prefix;
    ZTProWindowButton* m_buttons[3] = {};
    bool m_enabled[3] = {true, true, true};
    bool m_looksActive = true;
    bool m_closing = false;
    bool m_closed = false;
    std::function<bool()> m_shouldClose;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

class ZTProWindow : public ZTProFramedWindow {
    Q_OBJECT
public:
    explicit ZTProWindow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Image topLeft, topMiddle, topRight;
};

class ZTProPanel : public ZTProFramedWindow {
    Q_OBJECT
public:
    explicit ZTProPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
