// Controls that draw by their window's key state (dimmed in a background window) redraw
// when the window becomes active or inactive, not only when something else repaints them.
#include "controls/Button.h"
#include "tests/support/KeyStateSwitch.h"
#include "controls/PopUpButton.h"
#include "controls/ZTMButton.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using KeyStateSwitch::activate;
using KeyStateSwitch::PaintCounter;

TEST(KeyStateRedraw, ControlsRedrawWhenTheirWindowGainsAndLosesTheKeyState) {
    // Each factory makes one kind of control as a child of the window it is given, and that window
    // owns it.
    const std::map<const char*, std::function<QWidget*(QWidget*)>> kinds = {
        {"text button", [](QWidget* p) {
             auto* b = new ZTMButton(p);
             b->setTitle(QStringLiteral("Generate"));
             return b;
         }},
        {"image button", [](QWidget* p) { return new Button(p); }},
        {"pop-up button", [](QWidget* p) {
             auto* b = new ZTProPopUpButton(p);
             b->addItemsWithTitles({QStringLiteral("English")});
             return b;
         }},
    };
    for (const auto& [name, make] : kinds) {
        SCOPED_TRACE(name);
        QWidget window;
        window.setGeometry(100, 100, 300, 100);
        QWidget* control = make(&window);
        control->setGeometry(10, 10, 120, 25);
        QWidget other;
        // A second window, placed apart, gives activate somewhere to move the key state.
        other.setGeometry(500, 500, 60, 60);
        window.show();
        other.show();
        activate(&window);
        ASSERT_TRUE(window.isActiveWindow());

        // The counter is installed only after the window is active, so paints from showing and
        // from the first activation are not counted.
        PaintCounter counter;
        control->installEventFilter(&counter);
        activate(&other);
        ASSERT_FALSE(window.isActiveWindow());
        EXPECT_GE(counter.paints, 1) << "not redrawn in the background look";
        // Reset so the next check counts only paints caused by reactivation.
        counter.paints = 0;
        activate(&window);
        ASSERT_TRUE(window.isActiveWindow());
        EXPECT_GE(counter.paints, 1) << "not redrawn in the active look";
        // Detached before counter is destroyed at the end of the iteration, while control lives on
        // until window goes.
        control->removeEventFilter(&counter);
    }
}
