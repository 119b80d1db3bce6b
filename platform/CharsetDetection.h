#pragma once
// Guessing the character set of a text file from its bytes (uchardet), answered in
// names our converters accept and mapped to the encodings the subtitle menus offer.
//
// The detector's own names are not always converter names: it says "UHC" for the
// Windows Korean table, "TIS-620" for Thai files that Windows writes as code page
// 874, "ASCII" for plain text. Those are mapped to the table the files really use
// (a superset where the detector names a narrower one).
#include "platform/SafeFile.h"
#include "platform/TextEncoding.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace CharsetDetection {

// Files larger than this are not examined (the subtitle reader refuses them too).
constexpr qint64 kMaxBytes = SafeFile::kTextLimit;

// The character set of the bytes as a converter name ("windows-949", "UTF-8",
// "Shift_JIS"), or the detector's own name when no converter reads it ("VISCII");
// nothing when neither detector has an answer or the data is too large. uchardet is
// asked first; when it has no answer (short files often leave it without one), ICU's
// detector gives its best guess.
std::optional<QString> detect(const QByteArray& bytes);

// ICU's guesses for the bytes, best first, as converter names, with its confidence
// (0 to 100); guesses no converter reads are left out.
struct Guess {
    QString converter;
    int confidence = 0;
};
std::vector<Guess> icuGuesses(const QByteArray& bytes);

// The encoding to read a text in when the one tried first gives nothing: the
// candidates in turn, each only if `reads` accepts the text in it: `preferred`
// (the encoding the user or the record named), an answer both detectors give,
// ICU's best guess when it is sure of it, uchardet's answer, ICU's guesses it is
// fairly sure of, the user's default encoding `fallback`, then ICU's weaker guesses. Nothing when none reads. Single-byte tables read any bytes, so `reads`
// should check that the text makes sense in the format (a subtitle file's cues).
std::optional<QString> readableEncoding(const QByteArray& bytes, const QString& preferred, const QString& fallback,
                                        const std::function<bool(const QString& converter)>& reads);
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
