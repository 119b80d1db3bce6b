#include "platform/AtomicFile.h"
#include "platform/LeftoverFiles.h"

#include "tests/support/KilledWrite.h"
#include "tests/support/PipeWatchdog.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void writeRaw(const QString& path, const QByteArray& b) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
// A folder of the program's files, and one elsewhere for the files links there lead to.
struct LinkedFolders {
    TempHome home;
    QString here = home.file(QStringLiteral("Settings"));
    QString there = home.file(QStringLiteral("Synced"));
    bool made() const { return QDir().mkpath(here) && QDir().mkpath(there); }
};
}  // namespace

// What a killed save leaves beside the file goes; every other name, folders, links,
// and the temporary file of a save still running stay.
TEST(AtomicFile, StaleTemporariesGoAndNothingElse) {
    TempHome home;
    const QString folder = home.file(QStringLiteral("Lib"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/Marquetide.plist");
    writeRaw(target, "library");
    const QString outside = home.file(QStringLiteral("outside.txt"));
    writeRaw(outside, "keep");

    struct Case {
        const char* name;
        enum Kind { File, Folder, Link, Held } kind;
        bool removed;
    };
    const Case cases[] = {
        {".Marquetide.plist.marquetide-temp-a1B2c3", Case::File, true},
        {".Marquetide.plist.marquetide-temp-ZZZZZZ", Case::File, true},
        {".Marquetide.plist.marquetide-temp-123456", Case::File, true},
        {".Marquetide.plist.bak", Case::File, false},
        {".Marquetide.plist.marquetide-temp-a1B2c3d", Case::File, false},
        {".Marquetide.plist.marquetide-temp-a1-2c3", Case::File, false},
        {".Marquetide.plist.marquetide-temp-a1B2c", Case::File, false},
        {".Marquetide.plist.marquetide-temp-", Case::File, false},
        {".Marquetide.plist.marquetide-tmp-a1B2c3", Case::File, false},
        {"Marquetide.plist.marquetide-temp-a1B2c3", Case::File, false},
        {".Other.plist.marquetide-temp-a1B2c3", Case::File, false},
        {".marquetide-temp-a1B2c3", Case::File, false},
        {".Marquetide.plist", Case::File, false},
        // Names of the old form, as a user may choose them too.
        {".Marquetide.plist.a1B2c3", Case::File, false},
        {".Marquetide.plist.backup", Case::File, false},
        {".Marquetide.plist.marquetide-temp-DIR123", Case::Folder, false},
        {".Marquetide.plist.marquetide-temp-LNK123", Case::Link, false},
        {".Marquetide.plist.marquetide-temp-HLD123", Case::Held, false},
    };
    std::vector<std::unique_ptr<LeftoverFiles::WriteHold>> holds;
    for (const Case& c : cases) {
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(c.name);
        switch (c.kind) {
        case Case::File: writeRaw(path, "partial"); break;
        case Case::Folder: ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside"))); break;
        case Case::Link: ASSERT_TRUE(QFile::link(outside, path)); break;
        case Case::Held:
            holds.push_back(std::make_unique<LeftoverFiles::WriteHold>(path));
            ASSERT_TRUE(holds.back()->isHeld());
            break;
        }
    }

    EXPECT_EQ(AtomicFile::removeStaleTemporaries(target), 3);
    const QStringList left = entries(folder);
    for (const Case& c : cases) EXPECT_EQ(left.contains(QString::fromLatin1(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(left.contains(QStringLiteral("Marquetide.plist")));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/.Marquetide.plist.marquetide-temp-DIR123/inside")));

    // Once its writer is gone, the held file is a leftover too.
    holds.clear();
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(target), 1);
    EXPECT_FALSE(entries(folder).contains(QStringLiteral(".Marquetide.plist.marquetide-temp-HLD123")));
}

// A save in progress holds its temporary file: a sweep in the middle of it leaves the
// file alone and the save completes.
TEST(AtomicFile, RunningSaveKeepsItsTemporaryFile) {
    TempHome home;
    const QString target = home.file(QStringLiteral("Marquetide.plist"));
    writeRaw(target, "old");
    std::promise<void> started;
    std::promise<void> go;
    std::shared_future<void> goSignal = go.get_future().share();
    bool ok = false;
    std::thread writer([&] {
        ok = AtomicFile::write(target, [&](const AtomicFile::Sink& sink) {
            if (!sink("new ", 4)) return false;
            started.set_value();
            goSignal.wait();
            return sink("contents", 8);
        });
    });
    started.get_future().wait();
    QStringList temporaries = entries(home.path()).filter(QStringLiteral(".Marquetide.plist."));
    EXPECT_EQ(temporaries.size(), 1);
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(target), 0);
    EXPECT_EQ(entries(home.path()).filter(QStringLiteral(".Marquetide.plist.")), temporaries);
    go.set_value();
    writer.join();
    EXPECT_TRUE(ok);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("new contents"));
    EXPECT_TRUE(entries(home.path()).filter(QStringLiteral(".Marquetide.plist.")).isEmpty());
}

// A sweep running beside saves (the start-up sweep runs while the program already
// writes its settings) never takes a save's temporary file: every save completes.
TEST(AtomicFile, SavesBesideARunningSweepAllComplete) {
    TempHome home;
    const QString target = home.file(QStringLiteral("defaults.plist"));
    std::atomic<bool> saving{true};
    std::thread sweeper([&] {
        while (saving.load()) {
            AtomicFile::removeStaleTemporariesIn(home.path());
            LeftoverFiles::removeUnheld(home.path(), LeftoverFiles::isPartialMovieName);
        }
    });
    int failed = 0;
    QString firstError;
    for (int i = 0; i < 3000; ++i) {
        QString error;
        if (!AtomicFile::write(target, QByteArray::number(i), &error) && failed++ == 0) firstError = error;
    }
    // The conversion program holds its partial movie by name in the same way.
    const QString partial = home.file(QStringLiteral(".Movie.mov.part"));
    int lost = 0;
    for (int i = 0; i < 3000; ++i) {
        const LeftoverFiles::WriteHold hold(partial);
        if (!hold.isHeld() || !QFileInfo::exists(partial)) ++lost;
        QFile::remove(partial);
    }
    saving = false;
    sweeper.join();
    EXPECT_EQ(failed, 0) << qPrintable(firstError);
    EXPECT_EQ(lost, 0);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("2999"));
}

// A write to a link goes through it, however the link is made, and keeps the file's
// permissions; a link that leads nowhere, round in a circle or to a folder is not
// written, and nothing is created for it anywhere.
TEST(AtomicFile, WritesGoThroughLinksAndNeverReplaceThem) {
    TempHome home;
    const QString here = home.file(QStringLiteral("Library"));
    const QString there = home.file(QStringLiteral("Synced"));
    ASSERT_TRUE(QDir().mkpath(here));
    ASSERT_TRUE(QDir().mkpath(there + QStringLiteral("/Folder")));
    const QString file = there + QStringLiteral("/Marquetide.plist");
    writeRaw(file, "old");
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(QFile::link(file, there + QStringLiteral("/second")));
    ASSERT_EQ(::symlink("circle", QFile::encodeName(there + QStringLiteral("/circle")).constData()), 0);

    struct Case {
        const char* what;
        QByteArray leadsTo;  // what the link says
        bool written;
    };
    const Case cases[] = {
        {"a link to the file", QFile::encodeName(file), true},
        {"a relative link", "../Synced/Marquetide.plist", true},
        {"a link to a link", "../Synced/second", true},
        {"a link to nothing", "../Synced/Missing.plist", false},
        {"a link into a folder not mounted", "/nonexistent-drive/Marquetide.plist", false},
        {"a link round in a circle", "../Synced/circle", false},
        {"a link to a folder", "../Synced/Folder", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString link = here + QStringLiteral("/Marquetide.plist");
        QFile::remove(link);
        ASSERT_EQ(::symlink(c.leadsTo.constData(), QFile::encodeName(link).constData()), 0);
        const QStringList hereBefore = entries(here), thereBefore = entries(there);
        const QByteArray contents = "written " + QByteArray::number(++n);
        QString error;
        EXPECT_EQ(AtomicFile::write(link, contents, &error), c.written) << error.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        char said[4096];
        const ssize_t length = ::readlink(QFile::encodeName(link).constData(), said, sizeof said);
        EXPECT_EQ(QByteArray(said, length < 0 ? 0 : int(length)), c.leadsTo) << "the link is as it was";
        EXPECT_EQ(entries(here), hereBefore);
        EXPECT_EQ(entries(there), thereBefore);
        EXPECT_TRUE(entries(there + QStringLiteral("/Folder")).isEmpty());
        if (c.written) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), contents);
            struct stat st;
            ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0600u) << "the file's permissions stay";
        } else {
            EXPECT_TRUE(error.contains(link)) << error.toStdString();
            EXPECT_TRUE(AtomicFile::writeTarget(link).isEmpty() || QFileInfo(AtomicFile::writeTarget(link)).isDir());
        }
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/nonexistent-drive")));
}

// A write through a link that was killed left its temporary file beside the file the
// link leads to: the library's own sweep and the sweep of its folder both find it
// there, and take nothing else of that folder (it is the user's).
TEST(AtomicFile, AKilledWriteThroughALinkIsSweptBesideTheFile) {
    TempHome home;
    const QString here = home.file(QStringLiteral("Library"));
    const QString there = home.file(QStringLiteral("Synced"));
    ASSERT_TRUE(QDir().mkpath(here));
    ASSERT_TRUE(QDir().mkpath(there));
    const QString file = there + QStringLiteral("/Shared.plist");
    writeRaw(file, "the user's file");
    const QString link = here + QStringLiteral("/Marquetide.plist");
    ASSERT_TRUE(QFile::link(file, link));
    const QStringList theirs = {".Shared.plist.backup", ".Other.plist.marquetide-temp-a1B2c3",
                                ".Marquetide.plist.marquetide-temp-a1B2c3", "Shared.plist.marquetide-temp-a1B2c3"};
    for (const QString& name : theirs) writeRaw(there + QLatin1Char('/') + name, "theirs");
    const QStringList before = entries(there);

    // What each sweep leaves: the files of the user's folder as they were.
    const std::function<int()> sweeps[] = {[&] { return AtomicFile::removeStaleTemporaries(link); },
                                           [&] { return AtomicFile::removeStaleTemporariesIn(here); }};
    for (const auto& sweep : sweeps) {
        const QString leftover = leftoverOfKilledWrite(link);
        ASSERT_FALSE(leftover.isEmpty());
        EXPECT_EQ(QFileInfo(leftover).absolutePath(), there);
        EXPECT_TRUE(QFileInfo(leftover).fileName().startsWith(QStringLiteral(".Shared.plist.marquetide-temp-")));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(sweep(), 1);
        EXPECT_EQ(entries(there), before);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    // A link that leads nowhere is passed over.
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(link), 0);
    EXPECT_EQ(AtomicFile::removeStaleTemporariesIn(here), 0);
    EXPECT_EQ(entries(there).size(), before.size() - 1);
}

// A file that could not be read goes aside with its bytes: a plain file by renaming,
// never over a file already there; a link stays, and the file it leads to is copied.
TEST(AtomicFile, SetAsideKeepsTheBytesAndLeavesALinkInPlace) {
    const LinkedFolders folders;
    ASSERT_TRUE(folders.made());
    const QString &here = folders.here, &there = folders.there;
    const QString path = here + QStringLiteral("/defaults.plist");
    const QString aside = path + QStringLiteral(".damaged");

    writeRaw(path, "plain damaged");
    EXPECT_TRUE(AtomicFile::setAside(path, aside));
    EXPECT_FALSE(QFileInfo::exists(path));
    QFile plain(aside);
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_EQ(plain.readAll(), QByteArray("plain damaged"));

    writeRaw(path, "second");
    QString error;
    EXPECT_FALSE(AtomicFile::setAside(path, aside, &error)) << "an earlier copy stays";
    EXPECT_TRUE(error.contains(aside));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::remove(aside));

    const QString file = there + QStringLiteral("/defaults.plist");
    writeRaw(file, "linked damaged");
    ASSERT_TRUE(QFile::link(file, path));
    EXPECT_TRUE(AtomicFile::setAside(path, aside));
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_FALSE(QFileInfo(aside).isSymLink());
    QFile copy(aside);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("linked damaged"));
    EXPECT_EQ(entries(there), QStringList{"defaults.plist"});
}

// A copy of what could not be read is kept from a regular file only, reached directly
// or through a link, whole however many pieces it takes, and replaces an earlier copy;
// what holds no bytes of the user's is never opened (a pipe would hold the copy for
// ever) and leaves an earlier copy as it is. The file itself always stays.
TEST(AtomicFile, KeepCopyCopiesRegularFilesOnlyAndNeverWaits) {
    const LinkedFolders folders;
    ASSERT_TRUE(folders.made());
    const QString &here = folders.here, &there = folders.there;
    const QString path = here + QStringLiteral("/Metadata.plist");
    const QString copy = path + QStringLiteral(".damaged");
    const QString elsewhere = there + QStringLiteral("/Metadata.plist");
    QByteArray large(qsizetype(3) << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i) large[i] = char(i * 7 + i / 4099);
    enum class Kind { File, LinkToFile, Pipe, LinkToPipe, Folder, Missing };
    const struct Case {
        const char* what;
        Kind kind;
        QByteArray bytes;
    } cases[] = {
        {"a damaged file", Kind::File, "<plist>not closed"},
        {"a file larger than one piece", Kind::File, large},
        {"an empty file", Kind::File, QByteArray()},
        {"a link to a damaged file", Kind::LinkToFile, "<plist>linked"},
        {"a pipe", Kind::Pipe, {}},
        {"a link to a pipe", Kind::LinkToPipe, {}},
        {"a folder", Kind::Folder, {}},
        {"nothing", Kind::Missing, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        QDir(path).removeRecursively();
        QFile::remove(elsewhere);
        writeRaw(copy, "an earlier copy");
        QString pipe;
        switch (c.kind) {
        case Kind::File: writeRaw(path, c.bytes); break;
        case Kind::LinkToFile:
            writeRaw(elsewhere, c.bytes);
            ASSERT_TRUE(QFile::link(elsewhere, path));
            break;
        case Kind::Pipe: pipe = path; break;
        case Kind::LinkToPipe:
            pipe = elsewhere;
            ASSERT_TRUE(QFile::link(elsewhere, path));
            break;
        case Kind::Folder: ASSERT_TRUE(QDir().mkpath(path)); break;
        case Kind::Missing: break;
        }
        if (!pipe.isEmpty()) {
            ASSERT_TRUE(PipeWatchdog::makePipe(pipe));
        }
        bool kept = false;
        QString error;
        EXPECT_TRUE(PipeWatchdog::endsWithoutAWriter({path}, [&] { kept = AtomicFile::keepCopy(path, copy, &error); }))
            << "the copy waited for a writer";
        QFile result(copy);
        ASSERT_TRUE(result.open(QIODevice::ReadOnly));
        EXPECT_FALSE(QFileInfo(copy).isSymLink());
        if (c.kind == Kind::File || c.kind == Kind::LinkToFile) {
            EXPECT_TRUE(kept) << error.toStdString();
            EXPECT_TRUE(result.readAll() == c.bytes);
            QFile original(path);
            ASSERT_TRUE(original.open(QIODevice::ReadOnly));
            EXPECT_TRUE(original.readAll() == c.bytes);
        } else {
            EXPECT_FALSE(kept);
            EXPECT_TRUE(error.contains(path)) << error.toStdString();
            EXPECT_EQ(result.readAll(), QByteArray("an earlier copy"));
        }
        if (c.kind == Kind::LinkToFile || c.kind == Kind::LinkToPipe) {
            EXPECT_EQ(QFileInfo(path).symLinkTarget(), elsewhere);
        }
        if (!pipe.isEmpty()) {
            EXPECT_TRUE(PipeWatchdog::isPipe(pipe));
        }
        if (c.kind == Kind::Folder) {
            EXPECT_TRUE(QFileInfo(path).isDir());
        }
        EXPECT_EQ(entries(here).filter(QStringLiteral("marquetide-temp")), QStringList());
    }
}
