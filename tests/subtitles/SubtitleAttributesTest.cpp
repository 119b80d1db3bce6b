/*
 * Checks the subtitle attribute dictionary built from a font, colour, shadow and paragraph style.
 * The tests read each entry back, round-trip it through archive and unarchive, and set a
 * fractional font size. fromStored is fed every stored form it may meet; only the forms that
 * rebuild the same dictionary count as readable.
 */
#include "subtitles/SubtitleAttributes.h"

#include "platform/KeyedArchive.h"
#include "platform/Plist.h"

#include <gtest/gtest.h>

namespace {
Value sample() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(24);
    Shadow shadow;
    shadow.color = Qt::black;
    shadow.offset = QSizeF(1.5, -1.5);
    shadow.blurRadius = 4.0;
    ParagraphStyle style;
    style.alignment = TextAlignment::Center;
    return SubtitleAttributes::make(font, Qt::white, shadow, style);
}
}  // namespace

TEST(SubtitleAttributes, EntriesAndArchiveRoundTrip) {
    const Value attributes = sample();
    // Exactly these four entries are expected, with keys in this order.
    EXPECT_EQ(attributes.keys(), (QStringList{"NSColor", "NSFont", "NSParagraphStyle", "NSShadow"}));
    ASSERT_TRUE(SubtitleAttributes::font(attributes));
    // A pixel size of 24 reads back as a font size of 24.0.
    EXPECT_EQ(SubtitleAttributes::fontSize(*SubtitleAttributes::font(attributes)), 24.0);
    EXPECT_EQ(SubtitleAttributes::color(attributes), QColor(Qt::white));
    EXPECT_EQ(SubtitleAttributes::shadow(attributes)->offset, QSizeF(1.5, -1.5));
    EXPECT_EQ(SubtitleAttributes::paragraphStyle(attributes)->alignment, TextAlignment::Center);

    const Value back = SubtitleAttributes::unarchive(SubtitleAttributes::archive(attributes));
    EXPECT_EQ(back, attributes);
    // Unarchiving gives an equal dictionary, not the same object.
    EXPECT_FALSE(back.sameObject(attributes));
}

TEST(SubtitleAttributes, FontSizeIsKeptToTheFraction) {
    Value attributes = sample();
    const QFont face = *SubtitleAttributes::font(attributes);
    // A size of 7.5 must survive setFont and read back unrounded, with family and weight kept.
    SubtitleAttributes::setFont(attributes, SubtitleAttributes::fontWithSize(face, 7.5));
    const QFont font = *SubtitleAttributes::font(attributes);
    EXPECT_EQ(SubtitleAttributes::fontSize(font), 7.5);
    EXPECT_EQ(font.family(), face.family());
    EXPECT_EQ(font.bold(), face.bold());
}

TEST(SubtitleAttributes, StoredFormsAndDamage) {
    const Value attributes = sample();
    const QByteArray archived = SubtitleAttributes::archive(attributes);
    QByteArray damaged = archived;
    // Cutting 20 bytes off the end breaks the archive, and it must then be refused.
    damaged.chop(20);
    struct Case {
        const char* what;
        Value stored;
        bool readable;
    } cases[] = {
        {"archive", Value(archived), true},
        {"dictionary", attributes, true},
        {"archive read as a property list", Plist::parse(archived).value, true},
        {"property list of another kind", Plist::parse(KeyedArchive::archiveColor(Qt::red)).value, false},
        {"damaged archive", Value(damaged), false},
        {"archive of another kind", Value(KeyedArchive::archiveColor(Qt::red)), false},
        {"empty data", Value(QByteArray()), false},
        {"number", Value(3), false},
        {"nothing", Value(), false},
    };
    // Readable forms must rebuild the sample exactly; every other form must yield something that
    // is not a dictionary.
    for (const Case& c : cases) {
        const Value read = SubtitleAttributes::fromStored(c.stored);
        EXPECT_EQ(read.isDict(), c.readable) << c.what;
        if (c.readable) {
            EXPECT_EQ(read, attributes) << c.what;
        }
    }
}
