#pragma once
// The paragraph styles of the library's movie books, styles.plist in the library
// folder: {"styles": [{"Title", "fontName", "fontSize", "user"}]}. The eight built-in
// styles have numeric sizes and no "user" key; styles the user makes carry the size
// as typed (a string) and "user" = true, and only those can be edited or removed.

#include "platform/Value.h"

#include <QString>

namespace ParagraphStyles {

// Posted after the styles file was written.
inline constexpr const char* kUpdatedNotification = "ZTUPDATEDPARAGRAPHSTYLE";

// A copy of the styles in the file; an empty list when it is missing or unreadable.
Value load();
// Writes the whole list atomically; posts kUpdatedNotification only on success.
bool save(const Value& styles, QString* error = nullptr);

bool isUserStyle(const Value& style);
Value userStyle(const QString& title, const QString& fontName, const QString& sizeText);

// The size field's rule as the user types: empty becomes "1"; digits only are clamped
// to 1...288; any other character drops the last character typed and keeps the
// leading digits of what is left, or "1" when they do not make a number above 0.
QString correctedSizeText(const QString& typed);

}  // namespace ParagraphStyles
