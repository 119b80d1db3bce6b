#include "platform/TextEncoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <array>
#include <climits>
#include <memory>

namespace {

constexpr uint32_t kNSOther = 0x80000000u;  // Cocoa numbers of encodings without a small number

// ICU lacks three of the encodings; each is read with its nearest relative:
// Mac Ukrainian with Mac Cyrillic (whose current form holds the Ukrainian letters),
// Shift JIS X0213 with Shift JIS (the JIS X 0208 part), Mac Korean with EUC-KR.
// Several names mean, in ICU, an older or narrower table than the files people have:
// "GB_2312-80" is the raw 94x94 set (no ordinary EUC-CN file reads), cp949/cp950/cp874
// are IBM's tables without the UHC syllables, the euro sign, curly quotes and the
// ellipsis that Windows writes. Those entries read with the Windows tables. Files
// labelled ISO-8859-1 are in practice Windows-1252 (quotes, dashes, the euro sign
// in 0x80-0x9F), so they read with that superset, as web browsers do.
constexpr std::array<TextEncoding::Entry, 37> kTable{{
    {0x08000100, 4, "UTF-8", "Unicode (UTF-8)", "UTF-8"},
    {0x0100, 10, "UTF-16", "Unicode (UTF-16)", "UTF-16"},
    {0x0201, 5, "ISO-8859-1", "Western (ISO Latin 1)", "windows-1252"},
    {0x0000, 30, "macintosh", "Western (Mac OS Roman)", "macintosh"},
    {0x0202, 9, "ISO-8859-2", "Central European (ISO Latin 2)", "ISO-8859-2"},
    {0x001D, kNSOther | 0x001D, "x-mac-centraleurroman", "Central European (Mac OS)", "x-mac-centraleurroman"},
    {0x0501, 15, "windows-1250", "Central European (Windows Latin 2)", "windows-1250"},
    {0x0205, kNSOther | 0x0205, "ISO-8859-5", "Cyrillic (ISO 8859-5)", "ISO-8859-5"},
    {0x0007, kNSOther | 0x0007, "x-mac-cyrillic", "Cyrillic (Mac OS)", "x-mac-cyrillic"},
    {0x0A02, kNSOther | 0x0A02, "KOI8-R", "Cyrillic (KOI8-R)", "KOI8-R"},
    {0x0502, 11, "windows-1251", "Cyrillic (Windows)", "windows-1251"},
    {0x0098, kNSOther | 0x0098, "x-mac-ukrainian", "Ukrainian (Mac OS)", "x-mac-cyrillic"},
    {0x0207, kNSOther | 0x0207, "ISO-8859-7", "Greek (ISO 8859-7)", "ISO-8859-7"},
    {0x0503, 13, "windows-1253", "Greek (Windows)", "windows-1253"},
    {0x0A01, kNSOther | 0x0A01, "Shift_JIS", "Japanese (Shift JIS)", "Shift_JIS"},
    {0x0820, 21, "ISO-2022-JP", "Japanese (ISO 2022-JP)", "ISO-2022-JP"},
    {0x0920, 3, "EUC-JP", "Japanese (EUC)", "EUC-JP"},
    {0x0628, kNSOther | 0x0628, "Shift_JISX0213", "Japanese (Shift JIS X0213)", "Shift_JIS"},
    {0x0A03, kNSOther | 0x0A03, "Big5", "Traditional Chinese (Big 5)", "Big5"},
    {0x0A06, kNSOther | 0x0A06, "Big5-HKSCS", "Traditional Chinese (Big 5 HKSCS)", "Big5-HKSCS"},
    {0x0423, kNSOther | 0x0423, "cp950", "Traditional Chinese (Windows, DOS)", "windows-950"},
    {0x0840, kNSOther | 0x0840, "ISO-2022-KR", "Korean (ISO 2022-KR)", "ISO-2022-KR"},
    {0x0003, kNSOther | 0x0003, "x-mac-korean", "Korean (Mac OS)", "EUC-KR"},
    {0x0422, kNSOther | 0x0422, "cp949", "Korean (Windows, DOS)", "windows-949"},
    {0x0206, kNSOther | 0x0206, "ISO-8859-6", "Arabic (ISO 8859-6)", "ISO-8859-6"},
    {0x0419, kNSOther | 0x0419, "cp864", "Arabic (DOS)", "cp864"},
    {0x0208, kNSOther | 0x0208, "ISO-8859-8", "Hebrew (ISO 8859-8)", "ISO-8859-8"},
    {0x0505, kNSOther | 0x0505, "windows-1255", "Hebrew (Windows)", "windows-1255"},
    {0x041D, kNSOther | 0x041D, "cp874", "Thai (Windows, DOS)", "windows-874"},
    {0x0630, kNSOther | 0x0630, "GB_2312-80", "Simplified Chinese (GB 2312)", "GB2312"},
    {0x0A05, kNSOther | 0x0A05, "HZ-GB-2312", "Simplified Chinese (HZ GB 2312)", "HZ-GB-2312"},
    {0x0632, kNSOther | 0x0632, "GB18030", "Simplified Chinese (GB 18030)", "GB18030"},
    {0x0508, kNSOther | 0x0508, "windows-1258", "Vietnamese (Windows)", "windows-1258"},
    {0x0209, kNSOther | 0x0209, "ISO-8859-9", "Turkish (ISO Latin 5)", "ISO-8859-9"},
    {0x0504, 14, "windows-1254", "Turkish (Windows Latin 5)", "windows-1254"},
    {0x0204, kNSOther | 0x0204, "ISO-8859-4", "Baltic (ISO Latin 4)", "ISO-8859-4"},
    {0x0507, kNSOther | 0x0507, "windows-1257", "Baltic (Windows)", "windows-1257"},
}};

// Encodings outside the subtitle table that still have small Cocoa numbers.
struct Extra {
    uint32_t cf;
    uint32_t ns;
    const char* name;
};
constexpr std::array<Extra, 9> kExtras{{
    {0x0600, 1, "US-ASCII"},
    {0x0B01, 2, "x-nextstep"},
    {0x0021, 6, "x-mac-symbol"},
    {0x0BFF, 7, ""},
    {0x0421, 8, "cp932"},
    {0x0500, 12, "windows-1252"},
    {0x10000100, 0x90000100, "UTF-16BE"},
    {0x14000100, 0x94000100, "UTF-16LE"},
    {0x0c000100, 0x8c000100, "UTF-32"},
}};

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

QByteArray converterNameFor(const QString& name) {
    if (const TextEncoding::Entry* e = TextEncoding::findByName(name)) return QByteArray(e->converterName);
    return name.trimmed().toLatin1();
}

Converter openConverter(const QString& name, QString* error) {
    const QByteArray icuName = converterNameFor(name);
    // An empty name would open ICU's default converter; names ICU does not know are
    // refused rather than guessed at.
    UErrorCode status = U_ZERO_ERROR;
    Converter c(icuName.isEmpty() ? nullptr : ucnv_open(icuName.constData(), &status));
    if (U_FAILURE(status) || !c) {
        if (error) *error = QStringLiteral("unknown text encoding \"%1\"").arg(name);
        return nullptr;
    }
    return c;
}

}  // namespace

std::span<const TextEncoding::Entry> TextEncoding::subtitleEncodings() { return kTable; }

const TextEncoding::Entry* TextEncoding::findByName(const QString& ianaName, bool exact) {
    const Qt::CaseSensitivity cs = exact ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const Entry& e : kTable)
        if (ianaName.compare(QLatin1String(e.ianaName), cs) == 0) return &e;
    return nullptr;
}

const TextEncoding::Entry* TextEncoding::findByCF(uint32_t cfEncoding) {
    for (const Entry& e : kTable)
        if (e.cfEncoding == cfEncoding) return &e;
    return nullptr;
}

const TextEncoding::Entry* TextEncoding::findByNS(uint32_t nsEncoding) {
    for (const Entry& e : kTable)
        if (e.nsEncoding == nsEncoding) return &e;
    return nullptr;
}

uint32_t TextEncoding::nsEncodingForCF(uint32_t cfEncoding) {
    if (const Entry* e = findByCF(cfEncoding)) return e->nsEncoding;
    for (const Extra& x : kExtras)
        if (x.cf == cfEncoding) return x.ns;
    return kNSOther | cfEncoding;
}

uint32_t TextEncoding::nsEncodingForName(const QString& ianaName) {
    if (const Entry* e = findByName(ianaName)) return e->nsEncoding;
    for (const Extra& x : kExtras)
        if (*x.name && ianaName.compare(QLatin1String(x.name), Qt::CaseInsensitive) == 0) return x.ns;
    return 0;
}

QString TextEncoding::nameForNSEncoding(uint32_t nsEncoding) {
    if (nsEncoding == 0) return QString(QLatin1String(""));
    if (const Entry* e = findByNS(nsEncoding)) return QString::fromLatin1(e->ianaName);
    for (const Extra& x : kExtras)
        if (x.ns == nsEncoding) return QString::fromLatin1(x.name);
    return QString(QLatin1String(""));
}

QString TextEncoding::displayNameForNSEncoding(uint32_t nsEncoding) {
    if (const Entry* e = findByNS(nsEncoding)) return QString::fromLatin1(e->displayName);
    return QString(QLatin1String(""));
}

bool TextEncoding::isSupported(const QString& name) { return openConverter(name, nullptr) != nullptr; }

std::optional<QString> TextEncoding::decode(const QByteArray& bytes, const QString& name, QString* error) {
    Converter c = openConverter(name, error);
    if (!c) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (bytes.isEmpty()) return QString(QLatin1String(""));
    // ICU counts in 32 bits and the result takes up to two units per byte: a text
    // that large is refused rather than cut or overrun.
    if (bytes.size() > (INT32_MAX / 2 - 2)) {
        if (error) *error = QStringLiteral("the text is too large");
        return std::nullopt;
    }
    // Every byte makes at most two UTF-16 units in the encodings ICU knows.
    QString out(bytes.size() * 2 + 2, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(c.get(), reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                    bytes.constData(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) {
        if (error) *error = QStringLiteral("the text is not valid %1").arg(name);
        return std::nullopt;
    }
    out.truncate(n);
    return out;
}

QString TextEncoding::decodeLossy(const QByteArray& bytes, const QString& name) {
    Converter c = openConverter(name, nullptr);
    if (!c) c = openConverter(QStringLiteral("UTF-8"), nullptr);
    if (!c || bytes.isEmpty()) return QString(QLatin1String(""));
    UErrorCode status = U_ZERO_ERROR;
    // U+FFFD for anything that cannot be read, instead of ICU's default SUB character.
    static const UChar replacement[] = {0xFFFD};
    ucnv_setSubstString(c.get(), replacement, 1, &status);
    status = U_ZERO_ERROR;
    QString out(bytes.size() * 2 + 2, Qt::Uninitialized);
    const int32_t n = ucnv_toUChars(c.get(), reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                    bytes.constData(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) return QString::fromUtf8(bytes);
    out.truncate(n);
    return out;
}

std::optional<QByteArray> TextEncoding::encode(const QString& text, const QString& name, QString* error) {
    Converter c = openConverter(name, error);
    if (!c) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (text.isEmpty()) return QByteArray("");
    status = U_ZERO_ERROR;
    const auto* src = reinterpret_cast<const UChar*>(text.utf16());
    const int32_t needed = ucnv_fromUChars(c.get(), nullptr, 0, src, static_cast<int32_t>(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        if (error) *error = QStringLiteral("the text cannot be written as %1").arg(name);
        return std::nullopt;
    }
    QByteArray out(needed, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(c.get());
    ucnv_fromUChars(c.get(), out.data(), needed, src, static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
        if (error) *error = QStringLiteral("the text cannot be written as %1").arg(name);
        return std::nullopt;
    }
    return out;
}
