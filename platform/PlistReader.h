#pragma once
// Our own readers of the two property-list forms. They exist because input may be
// damaged or made to do harm: libplist aborts on some binary strings, recurses once
// per nesting level, and converts dates through an undefined float-to-integer cast.
// Here every length and reference is checked against the bytes at hand, nesting is
// bounded, binary objects shared many times cannot blow a small file up into an
// enormous tree, and a damaged date is simply no date.

#include "platform/Value.h"

#include <QString>

#include <cstddef>

namespace PlistReader {

// Far deeper than any list the programs write (a library is five levels deep).
constexpr int kMaxDepth = 512;

// The value of a whole document; null with `error` set when it cannot be read.
// `altered` (when given) turns true when the value does not hold all the file holds:
// an entry that is no value was left out, a key named twice kept one of its values
// (the one holding more values; the later of two that hold as many), or a text or key
// was not read as written (an entity of no known kind or a reference to NUL, to half a
// surrogate pair or beyond Unicode in the text form; bytes that are no UTF-8, such as
// a name written in Latin-1, or half a surrogate pair in UTF-16, which read as the
// replacement character; a NUL in a text, which ends it).
// With `releaseRead`, the bytes the reading has passed are handed back to the system
// while it goes on (they read as zeros afterwards): only for a buffer of the caller's
// own that nothing reads again, such as a whole file just read for this.
Value parseXml(const char* bytes, size_t size, QString* error, bool* altered = nullptr, bool releaseRead = false);
Value parseBinary(const char* bytes, size_t size, QString* error, bool* altered = nullptr);

// Whether a date can be written as a property-list date and read back as the same
// instant to the second: years 1 to 9999.
bool isWritableDate(const QDateTime& date);

}  // namespace PlistReader
