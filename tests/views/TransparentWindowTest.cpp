/*
 * Checks how a ZTTransparentWindow's modal run ends: a background click hides it only when
 * setCanBeClose allows, hiding ends the run, and a click on a window that stays open still ends
 * the run and drops its modality. Each test queues a zero-delay single-shot timer, so its lambda
 * runs inside the event loop that runModal starts. Where the run might hang, a 3000 ms safety
 * timer records a failure and calls stopModal.
 */
#include "views/ZTTransparentWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Sends only a press, with no release, at (3, 3) local, and the matching global point.
void clickBackground(QWidget* w) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}
}

TEST(TransparentWindow, BackgroundClickClosesOnlyWhenAllowed) {
    for (const bool canBeClose : {true, false}) {
        SCOPED_TRACE(canBeClose);
        ZTTransparentWindow w;
        EXPECT_TRUE(w.canBeClose()) << "allowed after creation";
        EXPECT_TRUE(w.testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
        w.setCanBeClose(canBeClose);
        w.resize(200, 100);
        bool runningWhenClicked = false, visibleAfterClick = true;
        // Runs once runModal's loop is going, so isRunningModal and visibility are read mid-run.
        QTimer::singleShot(0, &w, [&] {
            runningWhenClicked = w.isRunningModal();
            clickBackground(&w);
            visibleAfterClick = w.isVisible();
            if (w.isVisible()) w.stopModal();
        });
        w.runModal();
        EXPECT_TRUE(runningWhenClicked);
        // Expects the window to be hidden after the click only when closing is allowed.
        EXPECT_EQ(visibleAfterClick, !canBeClose);
        EXPECT_FALSE(w.isRunningModal());
    }
}

TEST(TransparentWindow, HidingEndsTheModalRun) {
    ZTTransparentWindow w;
    w.setCanBeClose(false);
    w.resize(200, 100);
    QTimer::singleShot(0, &w, [&] { w.hide(); });
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] {
        ADD_FAILURE() << "still running after hide";
        w.stopModal();
    });
    safety.start(3000);
    w.runModal();
    // The safety timer still being active means runModal returned before its 3000 ms timeout.
    EXPECT_TRUE(safety.isActive());
}

TEST(TransparentWindow, ClickEndsTheModalRunOfAWindowThatStaysOpen) {
    ZTTransparentWindow w;
    w.setCanBeClose(false);
    w.resize(200, 100);
    bool blockedDuringRun = false;
    QTimer::singleShot(0, &w, [&] {
        blockedDuringRun = QApplication::activeModalWidget() == &w;
        clickBackground(&w);
    });
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the click did not end the run";
        w.stopModal();
    });
    safety.start(3000);
    w.runModal();
    EXPECT_TRUE(safety.isActive());
    EXPECT_TRUE(blockedDuringRun);
    EXPECT_FALSE(w.isRunningModal());
    // Still shown, but the other windows answer again.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
