// A file of the program's that the user has made a link to a file kept elsewhere (a
// synced folder) is written through the link: after a write the link is still a link,
// the file it leads to holds the new contents, and nothing else is left in either
// folder. A link that leads nowhere (its drive not mounted) is not written: the write
// fails, says so, and nothing is created anywhere.
#include "tests/library/LibraryFixture.h"

#include "library/MetadataLists.h"
#include "subtitles/SubtitleStore.h"

#include <functional>
#include <unistd.h>

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeRaw(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The names in `folder` that were not among `before`.
QStringList madeSince(const QString& folder, const QStringList& before) {
    QStringList made = entries(folder);
    for (const QString& name : before) made.removeAll(name);
    return made;
}

// What the link at `path` says, as written.
QString linkText(const QString& path) {
    char buf[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf, sizeof buf);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buf, n));
}

}  // namespace

class WriteThroughLinkTest : public LibraryTest {
protected:
    // One of the program's files, written through its real owner.
    struct Writer {
        const char* what;
        QString path;                                     // where the program keeps it
        QByteArray first;                                 // what the user's file holds
        std::function<bool(QString* error)> write;        // a change the program writes
        std::function<bool(const Value& written)> holds;  // whether a file holds that change
    };

    std::vector<Writer> writers() {
        const QString project = dataPath() + QStringLiteral("/P/M1.mqprj");
        QDir().mkpath(project);
        return {
            {"the library", plistPath(), Plist::toXml(library({node("P", 0, "Films")})),
             [this](QString* error) {
                 BrowserDataSource& ds = open();
                 ds.outlineViewSetObjectValue("Renamed", live("P"));
                 const bool saved = ds.saveLibrary();
                 if (!alerts.empty()) *error = alerts.back().message;
                 return saved;
             },
             [](const Value& v) { return v["Library"].at(0)["Name"].toString() == "Renamed"; }},
            {"the settings", UserDefaults::standard().filePath(),
             Plist::toXml(Value::dict({{"Archive Path", "~/Documents/Test.mqlib"}, {"Old", 1}})),
             [](QString* error) {
                 UserDefaults& d = UserDefaults::standard();
                 d.reload();
                 d.setString(QStringLiteral("Written"), QStringLiteral("yes"));
                 const bool saved = d.synchronize();
                 *error = d.lastError();
                 return saved;
             },
             [](const Value& v) { return v["Written"].toString() == "yes"; }},
            {"the metadata lists", ZTCurrentMetadataPath(),
             Plist::toXml(Value::dict({{"studio", Value::array({"A"})}, {"genre", Value::array({"Drama"})},
                                       {"videoKind", Value::array({"Movie"})}})),
             [path = ZTCurrentMetadataPath()](QString* error) {
                 MetadataLists lists(path);
                 return lists.append(MetadataLists::List::Genre, QStringLiteral("Silent Film"), error);
             },
             [](const Value& v) {
                 const QStringList genres = v["genre"].toStringList();
                 return !genres.isEmpty() && genres.last() == "Silent Film";
             }},
            {"a subtitle store", SubtitleStore::storePath(project, QStringLiteral("en")),
             Plist::toXml(Value::dict({{"0", Value::dict({{"content", "old"}})}})),
             [project](QString* error) {
                 const QString path = SubtitleStore::storePath(project, QStringLiteral("en"));
                 return SubtitleStore::writeFile(path, Value::dict({{"0", Value::dict({{"content", "new"}})}}), error);
             },
             [](const Value& v) { return v["0"]["content"].toString() == "new"; }},
        };
    }

    // After a row: no library open, no alerts, the settings the fixture made.
    void nextRow(const QString& link) {
        source.reset();
        alerts.clear();
        QFile::remove(link);
        UserDefaults::standard().setString(QStringLiteral("Archive Path"), QStringLiteral("~/Documents/Test.mqlib"));
    }
};

// Each file as a link to the user's file in another folder, absolute or relative, or
// through a second link: after the write the link is still the same link, the user's
// file holds the change (and what it held before), and no other file is left behind.
TEST_F(WriteThroughLinkTest, EveryFileIsWrittenThroughItsLink) {
    const QString synced = home.file(QStringLiteral("Synced"));
    ASSERT_TRUE(QDir().mkpath(synced));
    enum class Kind { Absolute, Relative, Chain };
    for (const Kind kind : {Kind::Absolute, Kind::Relative, Kind::Chain}) {
        for (const Writer& w : writers()) {
            SCOPED_TRACE(w.what);
            SCOPED_TRACE(int(kind));
            const QString name = QFileInfo(w.path).fileName();
            const QString target = synced + QLatin1Char('/') + name;
            writeRaw(target, w.first);
            QDir().mkpath(QFileInfo(w.path).absolutePath());
            QFile::remove(w.path);
            QString leadsTo = target;
            if (kind == Kind::Relative) leadsTo = QFileInfo(w.path).dir().relativeFilePath(target);
            if (kind == Kind::Chain) {
                leadsTo = synced + QStringLiteral("/.link-") + name;
                ASSERT_TRUE(QFile::link(target, leadsTo));
            }
            ASSERT_EQ(::symlink(QFile::encodeName(leadsTo).constData(), QFile::encodeName(w.path).constData()), 0);
            const QString folder = QFileInfo(w.path).absolutePath();
            const QStringList hereBefore = entries(folder);
            const QStringList thereBefore = entries(synced);

            QString error;
            ASSERT_TRUE(w.write(&error)) << error.toStdString();

            EXPECT_TRUE(QFileInfo(w.path).isSymLink()) << "the link stays a link";
            EXPECT_EQ(linkText(w.path), leadsTo);
            EXPECT_TRUE(QFileInfo(target).isFile() && !QFileInfo(target).isSymLink());
            const Plist::ReadResult written = Plist::readFile(target);
            ASSERT_TRUE(written.ok()) << written.error.toStdString();
            EXPECT_TRUE(w.holds(written.value)) << bytesOf(target).toStdString();
            EXPECT_EQ(entries(folder), hereBefore) << "nothing left beside the link";
            EXPECT_EQ(entries(synced), thereBefore) << "nothing left beside the user's file";
            EXPECT_TRUE(alerts.empty());
            nextRow(w.path);
            if (kind == Kind::Chain) QFile::remove(synced + QStringLiteral("/.link-") + name);
        }
    }
}

// A link to a file that is not there (its drive not mounted, the file moved away):
// the write fails with a reason that names the link, and nothing is created, neither
// in the link's place nor where it leads.
TEST_F(WriteThroughLinkTest, ALinkLeadingNowhereIsNotWritten) {
    const QString synced = home.file(QStringLiteral("Synced"));
    const QString unmounted = home.file(QStringLiteral("Unmounted"));
    ASSERT_TRUE(QDir().mkpath(synced));
    for (const QString& away : {synced, unmounted}) {
        for (const Writer& w : writers()) {
            SCOPED_TRACE(w.what);
            SCOPED_TRACE(away.toStdString());
            const QString target = away + QLatin1Char('/') + QFileInfo(w.path).fileName();
            QDir().mkpath(QFileInfo(w.path).absolutePath());
            QFile::remove(w.path);
            ASSERT_TRUE(QFile::link(target, w.path));
            const QString folder = QFileInfo(w.path).absolutePath();
            const QStringList hereBefore = entries(folder);

            QString error;
            EXPECT_FALSE(w.write(&error));
            EXPECT_TRUE(error.contains(w.path)) << error.toStdString();
            EXPECT_TRUE(error.contains(target)) << error.toStdString();

            EXPECT_TRUE(QFileInfo(w.path).isSymLink());
            EXPECT_FALSE(QFileInfo::exists(w.path)) << "the link still leads nowhere";
            EXPECT_EQ(entries(folder), hereBefore);
            EXPECT_TRUE(entries(synced).isEmpty());
            EXPECT_FALSE(QFileInfo::exists(unmounted));
            nextRow(w.path);
        }
    }
}

// A damaged file behind a link is kept as it was beside the link, and the link stays:
// the program's next write goes into the user's file, not into a new one in its place.
TEST_F(WriteThroughLinkTest, ADamagedFileBehindALinkIsKeptAndTheLinkStays) {
    const QString synced = home.file(QStringLiteral("Synced"));
    const QByteArray damaged = "<plist><dict><key>cut";
    for (const Writer& w : writers()) {
        if (w.path == plistPath()) continue;  // a damaged library is refused, never written
        SCOPED_TRACE(w.what);
        const QString target = synced + QLatin1Char('/') + QFileInfo(w.path).fileName();
        writeRaw(target, damaged);
        QDir().mkpath(QFileInfo(w.path).absolutePath());
        QFile::remove(w.path);
        ASSERT_TRUE(QFile::link(target, w.path));
        const QStringList before = entries(QFileInfo(w.path).absolutePath());

        const bool store = w.path.endsWith(QStringLiteral(".mqsubtitle"));
        // The subtitle store's readers keep nothing aside; its write goes through all the same.
        if (store) {
            EXPECT_EQ(SubtitleStore::readFile(w.path).status, SubtitleStore::Status::Damaged);
        }
        QString error;
        ASSERT_TRUE(w.write(&error)) << error.toStdString();

        EXPECT_TRUE(QFileInfo(w.path).isSymLink());
        EXPECT_TRUE(w.holds(Plist::readFile(target).value)) << bytesOf(target).toStdString();
        const QStringList made = madeSince(QFileInfo(w.path).absolutePath(), before);
        if (!store) {
            ASSERT_EQ(made.size(), 1) << made.join(", ").toStdString();
            const QString aside = QFileInfo(w.path).absolutePath() + QLatin1Char('/') + made.first();
            EXPECT_FALSE(QFileInfo(aside).isSymLink());
            EXPECT_EQ(bytesOf(aside), damaged) << "the user's bytes are kept beside the link";
            QFile::remove(aside);
        } else {
            EXPECT_TRUE(made.isEmpty());
        }
        EXPECT_EQ(entries(synced), QStringList{QFileInfo(target).fileName()});
        nextRow(w.path);
        QFile::remove(target);
    }
}

// A library that took mending, kept in a synced folder: the copy of the file as it was
// goes into the library folder, beside the link, and the change goes through the link.
TEST_F(WriteThroughLinkTest, AMendedLibraryBehindALinkIsKeptBesideTheLink) {
    const QString target = home.file(QStringLiteral("Synced/Marquetide.plist"));
    QByteArray original = Plist::toXml(library({node("P", 0, "Films"), node("X", 3, "X", "X")}));
    original.replace("<string>Films</string>", "<string>Caf\xE9</string>");
    writeRaw(target, original);
    QFile::remove(plistPath());
    ASSERT_TRUE(QFile::link(target, plistPath()));

    BrowserDataSource& ds = open();
    ASSERT_TRUE(ds.isLibraryUsable());
    ds.outlineViewSetObjectValue("Renamed", live("X"));
    ASSERT_TRUE(ds.saveLibrary());
    EXPECT_TRUE(QFileInfo(plistPath()).isSymLink());
    EXPECT_EQ(QFileInfo(ds.keptCopyPath()).absolutePath(), QFileInfo(libraryFolder()).absoluteFilePath());
    EXPECT_EQ(bytesOf(ds.keptCopyPath()), original);
    EXPECT_EQ(names(Plist::readFile(target).value["Library"]), (QStringList{QStringLiteral("Caf\uFFFD"), "Renamed"}));
    EXPECT_EQ(entries(home.file(QStringLiteral("Synced"))), QStringList{"Marquetide.plist"});
}
