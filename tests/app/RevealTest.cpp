// Showing media-browser items in the desktop's file manager: the file manager's
// ShowItems call over the session bus, or, when nothing answers it, the folder opened.
#include "views/ImageBrowserView.h"
#include "app/browsers/MediaBrowser.h"
#include "controls/PopUpButton.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "platform/Value.h"
#include "platform/Workers.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

TEST(Reveal, TheFileManagerShowsTheItemsOrTheirFolderOpens) {
    struct Case {
        const char* name;
        int busExit;          // what the bus call ends with
        bool folderOpened;    // the fallback ran
    };
    const QVector<Case> cases{{"a file manager answers", 0, false}, {"nobody answers", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        // A stand-in for the bus tool that notes its arguments and answers as the case says. The
        // note is written beside and renamed into place, so it is whole once it is there.
        const QString bin = home.file("bin");
        QDir().mkpath(bin);
        const QString log = home.file("bus-call.txt");
        QFile tool(bin + "/gdbus");
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part'\nmv '%1.part' '%1'\nexit %2\n")
                       .arg(log)
                       .arg(c.busExit)
                       .toUtf8());
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ":" + oldPath);
        OpenedUrls opened;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");

        const QString folder = home.file("Videos/Trip");
        QDir().mkpath(folder);
        QFile(folder + "/it's here.mp4").open(QIODevice::WriteOnly);
        UserDefaults::standard().setObject(
            QStringLiteral("MOVIESEARCHAREA"),
            Value::array({Value::dict({{QStringLiteral("Name"), Value("Movies")}, {QStringLiteral("Path"), Value("~/Videos")}})}));
        MediaBrowser* browser = MediaBrowser::mediaController();
        browser->showWindow();
        QSignalSpy loaded(browser, &MediaBrowser::itemsLoaded);
        browser->sourcePopupButton()->itemAtIndex(0)->trigger();
        ASSERT_TRUE(loaded.wait(10000));
        ImageBrowserView* grid = browser->movieGridView();
        grid->setSelectionIndexes({1}, false);
        const QRect cell = grid->visualRect(grid->model()->index(1, 0));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());

        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(log) && (!c.folderOpened || !opened.urls.isEmpty()); }, 10000));
        QFile written(log);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QString args = QString::fromUtf8(written.readAll());
        EXPECT_TRUE(args.contains("org.freedesktop.FileManager1.ShowItems"));
        EXPECT_TRUE(args.contains(QUrl::fromLocalFile(folder + "/it's here.mp4").toEncoded().replace("'", "\\'")));
        if (c.folderOpened) EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});
        else EXPECT_TRUE(opened.urls.isEmpty());

        delete browser;
        Workers::pool()->waitForDone();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        qputenv("PATH", oldPath);
    }
}

}  // namespace

#include "RevealTest.moc"
