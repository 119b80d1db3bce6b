#pragma once
// Small borderless buttons that show only an image: the roll-over button (its image
// changes while the pointer is over it, and it can lend a message to a parent view as
// that view's tool tip), the image-only toggle and tool-tip buttons, and the menu
// button that opens its menu under itself on a plain click.
#include "controls/Button.h"

#include <QPointer>

#include <QMenu>

class ZTRolloverButton : public Button {
    Q_OBJECT
public:
    explicit ZTRolloverButton(QWidget* parent = nullptr);

    // Shown at once.
    void setNormalImage(const Image& image);
    Image normalImage() const { return normalImage_; }
    // Shown while the pointer is over the enabled button.
    void setRolloverImage(const Image& image) { rollOverImage_ = image; }
    Image rolloverImage() const { return rollOverImage_; }

    // The view that takes `message` as its tool tip while the pointer is over the button.
    void setParentView(QWidget* view) { parentView_ = view; }
    QWidget* parentView() const { return parentView_; }
    void setMessage(const QString& message) { message_ = message; }
    QString message() const { return message_; }
    void setNotiMessage(const QString& message) { notiMessage_ = message; }
    QString notiMessage() const { return notiMessage_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void redisplayWithSuperview();

    QPointer<QWidget> parentView_;
    Image normalImage_, rollOverImage_;
    QString message_, notiMessage_;
};

// An image-only momentary-change button, off at start.
class ZTProToggleButton : public Button {
    Q_OBJECT
public:
    explicit ZTProToggleButton(QWidget* parent = nullptr);
};

// As the toggle button; it tracks the pointer but shows nothing of its own on hover.
class ZTProImageTooltipButton : public ZTProToggleButton {
    Q_OBJECT
public:
    using ZTProToggleButton::ZTProToggleButton;
};

// Opens its menu just under its lower-left corner on a left click; sends no action.
// A right click does nothing.
class ZTMenuButton : public Button {
    Q_OBJECT
public:
    explicit ZTMenuButton(QWidget* parent = nullptr);
    void setMenu(QMenu* menu) { m_menu = menu; }
    QMenu* menu() const { return m_menu; }
    // Where the menu opens, in global coordinates.
    QPoint menuLocation() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPointer<QMenu> m_menu;
};
