#include "platform/AtomicFile.h"
#include "platform/LeftoverFiles.h"

#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {
void writeRaw(const QString& path, const QByteArray& b) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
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
