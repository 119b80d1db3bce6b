#include "TempHome.h"
#include "UserDefaults.h"
#include "ZTProButtonView.h"
#include "ZTProToolTipButton.h"
#include "ZTProToolTipWindow.h"
#include "ZTTooltipButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {
void mouse(QWidget* w, QEvent::Type type, const QPoint& pos) {
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void enter(QWidget* w) {
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &e);
}

Image square(const QColor& c) {
    QImage img(10, 10, QImage::Format_ARGB32);
    img.fill(c);
    return Image(img);
}

// A shown, active window holding the control.
struct Host {
    QWidget window;
    Host() {
        window.resize(200, 100);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
    }
};
}

TEST(ZTProButtonView, ClickSendsOnceDragOutSendsNothing) {
    Host host;
    auto* b = new ZTProButtonView(&host.window);
    b->setGeometry(10, 10, 20, 20);
    b->setImage(square(Qt::red));
    b->setAlternateImage(square(Qt::blue));
    int sent = 0;
    b->setAction([&] { ++sent; });

    mouse(b, QEvent::MouseButtonPress, {5, 5});
    EXPECT_TRUE(b->isClick());
    mouse(b, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(sent, 1);

    mouse(b, QEvent::MouseButtonPress, {5, 5});
    EXPECT_EQ(b->currentImage().toImage().pixelColor(1, 1), QColor(Qt::blue));  // pressed inside
    mouse(b, QEvent::MouseMove, {50, 50});
    EXPECT_TRUE(b->isMouseDragged());
    EXPECT_EQ(b->currentImage().toImage().pixelColor(1, 1), QColor(Qt::red));  // the normal image once outside
    mouse(b, QEvent::MouseButtonRelease, {50, 50});
    EXPECT_EQ(sent, 1);

    b->setEnabled(false);
    mouse(b, QEvent::MouseButtonPress, {5, 5});
    mouse(b, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(sent, 1);
    double fraction = 0;
    b->currentImage(&fraction);
    EXPECT_DOUBLE_EQ(fraction, 0.8);
}

TEST(ToolTipButtons, BubbleShowsTogglesAndRespectsThePreference) {
    TempHome home;
    Host host;
    UserDefaults::standard().setBool(QStringLiteral("TURNONTOOLTIP"), true);
    auto* b = new ZTProToolTipButton(&host.window);
    b->setGeometry(10, 10, 22, 22);
    b->setTitle(QStringLiteral("New Project"));
    b->drawTooltipWindow();
    ASSERT_NE(b->attachedWindow(), nullptr);
    auto* label = b->attachedWindow()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("New Project"));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // The bubble hangs under the button.
    EXPECT_GE(b->attachedWindow()->geometry().top(), host.window.mapToGlobal(QPoint(0, 32)).y());
    // A second showing without leaving in between hides it.
    b->drawTooltipWindow();
    EXPECT_EQ(b->attachedWindow(), nullptr);

    // With the preference off, entering shows nothing.
    UserDefaults::standard().setBool(QStringLiteral("TURNONTOOLTIP"), false);
    enter(b);
    EXPECT_EQ(b->attachedWindow(), nullptr);
    UserDefaults::standard().setBool(QStringLiteral("TURNONTOOLTIP"), true);
    if (host.window.isActiveWindow()) {
        enter(b);
        EXPECT_NE(b->attachedWindow(), nullptr);
        mouse(b, QEvent::MouseButtonPress, {5, 5});  // any press hides it
        EXPECT_EQ(b->attachedWindow(), nullptr);
    }
}

TEST(ToolTipButtons, EmptyTextShowsNoBubbleAndPlatformTipIsNeverSet) {
    Host host;
    auto* b = new ZTTooltipButton(&host.window);
    b->setToolTip(QString());
    b->showTooltipWindow();
    EXPECT_EQ(b->attachedWindow(), nullptr);
    b->setToolTip(QStringLiteral("Play"));
    EXPECT_EQ(b->toolTipString(), QStringLiteral("Play"));
    EXPECT_TRUE(b->QWidget::toolTip().isEmpty());
    b->showTooltipWindow();
    EXPECT_NE(b->attachedWindow(), nullptr);
    b->hideTooltipWindow();
    EXPECT_EQ(b->attachedWindow(), nullptr);
}
