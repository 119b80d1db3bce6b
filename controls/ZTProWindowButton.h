#pragma once
// The close, minimize and zoom buttons of the custom-framed windows. The buttons of
// one window light up together: the pointer over any of them shows every one's
// roll-over image, and leaving returns them all to normal. Buttons find their group
// by the window they are in (never by its title: two windows may share one).
#include "controls/Button.h"

class ZTProWindowButton : public Button {
    Q_OBJECT
public:
    explicit ZTProWindowButton(QWidget* parent = nullptr);
    ~ZTProWindowButton() override;

    // Shown at once.
    void setNormalImage(const Image& image);
    Image normalImage() const { return normalImage_; }
    void setRolloverImage(const Image& image) { rollOverImage_ = image; }
    Image rolloverImage() const { return rollOverImage_; }

    // The group of this button's window shows its roll-over (or normal) images.
    void activeWindowsButton();
    void inactiveWindowsButton();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showImage(const Image& image);
    template <typename F>
    void forEachInMyWindow(F f);

    Image normalImage_, rollOverImage_;
};
