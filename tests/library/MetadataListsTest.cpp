/*
 * Tests the store of studio, genre and video-kind lists kept in a plist. It covers the defaults
 * used when the file is missing, the name checks, unique untitled names, writing to disk before
 * notifications are posted, failed writes that leave memory unchanged, and damaged or unreadable
 * files that are kept aside under a .damaged name. Fixture tests point the store at Metadata.plist
 * in a fresh temporary home. Posted records the names and objects of the notifications it receives
 * while it lives.
 */
#include "library/MetadataLists.h"

#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "tests/support/PipeWatchdog.h"
#include "tests/support/TempHome.h"
#include "utilities/ZTDefaultLists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Registers with the default center using an empty name. The destructor removes the observer, so
// the lambda capturing this is not called after the object is gone.
struct Posted {
    QStringList names;
    QList<Value> objects;
    Posted() {
        NotificationCenter::defaultCenter().addObserver(this, QString(), [this](const Notification& n) {
            names << n.name;
            objects << n.object;
        });
    }
    ~Posted() { NotificationCenter::defaultCenter().removeObserver(this); }
};

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class MetadataListsTest : public ::testing::Test {
protected:
    TempHome home;
    // Declared after home because members are initialized in declaration order; the other order
    // would call file on an unconstructed TempHome.
    QString path = home.file("Metadata.plist");
    void writeRaw(const QByteArray& b) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
};

// The base name is tried first, then (1), (2) and so on, and the first one absent from the list
// wins. For example, {Drama, Untitled (1)} yields the bare base because it is free, and the
// reversed pair in the last case gives the same answer as the third case.
TEST(MetadataListsUnique, FirstFreeNumberedFormUpToTheListSize) {
    struct Case { QStringList list; QString expected; } cases[] = {
        {{}, "Untitled"},
        {{"Untitled"}, "Untitled (1)"},
        {{"Untitled", "Untitled (1)"}, "Untitled (2)"},
        {{"Drama", "Untitled (1)"}, "Untitled"},
        {{"Untitled", "Comedy", "Untitled (1)"}, "Untitled (2)"},
        {{"Untitled (1)", "Untitled"}, "Untitled (2)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MetadataLists::generateUniqueItemInArray(c.list, "Untitled"), c.expected) << c.list.join('|').toStdString();
}

// Names are checked against Drama and Sci-Fi. Blank names count as Empty, only dashes as NoValue,
// and a comma or any line break (including U+2028 and U+0085) as Comma. A match that ignores case
// and surrounding spaces is a Duplicate.
TEST(MetadataListsCheck, RefusesWhatWouldBreakTheStores) {
    const QStringList list{"Drama", "Sci-Fi"};
    struct Case { QString name; MetadataLists::NameCheck expected; } cases[] = {
        {"Western", MetadataLists::NameCheck::Ok},
        {"", MetadataLists::NameCheck::Empty},
        {"   ", MetadataLists::NameCheck::Empty},
        {"-------", MetadataLists::NameCheck::NoValue},
        {"Kids,Family", MetadataLists::NameCheck::Comma},
        {"Two\nLines", MetadataLists::NameCheck::Comma},
        {QStringLiteral("Two\u2028Lines"), MetadataLists::NameCheck::Comma},
        {QStringLiteral("Two\u0085Lines"), MetadataLists::NameCheck::Comma},
        {"drama", MetadataLists::NameCheck::Duplicate},
        {" SCI-FI ", MetadataLists::NameCheck::Duplicate},
    };
    for (const auto& c : cases) EXPECT_EQ(MetadataLists::checkName(list, c.name), c.expected) << c.name.toStdString();
}

// The defaults are served without creating the file. The first append writes the whole file,
// including the video-kind list that was never touched.
TEST_F(MetadataListsTest, MissingFileGivesTheDefaultsAndIsWrittenOnTheFirstChange) {
    MetadataLists m(path);
    EXPECT_EQ(m.studios(), ZTDefaultStudioList());
    EXPECT_EQ(m.genres(), ZTDefaultGenreList());
    EXPECT_EQ(m.videoKinds(), ZTDefaultVideoKindList());
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_TRUE(m.append(MetadataLists::List::Genre, "Western"));
    const Value v = Plist::readFile(path).value;
    EXPECT_EQ(v.value("genre").toStringList().last(), "Western");
    EXPECT_EQ(v.value("videoKind").toStringList(), ZTDefaultVideoKindList());
}

// The observer reads the file from inside the studio notification, which shows the write had
// finished before the post. The posted object is the old and new name, B then C, with the new name
// trimmed from " C ".
TEST_F(MetadataListsTest, RenameWritesFirstThenAnnouncesOldAndNew) {
    ASSERT_TRUE(Plist::writeFile(path, Value::dict({{"studio", Value(QStringList{"A", "B"})},
                                                    {"genre", Value(QStringList{"G"})},
                                                    {"videoKind", Value(QStringList{"K"})}})));
    MetadataLists m(path);
    Posted posted;
    QStringList seenOnDisk;
    NotificationCenter::defaultCenter().addObserver(&seenOnDisk, "ZTChangedStudio", [&](const Notification&) {
        seenOnDisk = Plist::readFile(path).value.value("studio").toStringList();
    });
    ASSERT_TRUE(m.rename(MetadataLists::List::Studio, 1, " C "));
    NotificationCenter::defaultCenter().removeObserver(&seenOnDisk);
    EXPECT_EQ(seenOnDisk, (QStringList{"A", "C"}));
    EXPECT_EQ(posted.names, (QStringList{"ZTChangedStudio", "ZTUpdateMetadata"}));
    EXPECT_EQ(posted.objects.first().toStringList(), (QStringList{"B", "C"}));
    EXPECT_EQ(Plist::readFile(path).value.value("videoKind").toStringList(), QStringList{"K"});
}

// The parent folder does not exist, so the write fails. The rename must fill in an error text,
// keep the genres at their defaults, and post nothing.
TEST_F(MetadataListsTest, FailedWriteChangesNothingAndPostsNothing) {
    MetadataLists m(home.file("no/such/folder/Metadata.plist"));
    Posted posted;
    QString error;
    EXPECT_FALSE(m.rename(MetadataLists::List::Genre, 0, "Renamed", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(m.genres(), ZTDefaultGenreList());
    EXPECT_TRUE(posted.names.isEmpty());
}

// Three bad inputs are tried: truncated XML, a genre dictionary instead of a list, and a studio
// list holding a number. For each, the load reports a problem and copies the bytes to .damaged. A
// later append leaves that copy untouched and yields no empty studio names.
TEST_F(MetadataListsTest, DamagedOrWronglyTypedFilesAreKeptAside) {
    const QByteArray badXml = "<?xml version=\"1.0\"?><plist><dict><key>genre</key><array><string>X";
    const QByteArray dictGenre = Plist::toXml(Value::dict({{"studio", Value(QStringList{"S"})},
                                                            {"genre", Value::dict({{"a", Value(1)}})}}));
    const QByteArray mixed = Plist::toXml(Value::dict({{"studio", Value::array({Value("S"), Value(3)})},
                                                       {"genre", Value(QStringList{"G"})},
                                                       {"videoKind", Value(QStringList{"K"})}}));
    for (const QByteArray& bytes : {badXml, dictGenre, mixed}) {
        writeRaw(bytes);
        MetadataLists m(path);
        EXPECT_FALSE(m.loadProblem().isEmpty());
        EXPECT_EQ(bytesOf(path + ".damaged"), bytes);
        EXPECT_EQ(bytesOf(path), bytes);  // nothing is written until the user changes a list
        ASSERT_TRUE(m.append(MetadataLists::List::Studio, "New"));
        EXPECT_EQ(bytesOf(path + ".damaged"), bytes);
        for (const QString& s : m.studios()) EXPECT_FALSE(s.isEmpty());
        // Removed so that the next case is checked against its own copy, not the one left by this
        // case.
        QFile::remove(path + ".damaged");
    }
}

// What stands at the file's place and cannot be read is kept as it is, and the lists
// start from their defaults without waiting: a pipe holds nothing to keep and is never
// opened (the start would wait on it for ever); a link to a damaged file stays a link,
// and the file it leads to is what is copied.
TEST_F(MetadataListsTest, WhatCannotBeReadIsKeptWithoutWaiting) {
    // Cut off right after a key, so it cannot be read as a plist.
    const QByteArray damaged = "<?xml version=\"1.0\"?><plist><dict><key>genre</key>";
    const QString elsewhere = home.file("Synced/Metadata.plist");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(elsewhere).path()));
    enum class Kind { Pipe, LinkToDamagedFile };
    const struct Case {
        const char* what;
        Kind kind;
    } cases[] = {{"a pipe", Kind::Pipe}, {"a link to a damaged file", Kind::LinkToDamagedFile}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        QFile::remove(path + ".damaged");
        if (c.kind == Kind::Pipe) {
            ASSERT_TRUE(PipeWatchdog::makePipe(path));
        }
        if (c.kind == Kind::LinkToDamagedFile) {
            QFile file(elsewhere);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damaged);
            file.close();
            ASSERT_TRUE(QFile::link(elsewhere, path));
        }
        MetadataLists m(path);
        QStringList genres;
        // Reading the genres runs inside the watchdog, and the check fails if that call waited for
        // something to write to the path.
        EXPECT_TRUE(PipeWatchdog::endsWithoutAWriter({path}, [&] { genres = m.genres(); }))
            << "the load waited for a writer";
        EXPECT_EQ(genres, ZTDefaultGenreList());
        EXPECT_EQ(m.studios(), ZTDefaultStudioList());
        EXPECT_FALSE(m.loadProblem().isEmpty());
        if (c.kind == Kind::Pipe) {
            EXPECT_TRUE(PipeWatchdog::isPipe(path));
            EXPECT_FALSE(QFileInfo::exists(path + ".damaged")) << "a pipe holds nothing to keep";
        }
        if (c.kind == Kind::LinkToDamagedFile) {
            // The link itself stays in place and its target keeps its bytes, while the .damaged
            // copy is a plain file holding the target's contents.
            EXPECT_EQ(QFileInfo(path).symLinkTarget(), elsewhere);
            EXPECT_EQ(bytesOf(elsewhere), damaged);
            EXPECT_FALSE(QFileInfo(path + ".damaged").isSymLink());
            EXPECT_EQ(bytesOf(path + ".damaged"), damaged);
        }
    }
}

// A looked-up genre is added only once, even when asked again in another case, and a later studio
// rename rewrites the file without losing it. The removal passes the last index, 0 twice, and an
// out-of-range 99; the final size shows that exactly two entries went, Film-Noir and the first
// default.
TEST_F(MetadataListsTest, AGenreFromALookupSurvivesTheOtherListsEdits) {
    MetadataLists m(path);
    ASSERT_TRUE(m.appendGenreIfMissing("Film-Noir"));
    ASSERT_TRUE(m.appendGenreIfMissing("film-noir"));  // present, ignoring case
    ASSERT_TRUE(m.rename(MetadataLists::List::Studio, 0, "Other"));
    EXPECT_EQ(m.genres().count("Film-Noir"), 1);
    EXPECT_EQ(Plist::readFile(path).value.value("genre").toStringList().count("Film-Noir"), 1);
    ASSERT_TRUE(m.remove(MetadataLists::List::Genre, {int(m.genres().size()) - 1, 0, 0, 99}));
    EXPECT_FALSE(m.genres().contains("Film-Noir"));
    EXPECT_EQ(m.genres().size(), ZTDefaultGenreList().size() - 1);
}

}  // namespace
