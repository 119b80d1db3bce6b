#include "utilities/ZTFunctions.h"

#include "platform/MainThreadFiles.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "platform/StringTable.h"
#include "platform/TextEncoding.h"
#include "platform/UserDefaults.h"
#include "utilities/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkInformation>
#include <QUuid>

#include <cmath>
#include <limits>

namespace {

// Appends one path component the way the library paths are built: exactly one
// separator between the parts, whatever the root ends with.
QString appendComponent(const QString& root, const QString& component) {
    if (root.isEmpty()) return component;
    if (root.endsWith(QLatin1Char('/'))) return root + component;
    return root + QLatin1Char('/') + component;
}

bool existsAt(const QString& path) {
    // A dangling link or a plain file of that name blocks creation as well.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

bool makeFolder(const QString& path) {
    if (existsAt(path)) return QFileInfo(path).isDir();
    return QDir().mkpath(path);
}

// The C library's "%d"-style integer of a part of a time code: leading blanks, an
// optional sign, digits; 0 when there are none.
long long leadingInteger(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) negative = t[i++] == QLatin1Char('-');
    long long v = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        if (v > std::numeric_limits<int>::max()) break;  // what intValue answers for huge numbers
        v = v * 10 + (t[i].unicode() - '0');
    }
    return negative ? -v : v;
}

}  // namespace

// ---- Text lookup and identifiers ------------------------------------------------

QString ZTLocalizedString(const QString& key) { return StringTable::lookup(key); }

QString ZTUUID() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// ---- Folders and library files ----------------------------------------------------

QString ZTDefaultArchivePath() {
    return appendComponent(StandardPaths::documentsFolder(), QStringLiteral("Marquetide.mqlib"));
}

QString ZTCurrentArchivePath() {
    // Start-up writes the key before anything asks for a path. Should it be missing
    // or hold something other than a path, the default library is answered rather
    // than an empty root, which would put the library files into whatever folder
    // the program was started from.
    const QString stored = UserDefaults::standard().stringForKey(SettingsKey::ArchivePath);
    if (stored.trimmed().isEmpty()) return ZTDefaultArchivePath();
    return StandardPaths::expandTilde(stored);
}

QString ZTCurrentWorkingPath() { return appendComponent(ZTCurrentArchivePath(), QStringLiteral("Marquetide.plist")); }
QString ZTCurrentWorkingDataPath() { return ZTCurrentWorkingPath(); }
QString ZTCurrentMetadataPath() { return appendComponent(ZTCurrentArchivePath(), QStringLiteral("Metadata.plist")); }
QString ZTCurrentParagraphStylesPath() { return appendComponent(ZTCurrentArchivePath(), QStringLiteral("styles.plist")); }
QString ZTArchiveDataPath() { return appendComponent(ZTCurrentArchivePath(), QStringLiteral("Data")); }

// The library's folder and the support folder hold the program's own files.
[[maybe_unused]] const bool kOwnFoldersTold = (MainThreadFiles::setOwnFolders([] {
    return QStringList{ZTCurrentArchivePath(), StandardPaths::appSupportFolder()};
}), true);

QString ZTDefaultAppSupportFolder() {
    ZTMakeAppSupportFolder();
    return StandardPaths::appSupportFolder();
}

QString ZTDefaultImageCacheFolder() { return appendComponent(StandardPaths::appSupportFolder(), QStringLiteral("Cache")); }

QString ZTDefaultTempFolder() {
    ZTMakeTempFolder();
    return appendComponent(StandardPaths::appSupportFolder(), QStringLiteral("Temp"));
}

bool ZTMakeAppSupportFolder() { return makeFolder(StandardPaths::appSupportFolder()); }

bool ZTMakeTempFolder() {
    ZTMakeAppSupportFolder();
    return makeFolder(appendComponent(StandardPaths::appSupportFolder(), QStringLiteral("Temp")));
}

bool ZTCreateImageCacheFolder() {
    ZTMakeAppSupportFolder();
    return makeFolder(ZTDefaultImageCacheFolder());
}

void ZTEmptyImageCacheFolder() {
    const QString cache = ZTDefaultImageCacheFolder();
    const QFileInfo info(cache);
    if (info.isSymLink()) {
        // Remove the link itself, never what it points to.
        QFile::remove(cache);
        return;
    }
    if (info.isDir()) QDir(cache).removeRecursively();
}

Value ZTBookAvailableStyles() {
    const Plist::ReadResult r = Plist::readFile(ZTCurrentParagraphStylesPath());
    if (!r.ok()) return Value();
    const Value styles = r.value.value(QStringLiteral("styles"));
    return styles.isArray() ? styles : Value();
}

Value ZTDefaultXML() {
    Value keywords = Value::dict();
    for (const char* word : {"Favorite", "Family", "Kids", "Vacation", "Holiday", "Nature", "Sports"})
        keywords.set(QString::fromLatin1(word), QString::fromLatin1(word));
    return Value::dict({
        {QStringLiteral("Major Version"), 1},
        {QStringLiteral("Minor Version"), 0},
        // The first library names its Data folder here, not the library folder.
        {QStringLiteral("Archive Path"), StandardPaths::abbreviateWithTilde(ZTArchiveDataPath())},
        {QStringLiteral("Library"), Value::array()},
        {QStringLiteral("KeywordsList"), keywords},
        {QStringLiteral("MasterList"), Value::dict()},
    });
}

Value ZTDefaultDataModel() { return Value::dict(); }

Value ZTDefaultChapterXML() { return Value::dict({{QStringLiteral("Chapters"), Value::array()}}); }

QString ZTHelperExecutablePath() {
    return appendComponent(QCoreApplication::applicationDirPath(), QStringLiteral("MarquetideHelper"));
}

bool ZTCheckHelper() {
    const QFileInfo helper(ZTHelperExecutablePath());
    return helper.isFile() && helper.isExecutable();
}

// ---- Time, sizes, rates -----------------------------------------------------------

namespace {
struct Clock {
    int h, m, s;
};
// Seconds rounded to whole seconds (halves away from zero), split into h/m/s.
// Callers have already checked that the value is above 0.01.
Clock splitSeconds(float seconds) {
    const double rounded = std::round(static_cast<double>(seconds));
    const int n = rounded >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(rounded);
    return {n / 3600, (n % 3600) / 60, n % 60};
}
bool hasTime(float seconds) { return static_cast<double>(seconds) > 0.01; }  // false for NaN
}  // namespace

QString ZTConvertSecsToString(float seconds) { return ZTConvertSecsToString(seconds, ZTLocalizedString("N/A")); }

QString ZTConvertSecsToString(float seconds, const QString& notAvailable) {
    if (!hasTime(seconds)) return notAvailable;
    const Clock c = splitSeconds(seconds);
    if (c.h > 0) return QString::asprintf("%d:%02d:%02d", c.h, c.m, c.s);
    return QString::asprintf("%d:%.2d", c.m, c.s);
}

QString ZTConvertSecsToTimeString(float seconds) {
    if (!hasTime(seconds)) return ZTLocalizedString("N/A");
    const Clock c = splitSeconds(seconds);
    // "1 minute", "26 seconds", "1 hour 5 seconds": singular for one, and a unit that
    // is zero is left out (a whole duration rounded to zero seconds still says so).
    QStringList parts;
    auto unit = [&parts](int n, const char* one, const char* many) {
        parts << QString::number(n) + QLatin1Char(' ') + ZTLocalizedString(n == 1 ? one : many);
    };
    if (c.h > 0) unit(c.h, "hour", "hours");
    if (c.m > 0) unit(c.m, "minute", "minutes");
    if (c.s > 0 || parts.isEmpty()) unit(c.s, "second", "seconds");
    return parts.join(QLatin1Char(' '));
}

QString ZTFormattedFileSizeWithBytes(double bytes) {
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    // Single precision throughout, so the figures are the ones users know.
    float v = static_cast<float>(bytes);
    int i = 0;
    while (v >= 1024.0f && i < 4) {
        v *= 1.0f / 1024.0f;
        ++i;
    }
    if (!std::isfinite(v)) return ZTLocalizedString("N/A");
    const QString unit = ZTLocalizedString(units[i]);
    const float fraction = v - std::trunc(v);
    const char* format = fraction > 0.01f ? "%.2f " : "%.0f ";
    return QString::asprintf(format, static_cast<double>(v)) + unit;
}

QString ZTBitRateInMovie(double bitsPerSecond) {
    if (!std::isfinite(bitsPerSecond)) bitsPerSecond = 0;
    if (bitsPerSecond < 1023.0) {
        const int whole = bitsPerSecond <= std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                                            : static_cast<int>(bitsPerSecond);
        return QString::asprintf("%i bits/sec", whole);
    }
    const double k = bitsPerSecond / 1024.0;
    if (k < 1023.0) return QString::asprintf("%1.2f kbits/sec", k);
    return QString::asprintf("%1.2f mbits/sec", k / 1024.0);
}

// ---- Ratings and names ------------------------------------------------------------

QString ZTGenerateRating(int stars) {
    if (stars < 1 || stars > 5) return QString(QLatin1String(""));
    return ZTLocalizedString("StarMark").repeated(stars);
}

QString ZTGrenerateRatingString(int stars) {
    if (stars < 1) return QStringLiteral(" ");
    return QString::number(stars) + ZTLocalizedString("StarMark");
}

QString ZTDocumentStringFromType(int type) {
    if (type < 0) return QString(QLatin1String(""));
    static const char* const names[] = {"Project", "PlayList", "MovieTrailer", "Folder", "SmartFolder"};
    return ZTLocalizedString(names[type < 4 ? type : 4]);
}

QString ZTGenerateSequenceStringFromArray(const Value& array) {
    return array.toStringList().join(QStringLiteral(", "));
}

// ---- Text encodings ---------------------------------------------------------------

uint32_t ZTConvertCFEncodingToEncodingName(const QString& charsetName) {
    return TextEncoding::nsEncodingForName(charsetName);
}

uint32_t ZTConvertCFEncodingToNSStringEncoding(uint32_t cfEncoding) {
    return TextEncoding::nsEncodingForCF(cfEncoding);
}

QString ZTEncodingNameFromNSStringEncoding(uint32_t nsEncoding) {
    return TextEncoding::displayNameForNSEncoding(nsEncoding);
}

// ---- Four-character codes and time codes ------------------------------------------

uint32_t ZTStringToInt(const QString& string) {
    if (string.size() > 4) return 0;
    QByteArray bytes = string.toUtf8();
    while (bytes.size() < 4) bytes.append(' ');
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i) code = (code << 8) | static_cast<uint8_t>(bytes[i]);
    return code;
}

uint32_t ZTConvertIntFromOSTypeString(const QString& string) { return ZTStringToInt(string); }

long long ZTConvertStringToClosedCaptionValue(const QString& timeCode, double framesPerSecond) {
    if (timeCode.isNull()) return 0;
    const QStringList dotParts = timeCode.split(QLatin1Char('.'));
    if (dotParts.size() < 2) return 0;
    const QStringList clock = dotParts[0].split(QLatin1Char(':'));
    if (clock.size() < 3) return 0;
    const long long secs = leadingInteger(clock[0]) * 3600 + leadingInteger(clock[1]) * 60 + leadingInteger(clock[2]);
    const double frames = static_cast<double>(secs) * framesPerSecond + static_cast<double>(leadingInteger(dotParts[1]));
    if (!std::isfinite(frames) || std::fabs(frames) > 9.0e18) return 0;
    return static_cast<long long>(frames);
}

// ---- Colours ----------------------------------------------------------------------

QString htmlCodeFromNSColor(const QColor& color) {
    // QColor keeps 16-bit components (n/255 is stored as n × 257): dividing by 257
    // truncates exactly where multiplying a float by 255 would land just below n.
    const QRgba64 c = color.toRgb().rgba64();
    return QString::asprintf("#%02x%02x%02x", c.red() / 257, c.green() / 257, c.blue() / 257).toUpper();
}

QColor htmlCodeToNSColor(const QString& code) {
    return colorFromRed(static_cast<int>(hexStringToInt(code.mid(1, 2))), static_cast<int>(hexStringToInt(code.mid(3, 2))),
                        static_cast<int>(hexStringToInt(code.mid(5, 2))));
}

unsigned hexStringToInt(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    if (i + 1 < text.size() && text[i] == QLatin1Char('0') && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X')))
        i += 2;
    unsigned long long v = 0;
    for (; i < text.size(); ++i) {
        const int d = QChar(text[i]).unicode() < 128 ? QByteArray("0123456789abcdef").indexOf(static_cast<char>(text[i].toLower().unicode())) : -1;
        if (d < 0) break;
        v = std::min<unsigned long long>(v * 16 + static_cast<unsigned>(d), std::numeric_limits<unsigned>::max());
    }
    return static_cast<unsigned>(v);
}

QColor colorFromRed(int red, int green, int blue) {
    return QColor::fromRgbF(static_cast<float>(red / 255.0), static_cast<float>(green / 255.0), static_cast<float>(blue / 255.0), 1.0f);
}

// ---- Other ------------------------------------------------------------------------

bool ZTCheckNetwork() {
    // Asks the desktop's network service; no traffic is sent. Unknown counts as down.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return false;
    return QNetworkInformation::instance()->reachability() == QNetworkInformation::Reachability::Online;
}

QImage createImageWithName(const QString& fileName) {
    if (fileName.isEmpty() || fileName.contains(QStringLiteral(".."))) return QImage();
    const QString base = QStringLiteral(":/images/") + fileName;
    for (const QString& candidate : {base, base + QStringLiteral(".png"), base + QStringLiteral(".svg")}) {
        if (!QFileInfo::exists(candidate)) continue;
        QImage image(candidate);
        if (!image.isNull()) return image;
    }
    return QImage();
}

Value ZTMetadataForWeb() { return Value(); }

void ZTPlayAcceptDrop() {}
