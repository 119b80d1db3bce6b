/*
 * Copies text, dropping the UTF-16 units and pairs that XML 1.0 cannot carry.
 */
#include "utilities/XmlText.h"

namespace XmlText {
namespace {
// 0x1FFFE and 0x1FFFF both mask to 0xFFFE.
bool isNonCharacter(char32_t code) { return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE; }
}  // namespace

QString legalText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is judged as one code point and kept or dropped together; a lone half
        // is dropped below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            if (!isNonCharacter(QChar::surrogateToUcs4(c, text.at(i + 1)))) out.append(c).append(text.at(i + 1));
            ++i;
            continue;
        }
        const char16_t u = c.unicode();
        if (c.isSurrogate() || isNonCharacter(u)) continue;
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') continue;
        out.append(c);
    }
    return out;
}
}  // namespace XmlText
