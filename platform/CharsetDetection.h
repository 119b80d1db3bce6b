#pragma once
// Guessing the character set of a text file from its bytes (uchardet), answered in
// names our converters accept and mapped to the encodings the subtitle menus offer.
//
// The detector's own names are not always converter names: it says "UHC" for the
// Windows Korean table, "TIS-620" for Thai files that Windows writes as code page
// 874, "ASCII" for plain text. Those are mapped to the table the files really use
// (a superset where the detector names a narrower one).
#include "SafeFile.h"
#include "TextEncoding.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace CharsetDetection {

// Files larger than this are not examined (the subtitle reader refuses them too).
constexpr qint64 kMaxBytes = SafeFile::kTextLimit;

// The character set of the bytes as a converter name ("windows-949", "UTF-8",
// "Shift_JIS"), or the detector's own name when no converter reads it ("VISCII");
// nothing when the detector has no answer or the data is too large.
std::optional<QString> detect(const QByteArray& bytes);
// The same for a file: nothing for a missing, unreadable, special or too large file.
std::optional<QString> detectFile(const QString& path);

// A detector's name as a converter name (the alias map); unknown names come back
// as they are.
QString converterNameForCharset(const QString& charset);

// The subtitle encoding the user can choose for a detected character set: the entry
// with that name or reading the same table, or the entry whose table contains it
// (EUC-KR is read by the Windows Korean table); nullptr when the menu has none.
const TextEncoding::Entry* menuEntryForCharset(const QString& charset);

}  // namespace CharsetDetection
