/*
 * Exercises the text helpers: KeyedArchive turning colours, fonts, shadows and paragraph styles
 * into bytes and back, Collation's ordering of names, and DateFormat's formatting, parsing and
 * week arithmetic. Each unarchive call answers an empty optional for data it cannot read as its
 * own class, and archiving what it read back must give the same bytes again.
 */
#include "platform/Collation.h"
#include "platform/DateFormat.h"
#include "platform/KeyedArchive.h"
#include "platform/Plist.h"

#include <QFont>

#include <cmath>

#include <gtest/gtest.h>

TEST(KeyedArchive, ColoursRoundTripExactly) {
    // The last colour has components below 0 and above 1, so for the comparison to hold the
    // archive must keep components exactly, unclamped.
    const QColor colors[] = {QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.8f), QColor(255, 130, 121), QColor(Qt::transparent),
                             QColor::fromRgbF(1.0f / 3.0f, 0.0f, 1.0f), QColor::fromRgbF(-0.1f, 0.15f, 1.2f)};
    for (const QColor& c : colors) {
        QString space;
        const QByteArray data = KeyedArchive::archiveColor(c, KeyedArchive::DeviceRGB);
        const auto back = KeyedArchive::unarchiveColor(data, &space);
        ASSERT_TRUE(back.has_value()) << c.name().toStdString();
        EXPECT_EQ(*back, c) << c.name().toStdString();
        EXPECT_EQ(space, KeyedArchive::DeviceRGB);
        // Written again it is the same bytes, so saved files do not churn.
        EXPECT_EQ(KeyedArchive::archiveColor(*back, space), data);
    }
    // An invalid colour archives to no bytes at all.
    EXPECT_TRUE(KeyedArchive::archiveColor(QColor()).isEmpty());
}

TEST(KeyedArchive, FontsShadowsAndParagraphStylesRoundTrip) {
    QFont font("DejaVu Sans");
    font.setPointSizeF(13.5);
    font.setWeight(QFont::DemiBold);
    font.setItalic(true);
    const auto f = KeyedArchive::unarchiveFont(KeyedArchive::archiveFont(font));
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->family(), "DejaVu Sans");
    EXPECT_DOUBLE_EQ(f->pointSizeF(), 13.5);
    EXPECT_EQ(f->weight(), QFont::DemiBold);
    EXPECT_TRUE(f->italic());
    QFont pixels("DejaVu Serif");
    pixels.setPixelSize(17);
    // A font sized in pixels comes back with its pixel size, not converted to points.
    EXPECT_EQ(KeyedArchive::unarchiveFont(KeyedArchive::archiveFont(pixels))->pixelSize(), 17);

    const Shadow shadow{QColor::fromRgbF(0, 0, 0, 0.75f), QSizeF(0.5, -1.25), 2.5};
    EXPECT_EQ(KeyedArchive::unarchiveShadow(KeyedArchive::archiveShadow(shadow)), shadow);
    // A shadow with no colour, only an offset, must still round-trip to an equal shadow.
    const Shadow noColour{QColor(), QSizeF(1, 1), 0};
    EXPECT_EQ(KeyedArchive::unarchiveShadow(KeyedArchive::archiveShadow(noColour)), noColour);

    ParagraphStyle style;
    style.alignment = TextAlignment::Justified;
    style.lineBreakMode = LineBreakMode::TruncatingMiddle;
    style.lineSpacing = 1.1;
    style.firstLineHeadIndent = 36;
    // A third has no short exact form, so equality here proves the multiple is read back as the
    // same double.
    style.lineHeightMultiple = 1.0 / 3.0;
    EXPECT_EQ(KeyedArchive::unarchiveParagraphStyle(KeyedArchive::archiveParagraphStyle(style)), style);
}

TEST(KeyedArchive, DamagedOrForeignDataReadsAsNothing) {
    const QByteArray color = KeyedArchive::archiveColor(Qt::red);
    struct Case {
        const char* what;
        QByteArray data;
    };
    // Each case is one way data can fail: nothing, cut short, not a plist, a plist without the
    // archive markers, an archive of another class, a string where a number belongs, and two
    // components where more are needed.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"truncated", color.left(color.size() / 2)},
        {"random bytes", QByteArray("\x00\x01\x02garbage", 10)},
        {"a plain plist", Plist::toXml(Value::dict({{"red", 1.0}}))},
        {"another class", KeyedArchive::archiveShadow(Shadow{})},
        {"wrong component type",
         Plist::toXml(Value::dict({{"$archiver", "MarquetideKeyedArchive"}, {"$class", "Color"},
                                   {"components", Value::array({"1", 0.0, 0.0, 1.0})}}))},
        {"too few components",
         Plist::toXml(Value::dict({{"$archiver", "MarquetideKeyedArchive"}, {"$class", "Color"},
                                   {"components", Value::array({1.0, 0.0})}}))},
    };
    for (const Case& c : cases) EXPECT_FALSE(KeyedArchive::unarchiveColor(c.data).has_value()) << c.what;
    // A colour archive is the wrong class for every other reader, so each of them refuses it.
    EXPECT_FALSE(KeyedArchive::unarchiveFont(color).has_value());
    EXPECT_FALSE(KeyedArchive::unarchiveShadow(color).has_value());
    EXPECT_FALSE(KeyedArchive::unarchiveParagraphStyle(color).has_value());
    // An alignment value outside the known ones makes the whole style unreadable rather than
    // falling back to a default.
    EXPECT_FALSE(KeyedArchive::unarchiveParagraphStyle(
                     Plist::toXml(Value::dict({{"$archiver", "MarquetideKeyedArchive"},
                                               {"$class", "ParagraphStyle"}, {"alignment", 9}})))
                     .has_value());
}

TEST(Collation, FinderOrderSortsNumbersAsNumbers) {
    QStringList names = {"Clip 100", "clip 20", "Clip 3", "Ãrea", "Area", "area 2"};
    // The expected order compares digit runs by their numeric value (3, 20, 100) and ignores case,
    // while the accented name sorts after the plain one and before the longer one.
    std::sort(names.begin(), names.end(), Collation::finderLess);
    EXPECT_EQ(names, QStringList({"Area", "Ãrea", "area 2", "Clip 3", "clip 20", "Clip 100"}));
    // Sort keys give the same order, and equal names (case aside) equal keys.
    QStringList byKey = {"Clip 100", "clip 20", "Clip 3", "Ãrea", "Area", "area 2"};
    std::sort(byKey.begin(), byKey.end(), [](const QString& a, const QString& b) {
        return Collation::finderSortKey(a) < Collation::finderSortKey(b);
    });
    EXPECT_EQ(byKey, names);
    // Leading zeros and case make no difference: both the keys and the comparison call these names
    // equal.
    EXPECT_EQ(Collation::finderSortKey("movie 7"), Collation::finderSortKey("Movie 07"));
    EXPECT_EQ(Collation::finderCompare("movie 7", "Movie 07"), 0);
}

TEST(DateFormat, PatternsStylesAndBadInput) {
    const QDateTime when(QDate(2009, 8, 28), QTime(14, 5, 9));
    // The locale picks both the language and the week start: the same Friday afternoon gives an
    // English or a French day name, and its week begins on the Sunday before in en_US but the
    // Monday in fr_FR.
    EXPECT_EQ(DateFormat::format(when, "EEEE h:mm a", "en_US"), "Friday 2:05 PM");
    EXPECT_EQ(DateFormat::format(when, "EEEE", "fr_FR"), "vendredi");
    EXPECT_EQ(DateFormat::format(QDateTime(), "yyyy"), "");
    EXPECT_EQ(DateFormat::format(when, DateFormat::Style::Short, DateFormat::Style::None, "en_US"), "8/28/09");
    EXPECT_FALSE(DateFormat::parse("Feb 30, 2009x", "MMM d, yyyy", "en_US").isValid());
    // 6 for a Friday means weekday counts Sunday as 1.
    EXPECT_EQ(DateFormat::weekday(when), 6);
    EXPECT_EQ(DateFormat::startOfWeek(when, "en_US").date(), QDate(2009, 8, 23));  // Sunday
    EXPECT_EQ(DateFormat::startOfWeek(when, "fr_FR").date(), QDate(2009, 8, 24));  // Monday
    // daysBetween counts whole days only: three days less one second is 2, while going back three
    // days is -3.
    EXPECT_EQ(DateFormat::daysBetween(when, when.addDays(3).addSecs(-1)), 2);
    EXPECT_EQ(DateFormat::daysBetween(when, when.addDays(-3)), -3);
}
