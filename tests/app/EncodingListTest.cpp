// The content pane's multiple-selection view lists the selected movies with their
// subtitle language and encoding: the road to the encoding check in the main window.
#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "views/ImageBrowserView.h"
#include "app/content/ItemsDataSource.h"
#include "platform/Plist.h"
#include "tests/support/TempHome.h"
#include "platform/TextEncoding.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "views/ZTCollectionView.h"
#include "app/content/ZTCollectionViewItem.h"
#include "utilities/ZTFunctions.h"
#include "utilities/SettingsKeys.h"

#include <QComboBox>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(EncodingList, SeveralSelectedMoviesShowTheirEncodingRows) {
    TempHome home;
    BrowserController::releaseDefaultController();
    UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
    QDir().mkpath(ZTArchiveDataPath());
    Plist::writeFile(ZTCurrentWorkingPath(), ZTDefaultXML());
    BrowserController* browser = BrowserController::defaultController();
    browser->window()->resize(1100, 700);
    browser->window()->show();
    ItemsDataSource* pane = browser->itemsDataSource();
    ASSERT_NE(pane, nullptr);
    QStringList alerts;
    ZTCollectionViewItem::setAlertFunction([&](const QString&, const QString& m) { alerts << m; });

    // Two movies with a Windows-1251 SubRip file beside them, one without any.
    QList<ZTItem> items;
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        const QString movie = home.file(QStringLiteral("%1.mov").arg(name));
        QFile(movie).open(QIODevice::WriteOnly);
        if (QByteArray(name) != "Gamma") {
            QFile srt(home.file(QStringLiteral("%1.srt").arg(name)));
            ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
            srt.write(*TextEncoding::encode(QString::fromUtf8("1\r\n00:00:01,000 --> 00:00:02,000\r\nПривет, как дела?\r\n\r\n"),
                                            "windows-1251"));
        }
        items << ZTItem(Value::dict({{"ID", name}, {"Name", name}, {"MoviePath", movie}, {"SubtitleLang", "Russian"},
                                     {"SubtitleEncoding", "UTF-8"}}));
    }
    // A library node chosen in the source list, then its movies handed over.
    browser->dataSource()->selectItem(browser->dataSource()->addRootItem(NodeType::Project));
    pane->setItemArray(items);
    pane->grid()->selectAll();
    QWidget* view = pane->currentWorkspaceView();
    ASSERT_NE(view, nullptr);
    auto* list = view->findChild<ZTCollectionView*>(QStringLiteral("encodingCollectionView"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    auto* alpha = dynamic_cast<ZTCollectionViewItem*>(list->itemAt(0));
    auto* gamma = dynamic_cast<ZTCollectionViewItem*>(list->itemAt(2));
    ASSERT_TRUE(alpha && gamma);
    EXPECT_TRUE(alpha->encodingPopup()->isEnabled());
    EXPECT_FALSE(gamma->encodingPopup()->isEnabled());

    // The user picks the Cyrillic Windows encoding for Alpha: the file reads, the
    // movie's record keeps it.
    QComboBox* popup = alpha->encodingPopup();
    const int cyrillic = popup->findData(QStringLiteral("windows-1251"));
    popup->setCurrentIndex(cyrillic);
    emit popup->activated(cyrillic);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(items[0].encodingType(), "windows-1251");

    ZTCollectionViewItem::setAlertFunction({});
    BrowserController::releaseDefaultController();
}

}  // namespace
