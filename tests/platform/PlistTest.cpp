#include "platform/AtomicFile.h"
#include "platform/Plist.h"
#include "platform/PlistReader.h"

#include "tests/support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstring>
#include <limits>
#include <vector>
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

namespace {
// A binary property list of these objects (each its marker and contents), with
// 4-byte offsets and references of `refSize` bytes; object `top` is the value.
QByteArray bplist(const std::vector<QByteArray>& objects, int refSize = 1, uint64_t top = 0) {
    auto be = [](QByteArray& out, uint64_t v, int size) {
        for (int i = size - 1; i >= 0; --i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    QByteArray b("bplist00");
    std::vector<uint64_t> offsets;
    for (const QByteArray& o : objects) {
        offsets.push_back(uint64_t(b.size()));
        b += o;
    }
    const uint64_t table = uint64_t(b.size());
    for (uint64_t off : offsets) be(b, off, 4);
    b.append(QByteArray(6, '\0'));
    b.append(char(4));
    b.append(char(refSize));
    be(b, objects.size(), 8);
    be(b, top, 8);
    be(b, table, 8);
    return b;
}

QByteArray ref4(uint32_t r) {
    QByteArray b;
    for (int i = 3; i >= 0; --i) b.append(static_cast<char>((r >> (8 * i)) & 0xFF));
    return b;
}

QByteArray deepXml(const char* open, const char* close, int depth) {
    QByteArray x("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n");
    for (int i = 0; i < depth; ++i) x += open;
    for (int i = 0; i < depth; ++i) x += close;
    return x + "</plist>\n";
}
}  // namespace

// Crafted or damaged lists end with an error (or read soundly), never with an abort,
// a stack overflow or memory without bound, and the file is left as it was.
TEST(Plist, HostileListsEndPromptlyWithAnError) {
    TempHome home;
    std::vector<QByteArray> chain;  // 100,000 arrays, each holding the next
    for (uint32_t i = 0; i < 100000; ++i) chain.push_back(QByteArray("\xA1", 1) + ref4(i + 1));
    chain.push_back(QByteArray("\x10\x01", 2));
    std::vector<QByteArray> doubling;  // 64 levels of [x, x]: 2^64 values from 200 bytes
    for (int i = 0; i < 64; ++i) doubling.push_back(QByteArray("\xA2", 1) + char(i + 1) + char(i + 1));
    doubling.push_back(QByteArray("\x10\x01", 2));
    QByteArray bigString("\x5F\x12\x00\x01\x00\x00", 6);  // a 64 KB text shared by 60,000 references
    bigString += QByteArray(65536, 'a');
    std::vector<QByteArray> sharing{QByteArray("\xAF\x12\x00\x00\xEA\x60", 6) + QByteArray(60000 * 2, '\0'), bigString};
    for (int i = 0; i < 60000; ++i) sharing[0][6 + 2 * i + 1] = 1;

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error;  // a piece of the error; nullptr when the list reads
    };
    const Case cases[] = {
        {"UTF-16 key holding U+0000",
         QByteArray("bplist00\xd1\x01\x02\x62\x00\xe9\x00\x00\x10\x01\x08\x0b\x10\x00\x00\x00\x00\x00\x00\x01\x01\x00"
                    "\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x12",
                    53),
         nullptr},
        {"XML arrays 100,000 deep", deepXml("<array>", "</array>", 100000), "nested too deeply"},
        {"XML dictionaries 100,000 deep", deepXml("<dict><key>k</key>", "</dict>", 100000), "nested too deeply"},
        {"XML 513 deep", deepXml("<array>", "</array>", 513), "nested too deeply"},
        {"binary arrays 100,000 deep", bplist(chain, 4), "nested too deeply"},
        {"binary array holding itself", bplist({QByteArray("\xA1\x00", 2)}), "damaged"},
        {"binary objects shared exponentially", bplist(doubling), "too often"},
        {"binary text shared 60,000 times", bplist(sharing, 2), "too often"},
        {"binary reference out of bounds", bplist({QByteArray("\xA1\x07", 2)}), "out of bounds"},
        {"binary length past the end", bplist({QByteArray("\x5F\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10)}), "out of bounds"},
        {"binary dictionary key that is a number", bplist({QByteArray("\xD1\x01\x01", 3), QByteArray("\x10\x01", 2)}),
         "not text"},
        {"binary trailer pointing nowhere", QByteArray("bplist00") + QByteArray(40, '\xFF'), "damaged"},
        {"XML unclosed", QByteArray("<plist version=\"1.0\"><dict><key>a</key><string>b"), "damaged"},
        {"XML unknown element", QByteArray("<plist version=\"1.0\"><dict><key>a</key><blob/></dict></plist>"), "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home.file(QStringLiteral("hostile.plist"));
        writeRaw(path, c.bytes);
        QElapsedTimer timer;
        timer.start();
        const Plist::ReadResult r = Plist::readFile(path);
        EXPECT_LT(timer.elapsed(), 3000);
        if (c.error) {
            EXPECT_FALSE(r.ok());
            EXPECT_FALSE(r.fileMissing);
            EXPECT_TRUE(r.value.isNull());
            EXPECT_TRUE(r.error.contains(path)) << r.error.toStdString();
            EXPECT_TRUE(r.error.contains(QLatin1String(c.error))) << r.error.toStdString();
        } else {
            ASSERT_TRUE(r.ok()) << r.error.toStdString();
            // The text ends at the NUL character, as it would once written.
            EXPECT_EQ(r.value, Value::dict({{QString::fromUtf8("é"), 1}}));
            EXPECT_EQ(Plist::parse(Plist::toXml(r.value)).value, r.value);
        }
        EXPECT_EQ(readAll(path), c.bytes);
    }
    // 512 levels are still a list.
    EXPECT_TRUE(Plist::parse(deepXml("<array>", "</array>", 511)).ok());
}

// A binary dictionary naming a key twice keeps the value that holds more, the later of
// two that hold as much, as the text form does.
TEST(PlistReading, BinaryKeyNamedTwiceKeepsTheValueHoldingMore) {
    const QByteArray key("\x51k", 2);
    const QByteArray one("\xA1\x04", 2), none("\xA0", 1), number("\x10\x01", 2);
    // {k: obj2, k: obj3}: keys 1 and 1, values 2 and 3.
    const QByteArray dict("\xD2\x01\x01\x02\x03", 5);
    const Plist::ReadResult fullFirst = Plist::parse(bplist({dict, key, one, none, number}));
    ASSERT_TRUE(fullFirst.ok()) << fullFirst.error.toStdString();
    EXPECT_EQ(fullFirst.value, Value::dict({{"k", Value::array({1})}}));
    EXPECT_TRUE(fullFirst.altered);
    const Plist::ReadResult fullLast = Plist::parse(bplist({dict, key, none, one, number}));
    EXPECT_EQ(fullLast.value, Value::dict({{"k", Value::array({1})}}));
    EXPECT_TRUE(fullLast.altered);
    const Plist::ReadResult asMuch = Plist::parse(bplist({dict, key, number, QByteArray("\x10\x02", 2)}));
    EXPECT_EQ(asMuch.value, Value::dict({{"k", 2}}));
    EXPECT_TRUE(asMuch.altered);
}

// Text is read as the file spells it, in either form, and what cannot be (bytes that
// are no UTF-8, half a surrogate pair, a NUL that ends the text) marks the value
// altered, keys as values; text of every other kind reads as written and marks
// nothing, and writing it gives the same text back.
TEST(PlistReading, TextNotReadAsWrittenMarksTheValueInEitherForm) {
    auto xml = [](const QByteArray& body) { return "<plist version=\"1.0\">" + body + "</plist>"; };
    // A binary list of one text object.
    auto binary = [](char marker, const QByteArray& contents) { return bplist({QByteArray(1, marker) + contents}); };
    struct Case {
        const char* what;
        QByteArray file;
        Value expected;
        bool altered;
    };
    const Case cases[] = {
        {"Latin-1 in a text", xml("<string>Caf\xE9</string>"), Value(QStringLiteral("Caf\uFFFD")), true},
        {"Latin-1 in a key", xml("<dict><key>Caf\xE9</key><true/></dict>"),
         Value::dict({{QStringLiteral("Caf\uFFFD"), true}}), true},
        {"Latin-1 in a long key", xml("<dict><key>A key longer than the kept ones \xE9</key><true/></dict>"),
         Value::dict({{QStringLiteral("A key longer than the kept ones \uFFFD"), true}}), true},
        {"Latin-1 in a key's shared texts", xml("<array><dict><key>g</key><string>Com\xE9" "die</string></dict>"
                                                 "<dict><key>g</key><string>Com\xE9" "die</string></dict></array>"),
         Value::array({Value::dict({{"g", QStringLiteral("Com\uFFFDdie")}}),
                       Value::dict({{"g", QStringLiteral("Com\uFFFDdie")}})}),
         true},
        {"a character cut short", xml("<string>\xE6\x98</string>"), Value(QStringLiteral("\uFFFD\uFFFD")), true},
        {"an overlong slash", xml("<string>a\xC0\xAF" "b</string>"), Value(QStringLiteral("a\uFFFD\uFFFDb")), true},
        {"half a pair in UTF-8", xml("<string>\xED\xA0\x80</string>"),
         Value(QStringLiteral("\uFFFD\uFFFD\uFFFD")), true},
        {"beyond Unicode in UTF-8", xml("<string>\xF4\x90\x80\x80</string>"),
         Value(QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD")), true},
        {"Latin-1 in a character section", xml("<string><![CDATA[Caf\xE9]]></string>"),
         Value(QStringLiteral("Caf\uFFFD")), true},
        {"Latin-1 beside an entity", xml("<string>Caf\xE9 &amp; co</string>"),
         Value(QStringLiteral("Caf\uFFFD & co")), true},
        {"a typed replacement character", xml("<string>\xEF\xBF\xBD</string>"), Value(QStringLiteral("\uFFFD")), false},
        {"Japanese, an emoji, an accent", xml("<string>\xE6\x98\xA0 \xF0\x9F\x8E\xAC e\xCC\x81</string>"),
         Value(QStringLiteral("\u6620 \U0001F3AC e\u0301")), false},
        {"a mark at a text's start", xml("<string>\xEF\xBB\xBF" "A</string>"), Value(QStringLiteral("\uFEFFA")), false},
        {"a mark at a key's start", xml("<dict><key>\xEF\xBB\xBFk</key><true/></dict>"),
         Value::dict({{QStringLiteral("\uFEFFk"), true}}), false},
        {"a byte-order mark before the file", "\xEF\xBB\xBF" + xml("<string>A</string>"), Value("A"), false},
        {"binary: Latin-1 in UTF-8 text", binary('\x74', "Caf\xE9"), Value(QStringLiteral("Caf\uFFFD")), true},
        {"binary: UTF-8 text cut at NUL", binary('\x73', QByteArray("a\0b", 3)), Value("a"), true},
        {"binary: ASCII text cut at NUL", binary('\x53', QByteArray("a\0b", 3)), Value("a"), true},
        {"binary: UTF-16 text cut at NUL", binary('\x62', QByteArray("\0a\0\0", 4)), Value("a"), true},
        {"binary: half a pair in UTF-16", binary('\x62', QByteArray("\xD8\x00\0a", 4)),
         Value(QStringLiteral("\uFFFDa")), true},
        {"binary: UTF-16 text whole", binary('\x63', QByteArray("\xD8\x3C\xDF\xAC\0a", 6)),
         Value(QStringLiteral("\U0001F3ACa")), false},
        {"binary: UTF-8 text whole", binary('\x75', "Caf\xC3\xA9"), Value(QStringLiteral("Caf\u00E9")), false},
        {"binary: ASCII text with a high byte", binary('\x54', "Caf\xE9"), Value(QStringLiteral("Caf\u00E9")), false},
        {"binary: a typed replacement character", binary('\x61', QByteArray("\xFF\xFD", 2)),
         Value(QStringLiteral("\uFFFD")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Plist::ReadResult r = Plist::parse(c.file);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.value, c.expected);
        EXPECT_EQ(r.altered, c.altered);
        if (c.altered) continue;
        const Plist::ReadResult again = Plist::parse(Plist::toXml(r.value));
        EXPECT_EQ(again.value, c.expected) << "written and read again";
        EXPECT_FALSE(again.altered);
    }
}

// A date that cannot be read is no date: the entry is left out, and what is
// written reads back as itself, write after write.
TEST(Plist, DamagedDatesAreNoDateAndEveryWrittenDateReadsBack) {
    const QByteArray xml(
        "<plist version=\"1.0\"><dict>"
        "<key>bad</key><date>not a date</date>"
        "<key>month13</key><date>2009-13-01T00:00:00Z</date>"
        "<key>feb30</key><date>2009-02-30T00:00:00Z</date>"
        "<key>year0</key><date>0000-01-01T00:00:00Z</date>"
        "<key>empty</key><date/>"
        "<key>good</key><date>1899-12-30T00:00:00Z</date>"
        "<key>list</key><array><date>garbage</date><integer>1</integer></array>"
        "</dict></plist>");
    const Plist::ReadResult r = Plist::parse(xml);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.value.keys(), QStringList({"good", "list"}));
    EXPECT_EQ(r.value["good"].toDate(), QDateTime(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(r.value["list"], Value::array({1}));
    const QByteArray once = Plist::toXml(r.value);
    EXPECT_EQ(Plist::toXml(Plist::parse(once).value), once);

    // Dates the program holds but could not write faithfully are left out too.
    const Value held = Value::dict({{"invalid", QDateTime()},
                                    {"year -1", QDateTime(QDate(-1, 1, 1), QTime(0, 0), QTimeZone::utc())},
                                    {"year 10000", QDateTime(QDate(10000, 1, 1), QTime(0, 0), QTimeZone::utc())},
                                    {"year 1", QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc())}});
    const QByteArray written = Plist::toXml(held);
    EXPECT_FALSE(written.contains("invalid")) << written.toStdString();
    EXPECT_FALSE(written.contains("year -1"));
    EXPECT_FALSE(written.contains("year 10000"));
    EXPECT_TRUE(written.contains("<date>0001-01-01T00:00:00Z</date>")) << written.toStdString();
    const Value back = Plist::parse(written).value;
    EXPECT_EQ(back, Value::dict({{"year 1", QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc())}}));

    // Binary dates far outside the calendar, or not numbers, are no date either.
    for (double seconds : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        uint64_t bits;
        std::memcpy(&bits, &seconds, 8);
        QByteArray date("\x33", 1);
        for (int i = 7; i >= 0; --i) date.append(static_cast<char>((bits >> (8 * i)) & 0xFF));
        const Plist::ReadResult b = Plist::parse(bplist({QByteArray("\xA2\x01\x02", 3), date, QByteArray("\x10\x05", 2)}));
        ASSERT_TRUE(b.ok()) << seconds;
        EXPECT_EQ(b.value, Value::array({5})) << seconds;
    }
}

namespace {

// A library-like tree: `records` records under one dictionary, each with a value
// that repeats across records (one of three kinds), one of its own and a list.
Value recordsTree(int records, int textLength) {
    static const char* const kKinds[] = {"Drama", "Comedy & Family", "北京 Night"};
    Value master = Value::dict();
    for (int i = 0; i < records; ++i) {
        const QString id = QStringLiteral("ID-%1").arg(i, 6, 10, QLatin1Char('0'));
        master.set(id, Value::dict({
                           {"ID", id},
                           {"Genre", kKinds[i % 3]},
                           {"Synopsis", QString(textLength, QChar('a' + i % 26)) + QString::number(i)},
                           {"Size", i * 1000LL},
                           {"Keywords", Value::array({"Kids", QString::number(i)})},
                       }));
    }
    return Value::dict({{"MasterList", master}, {"Version", 3}});
}

}  // namespace

// Values under one key that repeat from record to record are read once and shared;
// values that differ each time are all read as they are, however many there are.
TEST(PlistReading, RepeatedValuesAreSharedAndEveryValueReadsBack) {
    const Value tree = recordsTree(1500, 20);
    const Plist::ReadResult r = Plist::parse(Plist::toXml(tree));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_FALSE(r.altered);
    EXPECT_EQ(r.value, tree);
    const Value master = r.value["MasterList"];
    const QString first = master["ID-000000"]["Genre"].toString();
    const QString again = master["ID-001497"]["Genre"].toString();
    EXPECT_EQ(first, "Drama");
    EXPECT_EQ(again, "Drama");
    EXPECT_EQ(first.constData(), again.constData()) << "one text for every record that holds it";
    EXPECT_EQ(master["ID-001499"]["ID"].toString(), "ID-001499");
    EXPECT_NE(master["ID-000001"]["ID"].toString().constData(), master["ID-000004"]["ID"].toString().constData());
}

// Text with entities, character data sections and comments, keys out of order or named
// twice: each reads as the text says. A key named twice keeps the value that holds more
// (a list with its entries over an empty one), the later of two that hold as much.
// Whatever could not be read as written (a key named twice, an entity of no known kind,
// a reference to NUL, half a surrogate pair or beyond Unicode) marks the value altered.
TEST(PlistReading, TextsAndKeysInEveryFormReadAsWritten) {
    struct Case {
        const char* body;
        Value expected;
        bool altered;
    } cases[] = {
        {"<dict><key>b</key><string>x &amp; y</string><key>a</key><string>plain</string></dict>",
         Value::dict({{"a", "plain"}, {"b", "x & y"}}), false},
        {"<dict><key>k</key><integer>1</integer><key>k</key><integer>2</integer></dict>", Value::dict({{"k", 2}}), true},
        {"<dict><key>z</key><true/><key>a &lt;1&gt;</key><string><![CDATA[<raw>]]> and &#x5317;</string>"
         "<key>m</key><string>be<!-- note -->fore</string></dict>",
         Value::dict({{"z", true}, {"a <1>", "<raw> and 北"}, {"m", "before"}}), false},
        {"<dict><key>c</key><string></string><key>b</key><string/><key>a</key><integer> 7 </integer></dict>",
         Value::dict({{"a", 7}, {"b", ""}, {"c", ""}}), false},
        {"<array><dict><key>g</key><string>Drama</string></dict><dict><key>g</key><string>Drama</string>"
         "<key>g</key><string>Comedy</string></dict></array>",
         Value::array({Value::dict({{"g", "Drama"}}), Value::dict({{"g", "Comedy"}})}), true},
        {"<dict><key>k</key><array><integer>1</integer></array><key>k</key><array/></dict>",
         Value::dict({{"k", Value::array({1})}}), true},
        {"<dict><key>k</key><array/><key>k</key><array><integer>1</integer></array></dict>",
         Value::dict({{"k", Value::array({1})}}), true},
        {"<dict><key>k</key><dict><key>a</key><true/><key>b</key><true/></dict>"
         "<key>k</key><dict><key>a</key><false/></dict></dict>",
         Value::dict({{"k", Value::dict({{"a", true}, {"b", true}})}}), true},
        {"<dict><key>k</key><string>list</string><key>k</key><array/></dict>", Value::dict({{"k", Value::array()}}), true},
        {"<string>Tom&nbsp;Jerry</string>", Value("Tom&nbsp;Jerry"), true},
        {"<string>Tom & Jerry</string>", Value("Tom & Jerry"), true},
        {"<string>Before&#0;After</string>", Value("Before"), true},
        {"<string>Half &#xD800;</string>", Value(QStringLiteral("Half \uFFFD")), true},
        {"<string>Far &#x110000;</string>", Value(QStringLiteral("Far \uFFFD")), true},
        {"<string>&#x1F3AC; &#233;</string>", Value(QStringLiteral("\U0001F3AC \u00E9")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Plist::ReadResult r = Plist::parse(QByteArray("<plist version=\"1.0\">") + c.body + "</plist>");
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.value, c.expected);
        EXPECT_EQ(r.altered, c.altered);
    }
    const Plist::ReadResult broken = Plist::parse("<plist><dict><key>a</key><string>open</dict></plist>");
    EXPECT_FALSE(broken.ok());
}

// A file of tens of megabytes is let go of as it is read: what is read is the same as
// from bytes kept whole, and the text already read is no longer held.
TEST(PlistReading, ALargeFileReadsTheSameWhileItsTextIsLetGo) {
    TempHome home;
    const QByteArray xml = Plist::toXml(recordsTree(36000, 1000));
    ASSERT_GT(xml.size(), 36 << 20);
    const Plist::ReadResult kept = Plist::parse(xml);
    ASSERT_TRUE(kept.ok());

    QByteArray own(xml.constData(), xml.size());
    QString error;
    bool altered = true;
    const Value letGo = PlistReader::parseXml(own.constData(), size_t(own.size()), &error, &altered, true);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_FALSE(altered);
    EXPECT_EQ(letGo, kept.value);
    const qsizetype middle = own.size() / 2;
    EXPECT_EQ(own.mid(middle, 4096), QByteArray(4096, '\0')) << "the text read is given back";

    const QString path = home.file("Library.plist");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(xml), xml.size());
    f.close();
    const Plist::ReadResult file = Plist::readFile(path, SafeFile::kLibraryLimit);
    ASSERT_TRUE(file.ok()) << file.error.toStdString();
    EXPECT_EQ(file.value, kept.value);
}
