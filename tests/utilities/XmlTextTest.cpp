// Text made fit for XML: checked against the XML 1.0 character rules, case by case, and
// by a parser reading every result back.
#include "utilities/XmlText.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

// The rows keep tab, line feed and carriage return, and drop NUL and the other C0 controls. DEL
// and C1 controls stay, unpaired surrogates go while a whole pair stays. Noncharacters go: U+FFFE,
// U+FFFF, U+FDD0 to U+FDEF, and the last two code points of the other planes.
TEST(XmlText, LegalTextKeepsWhatXmlCarriesAndDropsTheRest) {
    // Built from UCS-4 so that in the QString it is a surrogate pair, which the cut-off row then
    // leaves half-finished.
    const QString emoji = QString::fromUcs4(U"\U0001F3AC");
    struct Case {
        const char* what;
        QString in, out;
    } cases[] = {
        {"plain text and markup characters stay", QStringLiteral("a <b> & \"c\" 'd'"), QStringLiteral("a <b> & \"c\" 'd'")},
        {"tab and line ends stay", QStringLiteral("a\tb\nc\rd"), QStringLiteral("a\tb\nc\rd")},
        {"other controls go", QStringLiteral("a\x01\x08\x0B\x0C\x1F" "b") + QChar(0), QStringLiteral("ab")},
        {"DEL and C1 controls are characters", QStringLiteral("a\x7F") + QChar(0x85) + QStringLiteral("b"),
         QStringLiteral("a\x7F") + QChar(0x85) + QStringLiteral("b")},
        {"lone surrogates go", QChar(0xD800) + QStringLiteral("x") + QChar(0xDC00), QStringLiteral("x")},
        {"a pair stays", emoji + QStringLiteral("!"), emoji + QStringLiteral("!")},
        {"a pair cut at the end", emoji + QChar(0xD83C), emoji},
        {"noncharacters of the first plane go", QChar(0xFFFE) + QStringLiteral("a") + QChar(0xFFFF) + QChar(0xFDD0) + QChar(0xFDEF),
         QStringLiteral("a")},
        {"neighbours of the noncharacters stay", QString(QChar(0xFDCF)) + QChar(0xFDF0) + QChar(0xFFFD) + QChar(0xFFFC),
         QString(QChar(0xFDCF)) + QChar(0xFDF0) + QChar(0xFFFD) + QChar(0xFFFC)},
        {"noncharacters of the other planes go", QString::fromUcs4(U"a\U0001FFFEb\U0010FFFFc\U0010FFFD"),
         QString::fromUcs4(U"abc\U0010FFFD")},
        {"empty", QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString got = XmlText::legalText(c.in);
        EXPECT_EQ(got, c.out);
        // A parser takes every result as element content (once escaped).
        QXmlStreamReader reader(QStringLiteral("<r>") + got.toHtmlEscaped() + QStringLiteral("</r>"));
        while (!reader.atEnd()) reader.readNext();
        // Markup characters are escaped first, so a parse error here can only come from a
        // character left in the result.
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    }
}
