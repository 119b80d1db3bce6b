#pragma once
// Text encodings by name, over ICU converters.
//
// An encoding is identified everywhere it is stored by its IANA character-set name
// ("UTF-8", "windows-1251", "Shift_JIS"). The table of the 37 encodings offered for
// subtitles keeps, for each, the numbers the files of other platforms carry for it
// (the Core Foundation encoding and the Cocoa string-encoding number), its display
// name and the ICU converter that reads and writes it.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace TextEncoding {

struct Entry {
    uint32_t cfEncoding;       // Core Foundation encoding number
    uint32_t nsEncoding;       // Cocoa string-encoding number
    const char* ianaName;      // the stored name
    const char* displayName;   // shown in menus
    const char* converterName; // the ICU converter used for it
};

// The subtitle encodings, in menu order (UTF-8 first).
std::span<const Entry> subtitleEncodings();

// Table lookups; nullptr when the table has no such entry. Names compare exactly
// (`exact`) or ignoring case.
const Entry* findByName(const QString& ianaName, bool exact = false);
const Entry* findByCF(uint32_t cfEncoding);
const Entry* findByNS(uint32_t nsEncoding);

// The Cocoa number of a Core Foundation number (the platform's own rule: the common
// encodings have small numbers of their own, the others are the CF number with the
// top bit set).
uint32_t nsEncodingForCF(uint32_t cfEncoding);
// The Cocoa number of an IANA name (ignoring case); 0 when the name is unknown.
uint32_t nsEncodingForName(const QString& ianaName);
// The IANA name of a Cocoa number: the subtitle table's, else one of the other
// encodings that have a small number (windows-1252, US-ASCII, ...); "" when unknown.
QString nameForNSEncoding(uint32_t nsEncoding);
// The display name of a Cocoa number from the table; "" when not in the table.
QString displayNameForNSEncoding(uint32_t nsEncoding);

// Whether bytes can be converted with this name (a table name, or any name ICU knows).
bool isSupported(const QString& name);

// Strict conversion: nothing (and a reason in `error`) when the name is unknown or
// the bytes are not valid in that encoding, the way reading a file "as" an encoding
// fails on the platform. A byte-order mark of UTF-16 is honoured and removed.
std::optional<QString> decode(const QByteArray& bytes, const QString& name, QString* error = nullptr);
// Forgiving conversion: invalid sequences become U+FFFD; an unknown name reads as UTF-8.
QString decodeLossy(const QByteArray& bytes, const QString& name);
// Strict conversion of text to bytes; nothing when a character has no form in the
// encoding or the name is unknown.
std::optional<QByteArray> encode(const QString& text, const QString& name, QString* error = nullptr);

}  // namespace TextEncoding
