/*
 * Checks the table of encodings offered for subtitle text, and the decode and encode calls that go
 * through it. The first test pins the table's size and a few entries, and proves that each entry
 * is found again by its name, its cfEncoding and its nsEncoding. The others round-trip sample text
 * and show that bad bytes, unknown names and text a set cannot hold give an empty optional rather
 * than wrong text.
 */
#include "platform/TextEncoding.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(TextEncoding, TableOfSubtitleEncodings) {
    const auto table = TextEncoding::subtitleEncodings();
    // The count and the three pinned positions fix the table's order, so adding or moving an entry
    // means changing these indexes too.
    ASSERT_EQ(table.size(), 37u);
    EXPECT_STREQ(table[0].ianaName, "UTF-8");
    EXPECT_EQ(table[0].cfEncoding, 0x08000100u);
    EXPECT_EQ(table[0].nsEncoding, 4u);
    EXPECT_STREQ(table[9].ianaName, "KOI8-R");
    EXPECT_STREQ(table[36].ianaName, "windows-1257");
    // Every stored name is distinct (a menu choice must read back as itself) and
    // every entry can actually convert text.
    QSet<QString> names;
    for (const auto& e : table) {
        names.insert(QString::fromLatin1(e.ianaName).toLower());
        EXPECT_TRUE(TextEncoding::isSupported(QString::fromLatin1(e.ianaName))) << e.ianaName;
        // Lookups must return the entry itself by address, so no two entries may share a CF or NS
        // code; a duplicate would make one entry answer for the other.
        EXPECT_EQ(TextEncoding::findByCF(e.cfEncoding), &e);
        EXPECT_EQ(TextEncoding::findByNS(e.nsEncoding), &e);
    }
    EXPECT_EQ(names.size(), 37);
    EXPECT_EQ(TextEncoding::findByName("koi8-r"), &table[9]);
    // The default lookup ignores case; with the second argument true the lowercase spelling finds
    // nothing.
    EXPECT_EQ(TextEncoding::findByName("koi8-r", true), nullptr);
}

TEST(TextEncoding, DecodesAndEncodesThroughTheTable) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"UTF-8", QByteArray("\xc3\xa9t\xc3\xa9"), QString::fromUtf8("été")},
        {"ISO-8859-1", QByteArray("\xe9t\xe9"), QString::fromUtf8("été")},
        {"windows-1251", QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2"), QString::fromUtf8("Привет")},
        {"KOI8-R", QByteArray("\xf0\xd2\xc9\xd7\xc5\xd4"), QString::fromUtf8("Привет")},
        {"x-mac-ukrainian", QByteArray("\xa2"), QString::fromUtf8("Ґ")},
        {"Shift_JIS", QByteArray("\x89\x66\x89\xe6"), QString::fromUtf8("映画")},
        {"macintosh", QByteArray("\x8e"), QString::fromUtf8("é")},
        {"UTF-16", QByteArray("\xff\xfe" "A\0", 4), QStringLiteral("A")},
        {"GB18030", QByteArray("\xd3\xb0\xbb\xad"), QString::fromUtf8("影画")},
    };
    for (const Case& c : cases) {
        QString error;
        const auto text = TextEncoding::decode(c.bytes, c.name, &error);
        ASSERT_TRUE(text.has_value()) << c.name << " " << error.toStdString();
        EXPECT_EQ(*text, c.text) << c.name;
        // UTF-16 is only decoded here; encoding it is not compared with these bytes.
        if (QByteArray(c.name) != "UTF-16") {
            const auto bytes = TextEncoding::encode(c.text, c.name);
            ASSERT_TRUE(bytes.has_value()) << c.name;
            EXPECT_EQ(*bytes, c.bytes) << c.name;
        }
    }
}

TEST(TextEncoding, BadBytesAndUnknownNamesAreRefused) {
    QString error;
    EXPECT_FALSE(TextEncoding::decode(QByteArray("ok \xff\xfe bad"), "UTF-8", &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(TextEncoding::decode(QByteArray("\xe6\x98"), "UTF-8").has_value());  // truncated
    EXPECT_FALSE(TextEncoding::decode("abc", "no-such-set", &error).has_value());
    EXPECT_TRUE(error.contains("no-such-set"));
    // An empty name is refused like an unknown one, while empty bytes, two lines down, decode to
    // an empty string rather than to nothing.
    EXPECT_FALSE(TextEncoding::decode("abc", "").has_value());
    EXPECT_FALSE(TextEncoding::encode(QString::fromUtf8("映画"), "ISO-8859-1").has_value());
    EXPECT_EQ(TextEncoding::decode(QByteArray(), "UTF-8").value(), QString(""));

    // decodeLossy always returns text: invalid bytes become the replacement character, and an
    // unknown name still gives the plain text back.
    EXPECT_EQ(TextEncoding::decodeLossy(QByteArray("a\xffz"), "UTF-8"), QString::fromUtf8("a\xef\xbf\xbdz"));
    EXPECT_EQ(TextEncoding::decodeLossy(QByteArray("abc"), "no-such-set"), "abc");
    // Names ICU knows beyond the table work too (as character-set detection reports them).
    EXPECT_EQ(TextEncoding::decode(QByteArray("\xcf"), "WINDOWS-1251").value(), QString::fromUtf8("П"));
}
