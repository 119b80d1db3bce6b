/*
 * Archives colours, fonts, shadows and paragraph styles as XML property lists. Each archive is a
 * dictionary that starts with the same envelope (archiver name, version, class name); open accepts
 * data only when the archiver and class match, without checking the version. Each unarchive
 * function then returns nothing when a value it needs is unusable, while optional values fall back
 * to defaults.
 */
#include "platform/KeyedArchive.h"

#include "platform/Plist.h"

#include <cmath>

namespace {

const QString kArchiver = QStringLiteral("$archiver");
const QString kClass = QStringLiteral("$class");
const QString kVersion = QStringLiteral("$version");
const QString kArchiverName = QStringLiteral("MarquetideKeyedArchive");

Value envelope(const char* className) {
    return Value::dict({{kArchiver, kArchiverName}, {kVersion, 1}, {kClass, className}});
}

QByteArray serialise(const Value& root) { return Plist::toXml(root); }

// The archived dictionary of the expected class, or null.
Value open(const QByteArray& data, const char* className) {
    // Empty data, a parse failure, a root that is not a dictionary, or another archiver or class
    // all give a null Value, which callers test with isNull.
    if (data.isEmpty()) return Value();
    const Plist::ReadResult r = Plist::parse(data);
    if (!r.ok() || !r.value.isDict()) return Value();
    if (r.value[kArchiver].toString() != kArchiverName || r.value[kClass].toString() != QLatin1String(className))
        return Value();
    return r.value;
}

bool isFiniteNumber(const Value& v) { return v.isNumber() && std::isfinite(v.toDouble()); }

Value colorDict(const QColor& color, const QString& colorSpace) {
    // Any other spec is converted to RGB, so the four components are red, green, blue and alpha.
    const QColor c = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    Value d = envelope("Color");
    d.set(QStringLiteral("colorSpace"), colorSpace);
    d.set(QStringLiteral("extended"), c.spec() == QColor::ExtendedRgb);
    // QColor's own float accessors are exact for what it stores, so they round-trip.
    d.set(QStringLiteral("components"), Value::array({Value::real(c.redF()), Value::real(c.greenF()),
                                                      Value::real(c.blueF()), Value::real(c.alphaF())}));
    return d;
}

std::optional<QColor> colorFrom(const Value& d, QString* colorSpace) {
    const Value comps = d[QStringLiteral("components")];
    // Exactly four finite numbers are needed and alpha must lie in 0..1; the extended flag decides
    // whether the colour is converted to extended RGB before the validity check.
    if (comps.size() != 4) return std::nullopt;
    float f[4];
    for (size_t i = 0; i < 4; ++i) {
        if (!isFiniteNumber(comps.at(i))) return std::nullopt;
        f[i] = static_cast<float>(comps.at(i).toDouble());
    }
    if (f[3] < 0.0f || f[3] > 1.0f) return std::nullopt;
    QColor c = d[QStringLiteral("extended")].toBool() ? QColor::fromRgbF(f[0], f[1], f[2], f[3]).toExtendedRgb()
                                                      : QColor::fromRgbF(f[0], f[1], f[2], f[3]);
    if (!c.isValid()) return std::nullopt;
    if (colorSpace) *colorSpace = d[QStringLiteral("colorSpace")].toString();
    return c;
}

}  // namespace

QByteArray KeyedArchive::archiveColor(const QColor& color, const QString& colorSpace) {
    // An invalid colour archives as empty data, which unarchiveColor rejects.
    if (!color.isValid()) return QByteArray();
    return serialise(colorDict(color, colorSpace));
}

std::optional<QColor> KeyedArchive::unarchiveColor(const QByteArray& data, QString* colorSpace) {
    const Value d = open(data, "Color");
    if (d.isNull()) return std::nullopt;
    return colorFrom(d, colorSpace);
}

QByteArray KeyedArchive::archiveFont(const QFont& font) {
    Value d = envelope("Font");
    d.set(QStringLiteral("family"), font.family());
    if (!font.styleName().isEmpty()) d.set(QStringLiteral("styleName"), font.styleName());
    // A font sized in pixels has no positive point size, so exactly one of the two sizes is
    // stored.
    if (font.pointSizeF() > 0) d.set(QStringLiteral("pointSize"), Value::real(font.pointSizeF()));
    else d.set(QStringLiteral("pixelSize"), font.pixelSize());
    d.set(QStringLiteral("weight"), static_cast<int>(font.weight()));
    d.set(QStringLiteral("italic"), font.italic());
    return serialise(d);
}

std::optional<QFont> KeyedArchive::unarchiveFont(const QByteArray& data) {
    const Value d = open(data, "Font");
    // A family string is the one value a font must have besides a size.
    if (d.isNull() || !d[QStringLiteral("family")].isString()) return std::nullopt;
    QFont font(d[QStringLiteral("family")].toString());
    if (d.contains(QStringLiteral("styleName"))) font.setStyleName(d[QStringLiteral("styleName")].toString());
    const double points = d[QStringLiteral("pointSize")].toDouble();
    const long long pixels = d[QStringLiteral("pixelSize")].toInt64();
    // Points win when usable, else pixels; a size outside 0..10000 (exclusive) in both makes the
    // archive unusable. Example: pointSize 12 gives a 12 pt font, while pointSize 0 with pixelSize
    // 16 gives 16 px.
    if (std::isfinite(points) && points > 0 && points < 10000) font.setPointSizeF(points);
    else if (pixels > 0 && pixels < 10000) font.setPixelSize(static_cast<int>(pixels));
    else return std::nullopt;
    const long long weight = d[QStringLiteral("weight")].toInt64();
    // A weight outside 1..1000 leaves the font's default weight rather than rejecting the archive.
    if (weight >= 1 && weight <= 1000) font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(d[QStringLiteral("italic")].toBool());
    return font;
}

QByteArray KeyedArchive::archiveShadow(const Shadow& shadow) {
    Value d = envelope("Shadow");
    // The colour is stored only when valid, and is read back as an invalid QColor when absent.
    if (shadow.color.isValid()) d.set(QStringLiteral("color"), colorDict(shadow.color, QString::fromLatin1(CalibratedRGB)));
    d.set(QStringLiteral("offsetWidth"), Value::real(shadow.offset.width()));
    d.set(QStringLiteral("offsetHeight"), Value::real(shadow.offset.height()));
    d.set(QStringLiteral("blurRadius"), Value::real(shadow.blurRadius));
    return serialise(d);
}

std::optional<Shadow> KeyedArchive::unarchiveShadow(const QByteArray& data) {
    const Value d = open(data, "Shadow");
    if (d.isNull()) return std::nullopt;
    // Offsets and blur radius must all be finite numbers; a colour that is present but unreadable
    // also fails the whole shadow.
    for (const char* key : {"offsetWidth", "offsetHeight", "blurRadius"})
        if (!isFiniteNumber(d[key])) return std::nullopt;
    Shadow s;
    if (d.contains(QStringLiteral("color"))) {
        const auto c = colorFrom(d[QStringLiteral("color")], nullptr);
        if (!c) return std::nullopt;
        s.color = *c;
    } else {
        s.color = QColor();
    }
    s.offset = QSizeF(d["offsetWidth"].toDouble(), d["offsetHeight"].toDouble());
    s.blurRadius = d["blurRadius"].toDouble();
    return s;
}

namespace {
// One stored double: its key in the archive and the ParagraphStyle member it maps to.
struct Field {
    const char* key;
    double ParagraphStyle::*member;
};
// Drives both archiveParagraphStyle and unarchiveParagraphStyle, so a new double member needs only
// an entry here to be written and read.
const Field kParagraphFields[] = {
    {"lineSpacing", &ParagraphStyle::lineSpacing},
    {"paragraphSpacing", &ParagraphStyle::paragraphSpacing},
    {"paragraphSpacingBefore", &ParagraphStyle::paragraphSpacingBefore},
    {"headIndent", &ParagraphStyle::headIndent},
    {"firstLineHeadIndent", &ParagraphStyle::firstLineHeadIndent},
    {"tailIndent", &ParagraphStyle::tailIndent},
    {"lineHeightMultiple", &ParagraphStyle::lineHeightMultiple},
    {"minimumLineHeight", &ParagraphStyle::minimumLineHeight},
    {"maximumLineHeight", &ParagraphStyle::maximumLineHeight},
};
}  // namespace

QByteArray KeyedArchive::archiveParagraphStyle(const ParagraphStyle& style) {
    Value d = envelope("ParagraphStyle");
    d.set(QStringLiteral("alignment"), static_cast<int>(style.alignment));
    d.set(QStringLiteral("lineBreakMode"), static_cast<int>(style.lineBreakMode));
    for (const Field& f : kParagraphFields) d.set(QString::fromLatin1(f.key), Value::real(style.*f.member));
    return serialise(d);
}

std::optional<ParagraphStyle> KeyedArchive::unarchiveParagraphStyle(const QByteArray& data) {
    const Value d = open(data, "ParagraphStyle");
    if (d.isNull()) return std::nullopt;
    const long long alignment = d[QStringLiteral("alignment")].toInt64();
    const long long lineBreak = d[QStringLiteral("lineBreakMode")].toInt64();
    // Both integers are range-checked before the casts, so no value outside these ranges reaches
    // TextAlignment or LineBreakMode.
    if (alignment < 0 || alignment > 4 || lineBreak < 0 || lineBreak > 5) return std::nullopt;
    ParagraphStyle s;
    s.alignment = static_cast<TextAlignment>(alignment);
    s.lineBreakMode = static_cast<LineBreakMode>(lineBreak);
    for (const Field& f : kParagraphFields) {
        const Value v = d[f.key];
        if (v.isNull()) continue;  // fields added later read as their defaults
        // A field that is present but not a finite number rejects the whole style.
        if (!isFiniteNumber(v)) return std::nullopt;
        s.*f.member = v.toDouble();
    }
    return s;
}
