#include "platform/CharsetDetection.h"

#include "platform/SafeFile.h"

#include <QStringList>

#include <uchardet/uchardet.h>
#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <memory>

namespace {

struct Alias {
    const char* detected;   // the detector's name (compared ignoring case)
    const char* converter;  // the converter that reads such files
};

// Names the detector answers that are not converter names, or that name a narrower
// table than the one the files are written in.
constexpr Alias kAliases[] = {
    {"UHC", "windows-949"},          // Korean Windows (unified Hangul code)
    {"EUC-KR", "windows-949"},       // its superset reads every EUC-KR file too
    {"TIS-620", "windows-874"},      // Thai Windows adds quotes, dashes, the ellipsis
    {"ASCII", "UTF-8"},
    {"US-ASCII", "UTF-8"},
    {"ISO-8859-1", "windows-1252"},  // the web's rule: Latin-1 labels mean Windows-1252
    {"EUC-CN", "GB2312"},
    {"MAC-CENTRALEUROPE", "x-mac-centraleurroman"},
    {"MAC-CYRILLIC", "x-mac-cyrillic"},
    // ICU's names for Hebrew in logical and visual order: the same table.
    {"ISO-8859-8-I", "ISO-8859-8"},
    {"ISO-8859-8-E", "ISO-8859-8"},
};

// ICU's confidence from which a guess is taken before the user's default encoding,
// and from which it is taken before uchardet's answer.
constexpr int kFairlySure = 30;
constexpr int kSure = 50;

// Detected converter names whose files one of the menu's entries reads, though under
// another name.
struct Superset {
    const char* converter;
    const char* menuName;  // IANA name of the menu entry
};
constexpr Superset kSupersets[] = {
    {"windows-949", "cp949"},        {"windows-874", "cp874"},      {"windows-950", "cp950"},
    {"windows-1252", "ISO-8859-1"},  {"GB2312", "GB_2312-80"},      {"UTF-16LE", "UTF-16"},
    {"UTF-16BE", "UTF-16"},          {"UTF-8", "UTF-8"},            {"x-mac-cyrillic", "x-mac-cyrillic"},
    {"x-mac-centraleurroman", "x-mac-centraleurroman"},
};

struct DetectorDeleter {
    void operator()(uchardet_t d) const { uchardet_delete(d); }
};

bool converterExists(const QByteArray& name) {
    if (name.isEmpty()) return false;
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(name.constData(), &status);
    if (c) ucnv_close(c);
    return U_SUCCESS(status) && c;
}

// ICU's own name of the table a converter name opens ("" when unknown).
QByteArray canonicalName(const QByteArray& name) {
    if (name.isEmpty()) return {};
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(name.constData(), &status);
    if (!c || U_FAILURE(status)) return {};
    status = U_ZERO_ERROR;
    QByteArray out(ucnv_getName(c, &status));
    ucnv_close(c);
    return U_SUCCESS(status) ? out : QByteArray();
}

}  // namespace

QString CharsetDetection::converterNameForCharset(const QString& charset) {
    const QString name = charset.trimmed();
    for (const Alias& a : kAliases)
        if (name.compare(QLatin1String(a.detected), Qt::CaseInsensitive) == 0) return QString::fromLatin1(a.converter);
    return name;
}

namespace {

std::optional<QString> uchardetAnswer(const QByteArray& bytes) {
    std::unique_ptr<struct uchardet, DetectorDeleter> detector(uchardet_new());
    if (!detector) return std::nullopt;
    if (uchardet_handle_data(detector.get(), bytes.constData(), size_t(bytes.size())) != 0) return std::nullopt;
    uchardet_data_end(detector.get());
    const char* answer = uchardet_get_charset(detector.get());
    const QString detected = answer ? QString::fromLatin1(answer).trimmed() : QString();
    if (detected.isEmpty()) return std::nullopt;
    return CharsetDetection::converterNameForCharset(detected);
}

struct IcuDetectorDeleter {
    void operator()(UCharsetDetector* d) const { ucsdet_close(d); }
};

}  // namespace

std::vector<CharsetDetection::Guess> CharsetDetection::icuGuesses(const QByteArray& bytes) {
    std::vector<Guess> guesses;
    if (bytes.isEmpty() || bytes.size() > kMaxBytes) return guesses;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, IcuDetectorDeleter> detector(ucsdet_open(&status));
    if (U_FAILURE(status) || !detector) return guesses;
    ucsdet_setText(detector.get(), bytes.constData(), int32_t(bytes.size()), &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status) || !matches) return guesses;
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode s = U_ZERO_ERROR;
        const char* name = ucsdet_getName(matches[i], &s);
        const int confidence = ucsdet_getConfidence(matches[i], &s);
        if (U_FAILURE(s) || !name) continue;
        const QString converter = converterNameForCharset(QString::fromLatin1(name));
        if (!converterExists(converter.toLatin1())) continue;
        guesses.push_back({converter, confidence});
    }
    return guesses;
}

std::optional<QString> CharsetDetection::detect(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > kMaxBytes) return std::nullopt;
    if (std::optional<QString> answer = uchardetAnswer(bytes)) return answer;
    const std::vector<Guess> guesses = icuGuesses(bytes);
    if (guesses.empty()) return std::nullopt;
    return guesses.front().converter;
}

std::optional<QString> CharsetDetection::readableEncoding(const QByteArray& bytes, const QString& preferred,
                                                          const QString& fallback,
                                                          const std::function<bool(const QString&)>& reads) {
    if (!reads || bytes.size() > kMaxBytes) return std::nullopt;
    QStringList tried;
    const auto tryOne = [&](const QString& name) -> bool {
        if (name.isEmpty() || tried.contains(name, Qt::CaseInsensitive)) return false;
        tried << name;
        return reads(name);
    };
    if (tryOne(preferred)) return preferred;
    if (bytes.isEmpty()) return std::nullopt;
    // On short texts each detector is often wrong, seldom both the same way: an answer
    // they share comes first, then one ICU is sure of, then uchardet's.
    const std::optional<QString> answer = uchardetAnswer(bytes);
    const std::vector<Guess> guesses = icuGuesses(bytes);
    if (answer) {
        const QByteArray table = canonicalName(answer->toLatin1());
        for (const Guess& g : guesses)
            if (!table.isEmpty() && canonicalName(g.converter.toLatin1()) == table && tryOne(*answer)) return answer;
    }
    if (!guesses.empty() && guesses.front().confidence >= kSure && tryOne(guesses.front().converter))
        return guesses.front().converter;
    if (answer && tryOne(*answer)) return answer;
    for (const Guess& g : guesses)
        if (g.confidence >= kFairlySure && tryOne(g.converter)) return g.converter;
    if (tryOne(fallback)) return fallback;
    for (const Guess& g : guesses)
        if (tryOne(g.converter)) return g.converter;
    return std::nullopt;
}

std::optional<QString> CharsetDetection::detectFile(const QString& path) {
    // A pipe or device named like a subtitle file would block or never end.
    const SafeFile::ReadResult file = SafeFile::read(path, kMaxBytes);
    if (!file.ok()) return std::nullopt;
    return detect(file.bytes);
}

const TextEncoding::Entry* CharsetDetection::menuEntryForCharset(const QString& charset) {
    const QString converter = converterNameForCharset(charset);
    if (converter.isEmpty()) return nullptr;
    if (const TextEncoding::Entry* e = TextEncoding::findByName(converter)) return e;
    for (const Superset& s : kSupersets)
        if (converter.compare(QLatin1String(s.converter), Qt::CaseInsensitive) == 0)
            return TextEncoding::findByName(QString::fromLatin1(s.menuName), true);
    // Otherwise the entry that reads with the very same table ("SHIFT_JIS" and
    // "Shift_JIS", "BIG5" and "Big5", "WINDOWS-1251" and "windows-1251").
    const QByteArray wanted = canonicalName(converter.toLatin1());
    if (wanted.isEmpty() || !converterExists(converter.toLatin1())) return nullptr;
    for (const TextEncoding::Entry& e : TextEncoding::subtitleEncodings())
        if (canonicalName(QByteArray(e.converterName)) == wanted) return &e;
    return nullptr;
}
