/*
 * Keeps a process-wide list of the live buttons, so that hovering one button can restyle every
 * button in the same window. Each constructor adds its button and each destructor removes it.
 * Enter and leave walk the list, pick the buttons whose top-level window is this button's, and
 * give each its roll-over or normal image.
 */
#include "controls/ZTProWindowButton.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<ZTProWindowButton*>& liveButtons() {
    // A function-local static, built on first use and shared by every button.
    static std::vector<ZTProWindowButton*> buttons;
    return buttons;
}
}  // namespace

ZTProWindowButton::ZTProWindowButton(QWidget* parent) : Button(parent) {
    liveButtons().push_back(this);
}

ZTProWindowButton::~ZTProWindowButton() {
    auto& all = liveButtons();
    // Erase–remove takes out every entry for this button, so the list never holds a dangling
    // pointer after destruction.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void ZTProWindowButton::setNormalImage(const Image& image) {
    normalImage_ = image;
    setImage(image);
}

void ZTProWindowButton::showImage(const Image& image) {
    setImage(image);
    // The parent is repainted too, so the area around the image is redrawn with it.
    if (parentWidget()) parentWidget()->update();
}

template <typename F>
void ZTProWindowButton::forEachInMyWindow(F f) {
    const QWidget* mine = window();
    // Copy first: a handler may create or delete buttons.
    const std::vector<ZTProWindowButton*> all = liveButtons();
    for (ZTProWindowButton* b : all)
        if (b->window() == mine) f(b);
}

void ZTProWindowButton::activeWindowsButton() {
    forEachInMyWindow([](ZTProWindowButton* b) { b->showImage(b->rollOverImage_); });
}

void ZTProWindowButton::inactiveWindowsButton() {
    forEachInMyWindow([](ZTProWindowButton* b) { b->showImage(b->normalImage_); });
}

void ZTProWindowButton::enterEvent(QEnterEvent* event) {
    activeWindowsButton();
    Button::enterEvent(event);
}

void ZTProWindowButton::leaveEvent(QEvent* event) {
    inactiveWindowsButton();
    Button::leaveEvent(event);
}
