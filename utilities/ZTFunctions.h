#pragma once
// Plain functions every part of Marquetide uses: where the library and support
// folders are, the first contents of a new library, identifiers, text lookup, and
// the small formatters and conversions behind the texts the windows show.
//
// None of them keeps state: the library folder is read from the defaults key
// `Archive Path` on every call, so a moved library takes effect at once.

#include "platform/Value.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>

// ---- Text lookup and identifiers -------------------------------------------------

// The user-visible text for a key; the key itself when the table has none.
QString ZTLocalizedString(const QString& key);
inline QString ZTLocalizedString(const char* key) { return ZTLocalizedString(QString::fromUtf8(key)); }
// A new identifier: 36 upper-case hexadecimal characters in groups 8-4-4-4-12.
QString ZTUUID();

// ---- Folders and library files -----------------------------------------------------

// The defaults key that names the library folder (stored abbreviated with "~").

QString ZTDefaultArchivePath();          // <documents>/Marquetide.mqlib
QString ZTCurrentArchivePath();          // `Archive Path`, tilde-expanded
QString ZTCurrentWorkingPath();          // <library>/Marquetide.plist
QString ZTCurrentWorkingDataPath();      // the same as ZTCurrentWorkingPath
QString ZTCurrentMetadataPath();         // <library>/Metadata.plist
QString ZTCurrentParagraphStylesPath();  // <library>/styles.plist
QString ZTArchiveDataPath();             // <library>/Data
QString ZTDefaultAppSupportFolder();     // created when missing
QString ZTDefaultImageCacheFolder();     // <support>/Cache, not created
QString ZTDefaultTempFolder();           // <support>/Temp, created when missing

// Folder creation; true when the folder exists afterwards. Anything already at the
// path (even a plain file) counts as existing and is left alone.
bool ZTMakeAppSupportFolder();
bool ZTMakeTempFolder();
bool ZTCreateImageCacheFolder();
// Removes the Cache folder with its contents when it exists.
void ZTEmptyImageCacheFolder();

// The paragraph styles of movie books: the `styles` array of styles.plist, or null
// when the file is missing, damaged or holds no such array.
Value ZTBookAvailableStyles();

// First contents of a new library, each a new dictionary.
Value ZTDefaultXML();
Value ZTDefaultDataModel();
Value ZTDefaultChapterXML();

// Whether the conversion program is installed beside the running program.
bool ZTCheckHelper();
// Where the conversion program's executable is expected (it may be missing).
QString ZTHelperExecutablePath();

// ---- Time, sizes, rates ------------------------------------------------------------

// "1:02:05" / "1:05"; "N/A" (looked up) for 0.01 s or less.
QString ZTConvertSecsToString(float seconds);
// The same with the text to answer for 0.01 s or less given by the caller (the
// conversion program answers an empty string there).
QString ZTConvertSecsToString(float seconds, const QString& notAvailable);
// "1 hour 1 minute 1 second" with looked-up words; "N/A" for 0.01 s or less.
QString ZTConvertSecsToTimeString(float seconds);
// "1023 B", "1 KB", "1.50 KB" ... up to "TB".
QString ZTFormattedFileSizeWithBytes(double bytes);
// "1022 bits/sec", "2.00 kbits/sec", "1.50 mbits/sec".
QString ZTBitRateInMovie(double bitsPerSecond);

// ---- Ratings and names -------------------------------------------------------------

QString ZTGenerateRating(int stars);          // "StarMark" repeated 1 to 5 times, else ""
QString ZTGrenerateRatingString(int stars);   // " " below 1, else "<n><StarMark>"
QString ZTDocumentStringFromType(int type);   // looked-up name of a node type
// The string elements of an array joined with ", "; "" for anything else.
QString ZTGenerateSequenceStringFromArray(const Value& array);

// ---- Text encodings (stored everywhere by their IANA character-set name) ----------

// The Cocoa string-encoding number of an IANA name (case-insensitive); 0 when unknown.
uint32_t ZTConvertCFEncodingToEncodingName(const QString& charsetName);
// The Cocoa string-encoding number of a Core Foundation encoding number.
uint32_t ZTConvertCFEncodingToNSStringEncoding(uint32_t cfEncoding);
// The display name of a Cocoa string-encoding number; "" when unknown.
QString ZTEncodingNameFromNSStringEncoding(uint32_t nsEncoding);

// ---- Four-character codes and time codes -------------------------------------------

// Big-endian four-character code of a string of at most 4 characters (padded with
// spaces); 0 for a longer string.
uint32_t ZTStringToInt(const QString& string);
uint32_t ZTConvertIntFromOSTypeString(const QString& string);
// Frames of "HH:MM:SS.FF" at the given rate; 0 when the text is not of that form.
long long ZTConvertStringToClosedCaptionValue(const QString& timeCode, double framesPerSecond);

// ---- Colours -----------------------------------------------------------------------

QString htmlCodeFromNSColor(const QColor& color);  // "#FF7F00"
QColor htmlCodeToNSColor(const QString& code);     // "#ff7f00" → colour
unsigned hexStringToInt(const QString& text);      // "0x1F" / "1f" → 31; 0 when none
QColor colorFromRed(int red, int green, int blue); // components in 0..255

// ---- Other -------------------------------------------------------------------------

// A named image of the program's resources ("name.png" or "name" of an SVG/PNG in
// images/); a null image when there is none.
QImage createImageWithName(const QString& fileName);
// Whether the desktop reports a working internet connection (asked passively).
bool ZTCheckNetwork();
// Placeholders of the web metadata and of drops on the player: they answer nothing
// and do nothing, and no window calls them yet.
Value ZTMetadataForWeb();
void ZTPlayAcceptDrop();
