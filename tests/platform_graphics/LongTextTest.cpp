// Texts far longer than any line (a name of megabytes in a damaged library) reach
// the views cut to what a line can show.
#include "platform/graphics/Text.h"

#include <gtest/gtest.h>

TEST(TextForOneLine, CutsOnlyWhatNoLineCanShow) {
    const qsizetype most = kMaxOneLineCharacters;
    const QString pair = QString::fromUtf8("\xF0\x9F\x8E\xAC");  // one character, two UTF-16 units
    struct Case {
        const char* what;
        QString text;
        QString shown;
    };
    const Case cases[] = {
        {"empty", QString(), QString()},
        {"short", QStringLiteral("Holiday"), QStringLiteral("Holiday")},
        {"exactly the most", QString(most, QLatin1Char('a')), QString(most, QLatin1Char('a'))},
        {"one more", QString(most + 1, QLatin1Char('a')), QString(most, QLatin1Char('a')) + QChar(0x2026)},
        {"ten megabytes", QString(10 << 20, QLatin1Char('b')), QString(most, QLatin1Char('b')) + QChar(0x2026)},
        // A surrogate pair across the cut is never split in two.
        {"pair at the cut", QString(most - 1, QLatin1Char('c')) + pair + QStringLiteral("tail"),
         QString(most - 1, QLatin1Char('c')) + QChar(0x2026)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(textForOneLine(c.text), c.shown);
    }
    // What is truncated for a rectangle is cut first, and ends in the ellipsis.
    TextAttributes a;
    a.lineBreak = LineBreakMode::TruncatingTail;
    const QString shown = truncatedText(QString(10 << 20, QLatin1Char('d')), 80, a);
    EXPECT_LT(shown.size(), 80);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
}
