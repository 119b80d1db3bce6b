#pragma once
// Small helpers on arrays, hexadecimal text, colours, shadows, folder sizes, the
// program's relaunch and dates.
#include "platform/TextStyle.h"
#include "platform/Value.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace ZTArrayExtension {
// A new array of the elements sorted by the string under `key`, in Finder order
// (stable; elements without a string there sort as ""). An empty key sorts an
// array of strings by the strings themselves.
Value sortedArray(const Value& array, const QString& key);
Value sortedArrayWithSortKey(const Value& array, const QString& key);
// Integers from `from` to `to` inclusive, stepping towards `to`; null when equal.
Value arrayWithNumbersTo(int to, int from);
// "0" to "9" then "a" to "z".
QStringList alphaNumericArray();
Value reversedArray(const Value& array);
}  // namespace ZTArrayExtension

namespace Hex {
// Each character's code in lower-case hexadecimal without padding; "" unless ASCII.
QString encodedHexString(const QString& s);
// Pairs of hexadecimal digits as ASCII bytes (a last odd digit is ignored); ""
// when a pair is not hexadecimal or makes a byte outside ASCII.
QString decodedHexString(const QString& s);
}  // namespace Hex

namespace ZTDataExtension {
QString asHex(const QByteArray& data);  // two lower-case digits per byte
}

namespace ZTColorExtension {
QString hexForInt(int value);                          // "0".."9", "A".."F"; null otherwise
QString hexadecimalString(const QColor& color);        // "FF7F00"
int hexToInt(const QString& s);                        // -1 for a non-hexadecimal character
QColor colorWithHexadecimalString(const QString& s);   // "#FFF", "ffffff"; invalid colour on bad input
QString colorToString(const QColor& color);            // "r/g/b/a" floats
QColor colorWithString(const QString& s);
// Components less (more) the amount, the excess of one spread over the other two;
// an invalid colour for a negative amount.
QColor darkerColourBy(const QColor& color, float amount);
QColor lighterColourBy(const QColor& color, float amount);
}  // namespace ZTColorExtension

namespace ZTShadowExtension {
Shadow initWithColor(const QColor& color, const QSizeF& offset, float blurRadius);
}

namespace NSTaskExtension {
// Size in bytes of a folder and everything in it, as the disk-usage tool counts it
// (blocks in use); 0 when the tool answers nothing. Blocks: run it off the main thread.
uint64_t sizeOfFolder(const QString& path);
}

namespace ZTFileManagerAdditions {
uint64_t sizeOfFile(const QString& path);       // the item's own size (links not followed); 0 when none
uint64_t sizeOfDirectory(const QString& path);  // the sizes of every item below the path
}

namespace Relaunch {
// The program and arguments that wait for process `pid` to end and then start
// `executable` again.
QStringList relaunchCommand(const QString& executable, qint64 pid);
// Writes the defaults, starts that command for this program and quits the
// application. When the command cannot be started the program stays: false.
bool relaunch();
}  // namespace Relaunch

namespace ZTDateExtension {
QString dateFormatString();       // "yyyy-MM-dd"
QString timeFormatString();       // "HH:mm:ss"
QString timestampFormatString();  // "yyyy-MM-dd HH:mm:ss"
QString dbFormatString();
QString string(const QDateTime& date);
QString stringWithFormat(const QDateTime& date, const QString& format);
// Styles numbered as the platform's formatter styles: 0 none, 1 short ... 4 full.
QString stringWithDateStyle(const QDateTime& date, int dateStyle, int timeStyle);
QString stringFromDate(const QDateTime& date);
QString stringFromDate(const QDateTime& date, const QString& format);
QDateTime dateFromString(const QString& text, const QString& format);  // invalid when it does not parse
QDateTime dateFromString(const QString& text);
QDateTime beginningOfDay(const QDateTime& date);
QDateTime beginningOfWeek(const QDateTime& date);
QDateTime endOfWeek(const QDateTime& date);
int weekday(const QDateTime& date);  // 1 (Sunday) .. 7
// Day counts up to `now` (the current time unless given).
int daysAgo(const QDateTime& date, const QDateTime& now = QDateTime());
int daysAgoAgainstMidnight(const QDateTime& date, const QDateTime& now = QDateTime());
// "Today", "Yesterday" or "3 days ago" (looked up).
QString stringDaysAgoAgainstMidnight(const QDateTime& date, bool againstMidnight, const QDateTime& now = QDateTime());
QString stringDaysAgo(const QDateTime& date, const QDateTime& now = QDateTime());
// A time for today, a weekday name within the last week, else the month and day
// (with the year when it is not this year); "at"/"on" in front when prefixed.
QString stringForDisplayFromDate(const QDateTime& date, bool prefixed, const QDateTime& now = QDateTime());
QString stringForDisplayFromDate(const QDateTime& date);
}  // namespace ZTDateExtension
