/*
 * Checks the framed window and panel. A close attempt asks the should-close callback exactly once:
 * a refusal keeps the window, and an approval closes it. The minimum size, the title-button images
 * and the background follow the active state. The window deletes itself on close, so a QPointer
 * shows whether it was freed once deferred deletes are flushed.
 */
#include "tests/views/ViewTestSupport.h"
#include "views/ZTProWindow.h"
#include "controls/ZTProWindowButton.h"

#include <QApplication>
#include <QPointer>

TEST(ProWindow, CloseAsksOnceAndHonoursARefusal) {
    // Runs the close flow once with a refusal and once with an approval, each on a new window, so
    // both outcomes of the callback are checked.
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow);
        auto* w = new ZTProWindow;
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<ZTProWindow> guard(w);
        int asked = 0;
        w->setWindowShouldClose([&] {
            ++asked;
            return allow;
        });
        w->show();
        w->button(ZTProFramedWindow::CloseButton)->click();
        EXPECT_EQ(asked, 1);
        // WA_DeleteOnClose only posts a deferred delete; flushing it here is what makes guard null
        // after an approved close.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(guard.isNull(), allow);
        if (guard) {
            EXPECT_TRUE(guard->isVisible());
            // Closing twice in a row: still one question each time, nothing used after it is gone.
            guard->closeAction();
            EXPECT_EQ(asked, 2);
            delete guard.data();
        } else {
            // A closed (and freed) window: nothing to act on.
            EXPECT_TRUE(guard.isNull());
        }
    }
    ZTProPanel panel;
    int asked = 0;
    panel.setWindowShouldClose([&] {
        ++asked;
        return true;
    });
    panel.show();
    panel.closeAction();
    panel.closeAction();  // already closed: not asked again
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(panel.isVisible());
}

TEST(ProWindow, MinimumSizeAndLooks) {
    ZTProWindow w;
    w.setMinSize(QSize(100, 400));
    // The requested width 100 comes back as 150 while the height 400 passes through, so the window
    // keeps a larger minimum width of its own.
    EXPECT_EQ(w.minimumSize(), QSize(150, 400));
    w.setButtonEnabled(ZTProFramedWindow::ZoomButton, false);
    w.setActiveWindow();
    EXPECT_FALSE(w.button(ZTProFramedWindow::ZoomButton)->isEnabled());
    EXPECT_EQ(w.button(ZTProFramedWindow::ZoomButton)->normalImage().name(),
              NamedImage::image(QStringLiteral("14x14_disable")).name());
    EXPECT_EQ(w.button(ZTProFramedWindow::CloseButton)->normalImage().name(),
              NamedImage::image(QStringLiteral("14x14_default")).name());
    w.setInactiveWindow();
    EXPECT_FALSE(w.looksActive());
    EXPECT_EQ(w.button(ZTProFramedWindow::CloseButton)->normalImage().name(),
              NamedImage::image(QStringLiteral("14x14_disable")).name());
    w.resize(300, 200);
    const QImage img = renderOnWhite(w);
    // The gradient runs from 0.737 grey at the top to 0.682 at the bottom.
    EXPECT_GT(qGray(img.pixel(150, 100)), qGray(img.pixel(150, 199)));
    EXPECT_NEAR(qGray(img.pixel(150, 199)), 178, 6);
    ZTProPanel panel;
    panel.resize(200, 160);  // narrower than 300: still drawn
    const QImage pimg = renderOnWhite(panel);
    EXPECT_TRUE(near(pimg, 100, 150, QColor(196, 196, 196), 1));
    EXPECT_EQ(panel.button(ZTProFramedWindow::CloseButton)->width(), 11);
}
