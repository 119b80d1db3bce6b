// The source list's names are shortened to their row: the same result as chopping a
// character at a time, found without measuring the name over and over, and a name
// of megabytes is cut before it is measured at all.
#include "platform/graphics/Text.h"
#include "views/ZTProImageAndLabelCell.h"

#include <QApplication>
#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {
// Chops one character at a time (and the spaces it then ends in) until the rest fits
// beside the ellipsis.
QString chopped(const QString& text, qreal width, const QFontMetricsF& metrics) {
    if (text.size() < 3 || metrics.horizontalAdvance(text) <= width) return text;
    const QString ellipsis(QChar(0x2026));
    const qreal target = width - metrics.horizontalAdvance(ellipsis);
    QString s = text;
    while (!s.isEmpty() && metrics.horizontalAdvance(s) > target) {
        s.chop(1);
        while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
    }
    return s + ellipsis;
}
}  // namespace

TEST(ZTProImageAndLabelCell, NamesAreShortenedToTheirRow) {
    QFont font = QApplication::font();
    font.setPointSizeF(10);
    const QFontMetricsF metrics(font);
    const QStringList names = {"ab", "Holiday", "Holiday at the sea in summer", "Word  word   word    word",
                               "WWWWWWWWWWWWWWWWWWWW iiiiiiiiiiiiii", QString(300, QLatin1Char('m'))};
    for (const QString& name : names)
        for (qreal width : {1.0, 20.0, 47.5, 80.0, 150.0, 400.0}) {
            SCOPED_TRACE(name.toStdString() + " in " + std::to_string(width));
            EXPECT_EQ(ZTProImageAndLabelCell::truncateString(name, width, metrics), chopped(name, width, metrics));
        }
    const QString huge = QStringLiteral("Long name ") + QString(10 << 20, QLatin1Char('x'));
    const QString shown = ZTProImageAndLabelCell::truncateString(huge, 150, metrics);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Long name x")));
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_LE(metrics.horizontalAdvance(shown), 150);
}
