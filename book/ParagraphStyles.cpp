/*
 * Reads and writes the paragraph styles list, builds the dictionary for a style the user makes,
 * and corrects the size field's text. save writes the list under a "styles" key and tells
 * listeners through the notification centre only after the write succeeds.
 */
#include "book/ParagraphStyles.h"

#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "utilities/ZTFunctions.h"

namespace ParagraphStyles {

Value load() {
    const Value styles = ZTBookAvailableStyles();
    // Anything other than an array gives an empty list, so callers can always treat the result as
    // a list.
    return styles.isArray() ? styles.deepCopy() : Value::array();
}

bool save(const Value& styles, QString* error) {
    if (!Plist::writeFile(ZTCurrentParagraphStylesPath(), Value::dict({{QStringLiteral("styles"), styles}}), error))
        return false;
    NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(kUpdatedNotification));
    return true;
}

bool isUserStyle(const Value& style) { return style["user"].toBool(); }

Value userStyle(const QString& title, const QString& fontName, const QString& sizeText) {
    return Value::dict({{QStringLiteral("Title"), title},
                        {QStringLiteral("fontName"), fontName},
                        {QStringLiteral("fontSize"), sizeText},
                        {QStringLiteral("user"), true}});
}

QString correctedSizeText(const QString& typed) {
    if (typed.isEmpty())
        return QStringLiteral("1");
    bool digits = true;
    for (const QChar c : typed)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (digits) {
        bool ok = false;
        const qlonglong value = typed.toLongLong(&ok);
        // A run of digits too long for a 64-bit number fails to convert and counts as too large:
        // "300" gives "288", "0" gives "1", and twenty nines give "288".
        if (!ok || value > 288)
            return QStringLiteral("288");
        if (value < 1)
            return QStringLiteral("1");
        return typed;
    }
    // What is left counts by its leading digits, and only those stay.
    const QString kept = typed.left(typed.size() - 1);
    qsizetype end = 0;
    while (end < kept.size() && kept.at(end).isDigit() && kept.at(end) <= QLatin1Char('9'))
        ++end;
    return kept.left(end).toLongLong() == 0 ? QStringLiteral("1") : kept.left(end);
}

}  // namespace ParagraphStyles
