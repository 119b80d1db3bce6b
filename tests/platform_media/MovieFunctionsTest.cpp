#include "platform/media/MediaFile.h"
#include "platform/media/MediaFormats.h"
#include "tests/support/MovieFixtures.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTMovieFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <gtest/gtest.h>

namespace {
void writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}
}  // namespace

TEST(MovieFunctions, FormatListsAppendTheExtraExtensions) {
    const QStringList list = ZTCheckQuickTimeFormatList();
    EXPECT_EQ(ZTAvailableVideoFormat().size(), 11);
    for (const QString& e : ZTAvailableVideoFormat()) EXPECT_TRUE(list.contains(e)) << e.toStdString();
    // Those the reader does not name come last, in the extra list's order.
    EXPECT_EQ(list.mid(list.size() - 2), (QStringList{"flc", "divx"}));
    EXPECT_EQ(list.mid(0, list.size() - 2), MediaFormats::importableExtensions());
    QStringList unique = list;
    EXPECT_EQ(unique.removeDuplicates(), 0);
    EXPECT_EQ(ZTAvailableVideoFormatHFSType().first(), QStringLiteral("'MooV'"));
}

// A named folder gives its movies only, searched through: any case of extension, the
// sub-folders' movies after its own, no hidden files or folders, no linked folders,
// extensionless files by their content.
TEST(MovieFunctions, ImportableListFromFilesAndFolders) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Holiday films"));
    QDir().mkpath(folder + QStringLiteral("/sub"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::mkvMovie(), folder + QStringLiteral("/B Beach.MKV")));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), folder + QStringLiteral("/A clip")));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), folder + QStringLiteral("/sub/inner.mov")));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), folder + QStringLiteral("/.hidden.mov")));
    QDir().mkpath(folder + QStringLiteral("/.cache"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), folder + QStringLiteral("/.cache/hidden below.mov")));
    // A link back up would never end; a link to a folder elsewhere is not this folder's.
    ASSERT_TRUE(QFile::link(folder, folder + QStringLiteral("/sub/loop")));
    writeText(folder + QStringLiteral("/C notes.txt"), "not a movie\n");
    writeText(folder + QStringLiteral("/D readme"), "not a movie either\n");
    const QString single = dir.filePath(QStringLiteral("caf\u00e9 \"night\".mov"));
    writeText(single, "even a broken one is offered: import reports it\n");
    const QString bare = dir.filePath(QStringLiteral("bare"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), bare));
    const QString text = dir.filePath(QStringLiteral("text"));
    writeText(text, "plain words\n");

    const QStringList got = ZTMakeImportableMovieList({single, folder, bare, text, dir.filePath(QStringLiteral("gone.mov"))});
    EXPECT_EQ(got, (QStringList{single, folder + QStringLiteral("/A clip"), folder + QStringLiteral("/B Beach.MKV"),
                                folder + QStringLiteral("/sub/inner.mov"), bare, dir.filePath(QStringLiteral("gone.mov"))}));
    EXPECT_TRUE(ZTMakeImportableMovieList({}).isEmpty());
    EXPECT_EQ(ZTFileTypeCode(bare), QStringLiteral("'MooV'"));
    EXPECT_EQ(ZTFileTypeCode(text), QString());
}

TEST(MovieFunctions, MetadataComponentsAndSizes) {
    auto movie = MediaFile::open(MovieFixtures::mp4Movie());
    ASSERT_TRUE(movie);
    EXPECT_FALSE(ZTReadMetadataInMovie(*movie, QStringLiteral("name")).has_value());
    EXPECT_TRUE(ZTCheckPerianInstalled());
    EXPECT_TRUE(ZTCheckWMVInstalled());
    EXPECT_TRUE(ZTCheckDivXInstalled());
    EXPECT_EQ(ZTGetFileSizeWithPath(QStringLiteral("/no/such/file")), QStringLiteral("N/A"));
    EXPECT_EQ(ZTGetFileSizeWithPath(MovieFixtures::mp4Movie()),
              ZTFormattedFileSizeWithBytes(double(QFileInfo(MovieFixtures::mp4Movie()).size())));
}

TEST(MovieFunctions, VisibilityAndLinks) {
    QTemporaryDir dir;
    writeText(dir.filePath(QStringLiteral("shown")), "x");
    writeText(dir.filePath(QStringLiteral("secret")), "x");
    writeText(dir.filePath(QStringLiteral(".dot")), "x");
    writeText(dir.filePath(QStringLiteral(".hidden")), "other\nsecret\n");
    EXPECT_TRUE(isVisibleFileAtPath(dir.filePath(QStringLiteral("shown"))));
    EXPECT_FALSE(isVisibleFileAtPath(dir.filePath(QStringLiteral("secret"))));
    EXPECT_FALSE(isVisibleFileAtPath(dir.filePath(QStringLiteral(".dot"))));
    EXPECT_FALSE(isVisibleFileAtPath(QStringLiteral("/etc")));
    EXPECT_TRUE(FileIsInvisible(dir.filePath(QStringLiteral(".dot"))));
    EXPECT_FALSE(FileIsInvisible(dir.filePath(QStringLiteral("shown"))));

    const QString target = dir.filePath(QStringLiteral("shown"));
    ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("link1"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("link1")), dir.filePath(QStringLiteral("link2"))));
    EXPECT_EQ(ResolveAliasToPath(dir.filePath(QStringLiteral("link2"))), QFileInfo(target).canonicalFilePath());
    EXPECT_EQ(ResolveAliasToPath(target), target);
}

// When the desktop has no program for a file or an address, the user is told which one
// (here no desktop is there at all: the headless platform opens nothing).
TEST(MovieFunctions, DesktopThatCannotOpenIsReported) {
    QStringList told;
    ZTDesktopOpenFailedHandler() = [&](const QString& target) { told << target; };
    EXPECT_FALSE(ZTOpenWithDesktop(QUrl::fromLocalFile(QStringLiteral("/tmp/Marquetide Help.pdf"))));
    EXPECT_FALSE(ZTOpenWithDesktop(QUrl(QStringLiteral("mailto:support@marquetide.org"))));
    ZTDesktopOpenFailedHandler() = nullptr;
    EXPECT_EQ(told, (QStringList{QStringLiteral("/tmp/Marquetide Help.pdf"), QStringLiteral("mailto:support@marquetide.org")}));
}

namespace {
QString writeScript(const QTemporaryDir& dir, const QString& name, const QByteArray& body) {
    const QString path = dir.filePath(name);
    writeText(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Lets the event loop run until `owner` has no opener left (each deletes itself at its end).
bool openersEnded(QObject& owner) {
    QElapsedTimer clock;
    clock.start();
    while (!owner.children().isEmpty() && clock.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return owner.children().isEmpty();
}
}  // namespace

// The desktop's opener started but found no program (xdg-open ends with 3 then), failed,
// or is missing: the user is told which file. An opener that succeeds tells nothing.
TEST(MovieFunctions, DesktopOpenerThatFailsIsReported) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString opener;
        bool told;
    };
    const Case cases[] = {
        {"no program for it", writeScript(dir, QStringLiteral("none"), "exit 3\n"), true},
        {"the program failed", writeScript(dir, QStringLiteral("failed"), "exit 4\n"), true},
        {"no opener at all", dir.filePath(QStringLiteral("missing-opener")), true},
        {"opened", writeScript(dir, QStringLiteral("fine"), "test -f \"$1\"\n"), false},
    };
    const QString movie = dir.filePath(QStringLiteral("Finished \"movie\".mov"));
    writeText(movie, "a movie\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList told;
        ZTDesktopOpenFailedHandler() = [&](const QString& target) { told << target; };
        QObject owner;
        ZTRunDesktopOpener(c.opener, movie, movie, &owner);
        EXPECT_TRUE(openersEnded(owner));
        ZTDesktopOpenFailedHandler() = nullptr;
        EXPECT_EQ(told, c.told ? QStringList{movie} : QStringList());
    }
}

// A desktop without an opening service runs the player in the opener's foreground: the
// program quitting (its openers go) leaves the player running.
TEST(MovieFunctions, QuittingLeavesThePlayerAnOpenerStarted) {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("player.pid"));
    const QString opener = writeScript(dir, QStringLiteral("foreground"), "echo $$ > \"$1\"\nexec sleep 60\n");
    auto owner = std::make_unique<QObject>();
    ZTRunDesktopOpener(opener, pidFile, pidFile, owner.get());
    QElapsedTimer clock;
    clock.start();
    auto playerPid = [&] {
        QFile f(pidFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
    };
    while (playerPid() == 0 && clock.elapsed() < 30000) QThread::msleep(20);
    const pid_t player = pid_t(playerPid());
    ASSERT_GT(player, 0);
    owner.reset();  // the program quits
    EXPECT_EQ(::kill(player, 0), 0) << "the player ended with the program";
    ::kill(player, SIGTERM);
}
