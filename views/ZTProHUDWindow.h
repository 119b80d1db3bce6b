#pragma once
// A dark, see-through heads-up panel. It has no frame from the window system: it
// draws its own rounded title bar with the title centred and carries its own small
// close button at the top left, which hides it. It never becomes the active window
// (the window it floats over keeps the keyboard), and dragging its background moves it.
//
// The surface is drawn once per size and title into a picture of the window's size
// and painted from there. A size or title change redraws the window at once only while
// setFrame() is changing the frame (so an animated resize shows every step);
// otherwise the window shows it at its next repaint.
#include <QImage>
#include <QWidget>

#include <memory>

class Animation;
class Button;

class ZTProHUDWindow : public QWidget {
    Q_OBJECT
public:
    explicit ZTProHUDWindow(QWidget* parent = nullptr);
    ~ZTProHUDWindow() override;

    // A heads-up panel never takes the keyboard.
    bool canBecomeKeyWindow() const { return false; }

    // Moves and resizes the window, stepping there over a short animation when asked.
    void setFrame(const QRect& frame, bool animate);
    // True while setFrame() is changing the frame.
    bool forceDisplay() const { return m_forceDisplay; }

    Button* closeWidget() const { return m_closeWidget; }
    // The surface as it is painted now.
    QImage background() const { return m_background; }

    // The surface of a window of `size` with `title`: a dark body with rounded bottom
    // corners under a lighter title bar 19 high with rounded top corners, both three
    // quarters opaque, the title white and centred on the bar. Empty for an empty size.
    static QImage sizedHUDBackground(const QSize& size, const QString& title);

    static constexpr int kTitleBarHeight = 19;
    static constexpr int kCornerRadius = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void addCloseWidget();
    void windowDidResize();

    bool m_forceDisplay = false;
    QImage m_background;
    Button* m_closeWidget = nullptr;
    std::unique_ptr<Animation> m_frameAnimation;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
