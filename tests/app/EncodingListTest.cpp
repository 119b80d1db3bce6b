// The content pane's multiple-selection view lists the selected movies with their
// subtitle language and encoding: the road to the encoding check in the main window.
#include "app/BrowserController.h"
#include "tests/app/MovieAnswers.h"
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

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The real main window on a new library.
BrowserController* openMainWindow() {
    BrowserController::releaseDefaultController();
    UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
    QDir().mkpath(ZTArchiveDataPath());
    Plist::writeFile(ZTCurrentWorkingPath(), ZTDefaultXML());
    BrowserController* browser = BrowserController::defaultController();
    browser->window()->resize(1100, 700);
    browser->window()->show();
    return browser;
}

// A library node chosen in the source list, its movies handed over and all selected:
// the several-movie view's encoding list.
ZTCollectionView* showEncodingList(BrowserController* browser, const QList<ZTItem>& items) {
    browser->dataSource()->selectItem(browser->dataSource()->addRootItem(NodeType::Project));
    ItemsDataSource* pane = browser->itemsDataSource();
    pane->setItemArray(items);
    pane->grid()->selectAll();
    QWidget* view = pane->currentWorkspaceView();
    ZTCollectionView* list = view ? view->findChild<ZTCollectionView*>(QStringLiteral("encodingCollectionView")) : nullptr;
    // The files beside each movie are asked about off the main thread.
    EXPECT_TRUE(list && QTest::qWaitFor([list] {
        for (const CollectionItemView* item : list->items())
            if (auto* row = dynamic_cast<const ZTCollectionViewItem*>(item); row && row->summary().isEmpty()) return false;
        return true;
    }, 20000));
    return list;
}

TEST(EncodingList, SeveralSelectedMoviesShowTheirEncodingRows) {
    TempHome home;
    BrowserController* browser = openMainWindow();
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
    ZTCollectionView* list = showEncodingList(browser, items);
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

// Each row proposes the encoding its movie's subtitle file reads in: the recorded one
// (or the user's default when none is recorded) when the file reads in it, else the one
// the detectors find it readable in. A file in Windows Cyrillic is listed as such whether
// its record names no encoding or UTF-8; a UTF-8 file of a record without one as UTF-8.
TEST(EncodingList, EveryRowProposesTheEncodingItsFileReadsIn) {
    TempHome home;
    BrowserController* browser = openMainWindow();
    ItemsDataSource* pane = browser->itemsDataSource();
    ASSERT_NE(pane, nullptr);
    const QString text = QString::fromUtf8("1\r\n00:00:01,000 --> 00:00:02,000\r\nПривет, как дела? Где ты был вчера вечером?\r\n\r\n");
    const struct {
        const char* name;
        const char* fileEncoding;
        const char* recorded;  // nullptr: none
        const char* proposed;
    } rows[] = {
        {"Alpha", "windows-1251", nullptr, "windows-1251"},
        {"Beta", "windows-1251", "UTF-8", "windows-1251"},
        {"Gamma", "UTF-8", nullptr, "UTF-8"},
        {"Delta", "KOI8-R", "KOI8-R", "KOI8-R"},
    };
    QList<ZTItem> items;
    for (const auto& r : rows) {
        const QString movie = home.file(QStringLiteral("%1.mov").arg(r.name));
        QFile(movie).open(QIODevice::WriteOnly);
        QFile srt(home.file(QStringLiteral("%1.srt").arg(r.name)));
        ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
        srt.write(*TextEncoding::encode(text, r.fileEncoding));
        Value record = Value::dict({{"ID", r.name}, {"Name", r.name}, {"MoviePath", movie}, {"SubtitleLang", "Russian"}});
        if (r.recorded) record.set("SubtitleEncoding", Value(r.recorded));
        items << ZTItem(record);
    }
    ZTCollectionView* list = showEncodingList(browser, items);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 4);
    // The rows come in the pane's order (by name): each is found by its movie.
    auto shown = [&](int i) {
        for (int r = 0; r < list->count(); ++r)
            if (auto* row = dynamic_cast<ZTCollectionViewItem*>(list->itemAt(r)); row && row->name() == QLatin1String(rows[i].name))
                return row->encodingPopup()->currentData().toString();
        return QString();
    };
    QElapsedTimer t;
    t.start();
    auto allProposed = [&] {
        for (int i = 0; i < 4; ++i)
            if (shown(i).compare(QLatin1String(rows[i].proposed), Qt::CaseInsensitive) != 0) return false;
        return true;
    };
    while (!allProposed() && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shown(i).toLower().toStdString(), QString::fromLatin1(rows[i].proposed).toLower().toStdString()) << rows[i].name;
    // Proposing stores nothing: the records are as they were.
    EXPECT_TRUE(items[0].encodingType().isEmpty());
    EXPECT_EQ(items[1].encodingType(), QStringLiteral("UTF-8"));
    BrowserController::releaseDefaultController();
}

}  // namespace
