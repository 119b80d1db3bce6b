#pragma once
// Text made fit for an XML 1.0 document (pages and books the program writes).
#include <QString>

namespace XmlText {
// The text without what XML cannot carry or should not: control characters other than
// tab, line feed and carriage return, lone surrogates, and the Unicode noncharacters
// (U+FDD0 to U+FDEF and the last two code points of every plane, U+FFFE and U+FFFF
// among them). Everything else stays as it is; nothing is escaped.
QString legalText(const QString& text);
}  // namespace XmlText
