// A library file replaced by something damaged, crafted or not a file at all: start-up
// ends promptly with the alert, the library is unusable, and the file stays byte for
// byte as it was (nothing is ever saved over it).
#include "tests/library/LibraryFixture.h"

#include <QElapsedTimer>

#include <sys/stat.h>

namespace {
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray deepXml(const char* open, const char* close, int depth) {
    QByteArray x("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict><key>Library</key>");
    for (int i = 0; i < depth; ++i) x += open;
    for (int i = 0; i < depth; ++i) x += close;
    return x + "</dict></plist>\n";
}
}  // namespace

TEST_F(LibraryTest, HostileLibraryFilesAreReportedPromptlyAndKept) {
    enum class Kind { Bytes, Pipe, DevZero };
    struct Case {
        const char* what;
        Kind kind;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"a pipe", Kind::Pipe, {}},
        {"a link to /dev/zero", Kind::DevZero, {}},
        {"arrays 100,000 deep", Kind::Bytes, deepXml("<array>", "</array>", 100000)},
        {"dictionaries 100,000 deep", Kind::Bytes, deepXml("<dict><key>k</key>", "</dict>", 100000)},
        {"keyword list of the wrong type", Kind::Bytes, Plist::toXml(Value::dict({{"Library", Value::array()}, {"KeywordsList", "words"}}))},
        {"node list that is a dictionary", Kind::Bytes, Plist::toXml(Value::dict({{"Library", Value::dict()}}))},
        {"movie list that is a number", Kind::Bytes, Plist::toXml(Value::dict({{"MasterList", 7}}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(plistPath());
        if (c.kind == Kind::Pipe) ASSERT_EQ(::mkfifo(QFile::encodeName(plistPath()).constData(), 0600), 0);
        if (c.kind == Kind::DevZero) ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), plistPath()));
        if (c.kind == Kind::Bytes) {
            QFile f(plistPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        alerts.clear();
        QElapsedTimer timer;
        timer.start();
        BrowserDataSource& ds = open();
        EXPECT_LT(timer.elapsed(), 5000);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_TRUE(alerts[0].message.contains(plistPath()));
        EXPECT_FALSE(ds.isLibraryUsable());
        EXPECT_FALSE(ds.saveLibrary());
        const QFileInfo info(plistPath());
        if (c.kind == Kind::Pipe) EXPECT_TRUE(info.exists() && !info.isFile() && !info.isSymLink());
        if (c.kind == Kind::DevZero) EXPECT_EQ(info.symLinkTarget(), QStringLiteral("/dev/zero"));
        if (c.kind == Kind::Bytes) EXPECT_EQ(bytesOf(plistPath()), c.bytes);
    }
}

// A library with a damaged date opens: the date is no date. Saving leaves the file as
// it is until the user changes something, and then writes nothing that would not
// read back as itself, save after save.
TEST_F(LibraryTest, OddButReadableLibrariesOpenAndSaveSoundly) {
    const QByteArray xml = Plist::toXml(library({node("A", 1, "Folder")}));
    QByteArray damaged = xml;
    damaged.replace("</dict>\n</plist>", "\t<key>Modified</key>\n\t<date>2009-13-45T99:00:00Z</date>\n</dict>\n</plist>");
    ASSERT_NE(damaged, xml);
    {
        QFile f(plistPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    BrowserDataSource& ds = open();
    EXPECT_TRUE(alerts.empty());
    ASSERT_TRUE(ds.isLibraryUsable());
    EXPECT_FALSE(ds.libraryDictionary().contains(QStringLiteral("Modified")));
    ASSERT_TRUE(ds.saveLibrary());
    EXPECT_EQ(bytesOf(plistPath()), damaged);
    ds.outlineViewSetObjectValue("Renamed", ds.nodeWithID("A"));
    ASSERT_TRUE(ds.saveLibrary());
    const QByteArray once = bytesOf(plistPath());
    EXPECT_TRUE(once.contains("Renamed"));
    EXPECT_FALSE(once.contains("2009-13-45"));
    ASSERT_TRUE(ds.saveLibrary());
    EXPECT_EQ(bytesOf(plistPath()), once);
}
