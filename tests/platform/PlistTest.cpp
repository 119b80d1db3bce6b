#include "Plist.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {
QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
void writeRaw(const QString& path, const QByteArray& b) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}
}

TEST(Plist, RoundTripsEveryTypeAndWritesApplesLayout) {
    TempHome home;
    const QDateTime when(QDate(2009, 8, 28), QTime(12, 30, 15), QTimeZone::utc());
    Value root = Value::dict({
        {"zeta", "last"},
        {"Alpha", 1},
        {"negative", -42},
        {"big", 1LL << 40},
        {"real", 0.1},
        {"yes", true},
        {"no", false},
        {"date", when},
        {"data", QByteArray("\x00\x01\xfe\xff", 4)},
        {"unicode", QString::fromUtf8("Été — 映画 <&>")},
        {"list", Value::array({Value::dict({{"b", 2}, {"a", 1}}), Value::array()})},
    });
    const QString path = home.file(QString::fromUtf8("Documents/dossier é/lib rary.plist"));
    QDir().mkpath(QFileInfo(path).path());
    QString error;
    ASSERT_TRUE(Plist::writeFile(path, root, &error)) << error.toStdString();

    const QByteArray xml = readAll(path);
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC"));
    EXPECT_TRUE(xml.contains("\n\t<key>Alpha</key>"));
    EXPECT_LT(xml.indexOf("<key>Alpha</key>"), xml.indexOf("<key>big</key>"));
    EXPECT_LT(xml.indexOf("<key>a</key>"), xml.indexOf("<key>b</key>"));
    EXPECT_TRUE(xml.contains("<date>2009-08-28T12:30:15Z</date>"));

    Plist::ReadResult r = Plist::readFile(path);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.value, root);
    EXPECT_EQ(r.value["negative"].toInt64(), -42);
    EXPECT_TRUE(r.value["yes"].isBool());
    EXPECT_TRUE(r.value["real"].isReal());
    // No temporary files are left beside the target.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(Plist, BadInputIsAnErrorAndTheFileIsKept) {
    TempHome home;
    const QByteArray good = Plist::toXml(Value::dict({{"k", "v"}}));
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() / 2)},
        {"garbage", QByteArray("\xff\xfe not a plist at all \x01", 24)},
        {"binary header only", QByteArray("bplist00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home.file(QStringLiteral("bad.plist"));
        writeRaw(path, c.bytes);
        Plist::ReadResult r = Plist::readFile(path);
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.fileMissing);
        EXPECT_TRUE(r.value.isNull());
        EXPECT_EQ(readAll(path), c.bytes);
    }
    Plist::ReadResult missing = Plist::readFile(home.file(QStringLiteral("none.plist")));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.fileMissing);
}

TEST(Plist, FailedWriteLeavesTheOldFile) {
    TempHome home;
    const QString dir = home.file(QStringLiteral("locked"));
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/x.plist");
    ASSERT_TRUE(Plist::writeFile(path, Value::dict({{"v", 1}})));
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    QString error;
    const bool wrote = Plist::writeFile(path, Value::dict({{"v", 2}}), &error);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (geteuid() != 0) {  // root may write anyway
        EXPECT_FALSE(wrote);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(Plist::readFile(path).value["v"].toInt(), 1);
    }
    EXPECT_FALSE(Plist::writeFile(home.file(QStringLiteral("no/such/folder/x.plist")), Value::dict(), &error));
    EXPECT_FALSE(Plist::writeFile(path, Value(), &error));
}
