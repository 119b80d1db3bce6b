// Keys and clicks of the kit's windows and lists in the running program:
// - the codec guide over the main window: a stray click on its background does not
//   close it, but ends its modal run, so the main window answers again while the
//   guide stays up until Continue;
// - the several-movie view's encoding list: Escape clears the list's selection,
//   Delete goes to the list's owner (none here) and never deletes movies;
// - a movie's poster in grey or CMYK without a profile of its own is shown through
//   the default grey or CMYK profile.
#include "tests/app/BrowserWindowsFixture.h"

#include "library/BrowserDataSource.h"
#include "tests/support/ColourFixtures.h"
#include "views/ImageBrowserView.h"
#include "app/content/ItemsDataSource.h"
#include "platform/NotificationCenter.h"
#include "views/ZTCollectionView.h"
#include "views/ZTImageView.h"
#include "controls/ZTMButton.h"
#include "views/ZTTransparentWindow.h"
#include "utilities/SettingsKeys.h"
#include "utilities/ZTNotifications.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

namespace {

void pressAt(QWidget* w, const QPointF& pos) {
    QMouseEvent press(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

class KitKeysAndClicks : public BrowserWindowsFixture {};

TEST_F(KitKeysAndClicks, BackgroundClickEndsTheCodecGuidesRunAndLeavesItUp) {
    start();
    ZTCodecGuide* guide = app->browser()->codecGuide();
    ASSERT_NE(guide, nullptr);
    UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, true);
    guide->setShowDelay(0);
    int closedRuns = 0;
    QObject::connect(guide, &ZTCodecGuide::guideClosed, [&] { ++closedRuns; });

    NotificationCenter::defaultCenter().postNotification(ZTNotification::ShowGuide);
    ASSERT_TRUE(guide->isPending());
    bool wasModal = false, clicked = false;
    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ZTTransparentWindow* w = guide->guideWindow();
        if (!clicked && w->isRunningModal()) {
            wasModal = QApplication::activeModalWidget() == w;
            clicked = true;
            pressAt(w, QPointF(4, 4));
        }
        if (clicked && !guide->isPending()) wait.quit();
    });
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the click did not end the guide's run";
        guide->downloadCodecAction(guide->continueButton());
        wait.quit();
    });
    poll.start(5);
    safety.start(5000);
    wait.exec();
    poll.stop();

    EXPECT_TRUE(wasModal);
    EXPECT_EQ(closedRuns, 1);
    ZTTransparentWindow* w = guide->guideWindow();
    EXPECT_TRUE(w->isVisible()) << "it may not close on a click";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the main window answers again";
    EXPECT_TRUE(UserDefaults::standard().boolForKey(SettingsKey::ZTSHOWGUIDE));

    // Continue still ends the guide, and the box's choice is kept.
    guide->continueButton()->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(UserDefaults::standard().boolForKey(SettingsKey::ZTSHOWGUIDE));
}

TEST_F(KitKeysAndClicks, EscapeClearsTheEncodingListsSelectionAndDeleteKeepsEverything) {
    start();
    BrowserController* browser = app->browser();
    ItemsDataSource* pane = browser->itemsDataSource();
    ASSERT_NE(pane, nullptr);
    QList<ZTItem> items;
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        const QString movie = home.file(QStringLiteral("%1.mov").arg(name));
        writeFile(movie);
        items << ZTItem(Value::dict({{"ID", name}, {"Name", name}, {"MoviePath", movie}}));
    }
    browser->dataSource()->selectItem(browser->dataSource()->addRootItem(NodeType::Project));
    pane->setItemArray(items);
    pane->grid()->selectAll();
    QWidget* view = pane->currentWorkspaceView();
    ASSERT_NE(view, nullptr);
    auto* list = view->findChild<ZTProCollectionView*>(QStringLiteral("encodingCollectionView"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    const auto gridSelection = pane->grid()->selectionIndexes();

    // The user clicks the second row.
    pressAt(list->itemAt(1), QPointF(5, 5));
    ASSERT_EQ(list->selectionIndexes(), std::vector<int>{1});

    struct Case {
        Qt::Key key;
        std::vector<int> selectionAfter;
    };
    const Case cases[] = {{Qt::Key_Backspace, {1}}, {Qt::Key_Delete, {1}}, {Qt::Key_Escape, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        QTest::keyClick(list, c.key);
        EXPECT_EQ(list->selectionIndexes(), c.selectionAfter);
        // Nothing leaves the list: every movie and the pane's selection stay.
        EXPECT_EQ(list->count(), 3);
        EXPECT_EQ(pane->grid()->model()->rowCount(), 3);
        EXPECT_EQ(pane->grid()->selectionIndexes(), gridSelection);
    }
}

TEST_F(KitKeysAndClicks, GreyAndCMYKPostersShowThroughTheDefaultProfiles) {
    start();
    BrowserController* browser = app->browser();
    ItemsDataSource* pane = browser->itemsDataSource();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(ColourFixtures::writeGreyProfile(home.file("linear-grey.icc"), 1.0));
    ASSERT_TRUE(ColourFixtures::writeCMYKProfile(home.file("press.icc")));
    UserDefaults::standard().setString(QStringLiteral("DefaultGrayProfile"), home.file("linear-grey.icc"));
    UserDefaults::standard().setString(QStringLiteral("DefaultCMYKProfile"), home.file("press.icc"));
    QImage grey(64, 48, QImage::Format_Grayscale8);
    grey.fill(QColor(128, 128, 128));
    ASSERT_TRUE(grey.save(home.file("grey.png")));
    ASSERT_TRUE(ColourFixtures::writeCMYKJPEG(home.file("cyan.jpg"), {1, 0, 0, 0}));
    QList<ZTItem> items;
    for (const auto& [name, poster] : {std::pair{"A grey", "grey.png"}, std::pair{"B cyan", "cyan.jpg"}}) {
        const QString movie = home.file(QStringLiteral("%1.mov").arg(QLatin1String(name)));
        writeFile(movie);
        items << ZTItem(Value::dict(
            {{"ID", name}, {"Name", name}, {"MoviePath", movie}, {"ThumbPath", home.file(QLatin1String(poster))}}));
    }
    browser->dataSource()->selectItem(browser->dataSource()->addRootItem(NodeType::Project));
    pane->setItemArray(items);
    const auto posterColour = [&] {
        QWidget* view = pane->currentWorkspaceView();
        auto* poster = view ? view->findChild<ZTImageView*>(QStringLiteral("playImageView")) : nullptr;
        // The picture is read on a worker thread.
        if (poster && !QTest::qWaitFor([&] { return !poster->isLoading(); }, 20000)) return QColor();
        if (!poster || poster->currentCGImage().isNull()) return QColor();
        const QImage img = poster->currentCGImage();
        return img.pixelColor(img.width() / 2, img.height() / 2);
    };
    // The grey poster, 128 read as linear light: lighter in screen colours.
    pane->grid()->setSelectionIndexes({0}, false);
    const QColor g = posterColour();
    EXPECT_NEAR(g.red(), 188, 2);
    EXPECT_NEAR(g.blue(), 188, 2);
    // The cyan poster through the press profile: half the plain formula's cyan.
    pane->grid()->setSelectionIndexes({1}, false);
    const QColor c = posterColour();
    const QColor want = ColourFixtures::halfFormula(1, 0, 0, 0);
    EXPECT_NEAR(c.red(), want.red(), 4);
    EXPECT_NEAR(c.green(), want.green(), 4);
    EXPECT_NEAR(c.blue(), want.blue(), 4);
}

}  // namespace
