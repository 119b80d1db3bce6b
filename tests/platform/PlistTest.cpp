#include "AtomicFile.h"
#include "Plist.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <limits>
#include <tuple>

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
    EXPECT_EQ(xml, Plist::toXml(root));  // the file is written piecewise, the text is the same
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
    // A text that is not UTF-8 reads with replacement characters; the rest of the list is intact.
    const Plist::ReadResult latin1 = Plist::parse(QByteArray(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">"
        "<dict><key>k</key><string>caf\xe9</string><key>n</key><integer>7</integer></dict></plist>"));
    ASSERT_TRUE(latin1.ok()) << latin1.error.toStdString();
    EXPECT_EQ(latin1.value["k"].toString(), QStringLiteral("caf") + QChar(QChar::ReplacementCharacter));
    EXPECT_EQ(latin1.value["n"].toInt(), 7);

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

namespace {
// libplist's own XML text for a document: parse it with libplist, write it back.
QByteArray libplistRewrite(const QByteArray& xml) {
    plist_t root = nullptr;
    plist_from_xml(xml.constData(), static_cast<uint32_t>(xml.size()), &root);
    if (!root) return QByteArray("<libplist could not parse>");
    char* out = nullptr;
    uint32_t len = 0;
    plist_to_xml(root, &out, &len);
    QByteArray text(out, static_cast<qsizetype>(len));
    plist_to_xml_free(out);
    plist_free(root);
    return text;
}

// `v` wrapped in `depth` arrays.
Value nested(Value v, int depth) {
    for (int i = 0; i < depth; ++i) v = Value::array({v});
    return v;
}
}  // namespace

// The writer is our own; its text must be exactly libplist's for the same values,
// whatever the type, the depth or the characters.
TEST(Plist, WritesExactlyWhatLibplistWrites) {
    QByteArray bytes;
    for (int i = 0; i < 200; ++i) bytes.append(static_cast<char>(i * 7 + 3));
    Value reals = Value::array();
    for (double d : {0.0, -0.0, 1.0, 0.1, 2.5, -3.75, 1.0 / 3, 5423.0, 1e16, 1e17, 1e20, 1e21, 1e-5, 1e300, 4.9e-324,
                     123456789.125, std::numeric_limits<double>::max(), std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        reals.append(d);
    Value dates = Value::array();
    for (const char* iso : {"2001-01-01T00:00:00Z", "1970-01-01T00:00:00Z", "2009-09-07T07:06:40.750Z",
                            "2000-12-31T23:59:59.500Z", "2064-05-18T03:33:20Z"})
        dates.append(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs));
    Value data = Value::array();
    for (int len : {0, 1, 2, 3, 44, 45, 46, 57, 58, 120, 200}) data.append(bytes.left(len));

    const Value everything = Value::dict({
        {"text", QString::fromUtf8("a&b<c>d\"e'f \t\r\n\x01 Été — 映画 🎬")},
        {QString::fromUtf8("key <&> é"), ""},
        {"integers", Value::array({0, -1, 42, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()})},
        {"reals", reals},
        {"booleans", Value::array({true, false})},
        {"dates", dates},
        {"data", data},
        {"empty", Value::dict({{"array", Value::array()}, {"dict", Value::dict()}})},
    });
    struct Case {
        const char* name;
        Value value;
    } cases[] = {
        {"every type", everything},
        {"a string alone", Value("top")},
        {"an empty array", Value::array()},
        {"a lone half of a surrogate pair", Value(QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("<c"))},
        {"a NUL character ends the text", Value(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"))},
        {"data at depth 7", nested(Value(bytes), 7)},
        {"data at depth 8", nested(Value(bytes.left(100)), 8)},
        {"data below the deepest indentation", nested(Value(bytes.left(100)), 11)},
        {"every type nested", nested(everything, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray ours = Plist::toXml(c.value);
        EXPECT_EQ(ours.toStdString(), libplistRewrite(ours).toStdString());
    }
}

// Release dates of old films and far-off dates read back as written; libplist's
// own accessor would pin them to 1933 or 2069.
TEST(Plist, DatesOfAnyYearRoundTrip) {
    for (const char* iso : {"1920-05-03T10:00:00Z", "1902-01-01T00:00:00Z", "1600-07-14T12:00:00Z", "2069-01-20T03:14:09Z",
                            "2100-01-01T00:00:00Z", "9999-12-31T23:59:59Z", "1933-12-13T20:45:53Z"}) {
        SCOPED_TRACE(iso);
        const QDateTime when = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
        const QByteArray xml = Plist::toXml(Value::array({when}));
        EXPECT_TRUE(xml.contains(QByteArray("<date>") + iso + "</date>")) << xml.toStdString();
        EXPECT_EQ(Plist::parse(xml).value.at(0).toDate(), when);
    }
    // Fractions of a second before the 2001 reference date keep their sign (binary lists carry them).
    for (const auto& [sec, usec, iso] : {std::tuple{-1, 500000, "2000-12-31T23:59:59.500Z"},
                                         std::tuple{-2, 250000, "2000-12-31T23:59:58.250Z"},
                                         std::tuple{0, 250000, "2001-01-01T00:00:00.250Z"}}) {
        plist_t date = plist_new_date(sec, usec);
        char* bin = nullptr;
        uint32_t len = 0;
        plist_to_bin(date, &bin, &len);
        const Plist::ReadResult r = Plist::parse(QByteArray(bin, static_cast<qsizetype>(len)));
        plist_to_bin_free(bin);
        plist_free(date);
        EXPECT_EQ(r.value.toDate(), QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs)) << iso;
    }
}

// Contents made piece by piece replace the file only when every piece was made.
TEST(AtomicFile, PiecewiseContentsReplaceTheFileOnlyWhenComplete) {
    TempHome home;
    const QString path = home.file(QStringLiteral("pieces.txt"));
    ASSERT_TRUE(AtomicFile::write(path, QByteArray("old")));
    QString error;
    EXPECT_FALSE(AtomicFile::write(
        path, [](const AtomicFile::Sink& sink) { return sink("half of it", 10) && false; }, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(path), QByteArray("old"));
    EXPECT_EQ(QDir(home.path()).entryList({QStringLiteral(".pieces*")}, QDir::Files | QDir::Hidden).size(), 0);

    ASSERT_TRUE(AtomicFile::write(path, [](const AtomicFile::Sink& sink) {
        return sink("new ", 4) && sink("contents", 8);
    }));
    EXPECT_EQ(readAll(path), QByteArray("new contents"));
}
