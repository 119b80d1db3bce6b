/*
 * Small stateless helpers over the program's Value arrays, hexadecimal text, QColor, folder and
 * file sizes, relaunching and dates. Array, hex and colour functions are pure transforms that
 * answer an empty or invalid value on bad input rather than failing. Sizes come either from the
 * disk-usage tool run as a child process or from lstat over a directory walk. Relaunch saves the
 * defaults, starts a detached shell that waits for this process to end, then quits. Date helpers
 * hand formatting, parsing and week rules to DateFormat and only add the day arithmetic and choice
 * of format.
 */
#include "utilities/ZTSmallExtensions.h"
#include "platform/TerminationSignal.h"

#include "platform/UserDefaults.h"

#include "platform/Collation.h"
#include "platform/DateFormat.h"
#include "utilities/ZTFunctions.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// ---- Arrays ------------------------------------------------------------------------

Value ZTArrayExtension::sortedArray(const Value& array, const QString& key) {
    // A non-array argument answers an empty array, never null.
    Value out = Value::array();
    if (!array.isArray()) return out;
    // Without a key the elements are compared themselves: the keyword lists are
    // plain arrays of strings.
    auto text = [&key](const Value& v) { return key.isEmpty() ? v.toString() : v.value(key).toString(); };
    Value::ArrayStorage items = *array.arrayStorage();
    // The stable sort keeps elements whose text collates equal in their input order; a negative
    // finderCompare puts a first.
    std::stable_sort(items.begin(), items.end(),
                     [&text](const Value& a, const Value& b) { return Collation::finderCompare(text(a), text(b)) < 0; });
    *out.arrayStorage() = std::move(items);
    return out;
}

// Same as sortedArray.
Value ZTArrayExtension::sortedArrayWithSortKey(const Value& array, const QString& key) { return sortedArray(array, key); }

Value ZTArrayExtension::arrayWithNumbersTo(int to, int from) {
    // Equal ends answer a null Value, not an empty array.
    if (to == from) return Value();
    Value out = Value::array();
    // to=3, from=1 gives [1,2,3]; to=1, from=3 gives [3,2,1]; the loop stops only after appending
    // `to` itself.
    const int step = to > from ? 1 : -1;
    for (long long i = from;; i += step) {
        out.append(static_cast<int>(i));
        if (i == to) break;
    }
    return out;
}

QStringList ZTArrayExtension::alphaNumericArray() {
    QStringList out;
    // 36 strings in all: ten digits, then the lower-case letters.
    for (char c = '0'; c <= '9'; ++c) out << QString(QLatin1Char(c));
    for (char c = 'a'; c <= 'z'; ++c) out << QString(QLatin1Char(c));
    return out;
}

Value ZTArrayExtension::reversedArray(const Value& array) {
    Value out = Value::array();
    if (!array.isArray()) return out;
    // Built from reverse iterators, so [a,b,c] becomes [c,b,a]; a non-array gives an empty array.
    Value::ArrayStorage items(array.arrayStorage()->rbegin(), array.arrayStorage()->rend());
    *out.arrayStorage() = std::move(items);
    return out;
}

// ---- Hexadecimal text --------------------------------------------------------------

namespace {
int hexDigit(QChar c) {
    // Digit value 0–15 in either letter case; -1 for any other character, which callers treat as a
    // rejection.
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}
bool isAscii(const QString& s) {
    // An empty string counts as ASCII.
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 128; });
}
}  // namespace

QString Hex::encodedHexString(const QString& s) {
    if (!isAscii(s)) return QString(QLatin1String(""));
    QString out;
    // "A" gives "41". Codes below 16 give a single digit (tab gives "9"), so the output is not
    // always in pairs.
    for (QChar c : s) out += QString::number(c.unicode(), 16);
    return out;
}

QString Hex::decodedHexString(const QString& s) {
    QByteArray bytes;
    // Stepping by two while i+1 is in range drops a last odd digit: "414" decodes to "A".
    for (qsizetype i = 0; i + 1 < s.size(); i += 2) {
        const int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        // A high digit of 8 or more would make a byte of 0x80 or above; one bad pair empties the
        // whole result.
        if (hi < 0 || lo < 0 || hi >= 8) return QString(QLatin1String(""));
        bytes.append(static_cast<char>(hi * 16 + lo));
    }
    return QString::fromLatin1(bytes);
}

QString ZTDataExtension::asHex(const QByteArray& data) { return QString::fromLatin1(data.toHex()); }

// ---- Colours -----------------------------------------------------------------------

namespace {
// A component as a byte, truncated. QColor keeps 16-bit components (n/255 is stored
// as n × 257), so dividing by 257 is exact where multiplying a float by 255 is not.
int byteOf(quint16 component) { return component / 257; }

struct Rgb {
    // Components as QColor reports them, normally 0–1.
    float r, g, b, a;
};
Rgb componentsOf(const QColor& color) {
    // Extended-RGB colours are kept as they are so components outside 0–1 survive; other specs are
    // converted to RGB.
    const QColor c = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

// The C library's reading of a leading number ("0.5abc" is 0.5, "x" is 0).
float leadingFloat(const QString& s) {
    const QByteArray latin = s.trimmed().toLatin1();
    // strtof stops at the first character that cannot continue a number and gives 0 when none
    // starts one.
    return std::strtof(latin.constData(), nullptr);
}

QColor makeColor(float r, float g, float b, float a) {
    for (float v : {r, g, b, a})
        if (!std::isfinite(v)) return QColor();
    // Only alpha is clamped; the colour components are passed as given.
    return QColor::fromRgbF(r, g, b, std::clamp(a, 0.0f, 1.0f));
}
}  // namespace

QString ZTColorExtension::hexForInt(int value) {
    if (value < 0 || value > 15) return QString();
    // 11 gives "B"; letters are upper case.
    return value < 10 ? QString::number(value) : QString(QLatin1Char(static_cast<char>('A' + value - 10)));
}

QString ZTColorExtension::hexadecimalString(const QColor& color) {
    // Alpha is dropped; only red, green and blue are written.
    const QRgba64 c = color.toRgb().rgba64();
    QString out;
    for (quint16 comp : {c.red(), c.green(), c.blue()}) {
        const int byte = byteOf(comp);
        // Red at full 65535 / 257 = 255 gives "F" + "F".
        out += hexForInt(byte / 16) + hexForInt(byte % 16);
    }
    return out;
}

int ZTColorExtension::hexToInt(const QString& s) {
    long long v = 0;
    // An empty string gives 0.
    for (QChar c : s.toUpper()) {
        const int d = hexDigit(c);
        if (d < 0) return -1;
        // Only the low 32 bits are kept, so more than eight digits lose the leading ones.
        v = (v * 16 + d) & 0xffffffffLL;
    }
    return static_cast<int>(static_cast<uint32_t>(v));
}

QColor ZTColorExtension::colorWithHexadecimalString(const QString& s) {
    QString digits = s.startsWith(QLatin1Char('#')) ? s.mid(1) : s;
    // "#FFF" becomes "FFFFFF" by doubling each digit.
    if (digits.size() == 3) digits = QString(digits[0]) + digits[0] + digits[1] + digits[1] + digits[2] + digits[2];
    // Any length other than 3 or 6 after the optional "#" answers an invalid colour.
    if (digits.size() != 6) return QColor();
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        rgb[i] = hexToInt(digits.mid(i * 2, 2));
        if (rgb[i] < 0) return QColor();
    }
    return colorFromRed(rgb[0], rgb[1], rgb[2]);
}

QString ZTColorExtension::colorToString(const QColor& color) {
    const Rgb c = componentsOf(color);
    // Opaque red becomes "1.000000/0.000000/0.000000/1.000000".
    return QString::asprintf("%f/%f/%f/%f", double(c.r), double(c.g), double(c.b), double(c.a));
}

QColor ZTColorExtension::colorWithString(const QString& s) {
    const QStringList parts = s.split(QLatin1Char('/'));
    float v[4] = {0, 0, 0, 0};
    // Missing parts stay 0, so "1/0/0" has alpha 0; parts after the fourth are ignored.
    for (int i = 0; i < 4 && i < parts.size(); ++i) v[i] = leadingFloat(parts[i]);
    return makeColor(v[0], v[1], v[2], v[3]);
}

QColor ZTColorExtension::darkerColourBy(const QColor& color, float amount) {
    if (amount < 0) return QColor();
    Rgb c = componentsOf(color);
    float r = c.r - amount, g = c.g - amount, b = c.b - amount;
    // What one component cannot give up is taken from the other two, half each.
    if (r < 0) { g += r / 2; b += r / 2; }
    if (g < 0) { b += g / 2; r += g / 2; }
    if (b < 0) { g += b / 2; r += b / 2; }
    return makeColor(r, g, b, c.a);
}

QColor ZTColorExtension::lighterColourBy(const QColor& color, float amount) {
    if (amount < 0) return QColor();
    Rgb c = componentsOf(color);
    float r = c.r + amount, g = c.g + amount, b = c.b + amount;
    // Mirror of darkerColourBy: (0.9,0.5,0.5) with 0.2 gives r=1.1, and g and b gain 0.05 each to
    // 0.75, r staying 1.1.
    if (r > 1) { g += (r - 1) / 2; b += (r - 1) / 2; }
    if (g > 1) { b += (g - 1) / 2; r += (g - 1) / 2; }
    if (b > 1) { g += (b - 1) / 2; r += (b - 1) / 2; }
    return makeColor(r, g, b, c.a);
}

Shadow ZTShadowExtension::initWithColor(const QColor& color, const QSizeF& offset, float blurRadius) {
    // Aggregate initialisation in field order.
    return Shadow{color, offset, blurRadius};
}

// ---- Sizes -------------------------------------------------------------------------

uint64_t NSTaskExtension::sizeOfFolder(const QString& path) {
    QProcess du;
    // The modifier runs in the child between fork and exec.
    du.setChildProcessModifier(TerminationSignal::restoreForChild);
    // -k reports kilobytes and -d 0 prints only the total line for the path.
    du.start(QStringLiteral("/usr/bin/du"), {QStringLiteral("-k"), QStringLiteral("-d"), QStringLiteral("0"), path});
    // Waits without a time limit; a tool that could not start or did not finish gives 0.
    if (!du.waitForFinished(-1)) return 0;
    // "1234\t/path": the number before the tab, in kilobytes.
    const QByteArray out = du.readAllStandardOutput();
    // strtod reads the leading number: "1234\t/path" gives 1234, so 1263616 bytes.
    const double kb = std::strtod(out.constData(), nullptr);
    if (!std::isfinite(kb) || kb <= 0) return 0;
    return static_cast<uint64_t>(kb) * 1024;
}

uint64_t ZTFileManagerAdditions::sizeOfFile(const QString& path) {
    struct stat st {};
    // lstat measures a link itself; an empty path or a failed stat gives 0.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

uint64_t ZTFileManagerAdditions::sizeOfDirectory(const QString& path) {
    uint64_t total = 0;
    // Hidden and system entries count too; folders' own entries are added, and linked folders are
    // not descended into since FollowSymlinks is not set.
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) total += sizeOfFile(it.next());
    return total;
}

// ---- Relaunch ----------------------------------------------------------------------

QStringList Relaunch::relaunchCommand(const QString& executable, qint64 pid) {
    // A tiny shell waits for this process to be gone, so the new one never meets it.
    return {QStringLiteral("/bin/sh"), QStringLiteral("-c"),
            QStringLiteral("while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done; exec \"$0\""), executable,
            QString::number(pid)};
}

bool Relaunch::relaunch() {
    // Settings made just before this call are written first: the defaults store saves
    // on the event loop, which is not run again once the program quits.
    UserDefaults::standard().synchronize();
    // The first element is the shell; the rest are its arguments.
    const QStringList cmd = relaunchCommand(QCoreApplication::applicationFilePath(), QCoreApplication::applicationPid());
    // Without the waiter nothing would start the program again: stay.
    if (!QProcess::startDetached(cmd.first(), cmd.mid(1))) return false;
    // Only asks the event loop to end; true is returned at once.
    QCoreApplication::quit();
    return true;
}

// ---- Dates -------------------------------------------------------------------------

QString ZTDateExtension::dateFormatString() { return QStringLiteral("yyyy-MM-dd"); }
QString ZTDateExtension::timeFormatString() { return QStringLiteral("HH:mm:ss"); }
QString ZTDateExtension::timestampFormatString() { return QStringLiteral("yyyy-MM-dd HH:mm:ss"); }
// The database format is the same as the timestamp format.
QString ZTDateExtension::dbFormatString() { return timestampFormatString(); }

QString ZTDateExtension::string(const QDateTime& date) { return stringWithFormat(date, timestampFormatString()); }

QString ZTDateExtension::stringWithFormat(const QDateTime& date, const QString& format) {
    return DateFormat::format(date, format);
}

QString ZTDateExtension::stringWithDateStyle(const QDateTime& date, int dateStyle, int timeStyle) {
    // Out-of-range styles are clamped: 7 becomes 4 (full), -1 becomes 0 (none).
    auto style = [](int s) { return static_cast<DateFormat::Style>(std::clamp(s, 0, 4)); };
    return DateFormat::format(date, style(dateStyle), style(timeStyle));
}

QString ZTDateExtension::stringFromDate(const QDateTime& date) { return string(date); }
QString ZTDateExtension::stringFromDate(const QDateTime& date, const QString& format) {
    return stringWithFormat(date, format);
}

QDateTime ZTDateExtension::dateFromString(const QString& text, const QString& format) {
    return DateFormat::parse(text, format);
}
QDateTime ZTDateExtension::dateFromString(const QString& text) { return dateFromString(text, timestampFormatString()); }

QDateTime ZTDateExtension::beginningOfDay(const QDateTime& date) {
    // Midnight of the date's local calendar day.
    return QDateTime(date.toLocalTime().date(), QTime(0, 0));
}

QDateTime ZTDateExtension::beginningOfWeek(const QDateTime& date) { return DateFormat::startOfWeek(date); }

// With weekday 1..7, a Sunday moves 6 days ahead and a Saturday stays put; the time of day is
// kept.
QDateTime ZTDateExtension::endOfWeek(const QDateTime& date) { return date.addDays(7 - weekday(date)); }

int ZTDateExtension::weekday(const QDateTime& date) { return DateFormat::weekday(date); }

namespace {
// An invalid (default) time means now, so callers can pass a fixed time.
QDateTime orNow(const QDateTime& now) { return now.isValid() ? now : QDateTime::currentDateTime(); }
}  // namespace

int ZTDateExtension::daysAgo(const QDateTime& date, const QDateTime& now) {
    return DateFormat::daysBetween(date, orNow(now));
}

int ZTDateExtension::daysAgoAgainstMidnight(const QDateTime& date, const QDateTime& now) {
    const qint64 t = orNow(now).secsTo(beginningOfDay(date));  // negative in the past
    // Truncating division drops part days: yesterday at 15:00 against today at 10:00 spans 34
    // hours from midnight, giving 1; dates later than now give 0 or less.
    return static_cast<int>(-t / 86400);
}

QString ZTDateExtension::stringDaysAgoAgainstMidnight(const QDateTime& date, bool againstMidnight, const QDateTime& now) {
    const int days = againstMidnight ? daysAgoAgainstMidnight(date, now) : daysAgo(date, now);
    if (days == 0) return ZTLocalizedString("Today");
    if (days == 1) return ZTLocalizedString("Yesterday");
    // The looked-up text keeps a "%d" placeholder that is replaced with the count.
    return ZTLocalizedString("%d days ago").replace(QLatin1String("%d"), QString::number(days));
}

QString ZTDateExtension::stringDaysAgo(const QDateTime& date, const QDateTime& now) {
    return stringDaysAgoAgainstMidnight(date, true, now);
}

QString ZTDateExtension::stringForDisplayFromDate(const QDateTime& date, bool prefixed, const QDateTime& now) {
    const QDateTime current = orNow(now);
    QString format;
    // Only times strictly after today's midnight show a clock time; midnight itself falls to the
    // other branch.
    if (date > beginningOfDay(current)) {
        format = prefixed ? QStringLiteral("'at' h:mm a") : QStringLiteral("h:mm a");
    } else {
        // "Within the last week" means the last 168 hours, not calendar days.
        if (date > current.addDays(-7)) format = QStringLiteral("EEEE");
        else if (current.toLocalTime().date().year() > date.toLocalTime().date().year()) format = QStringLiteral("MMM d, yyyy");
        else format = QStringLiteral("MMM d");
        if (prefixed) format.prepend(QStringLiteral("'on' "));
    }
    return DateFormat::format(date, format);
}

// Not prefixed, measured against the current time.
QString ZTDateExtension::stringForDisplayFromDate(const QDateTime& date) { return stringForDisplayFromDate(date, false); }
