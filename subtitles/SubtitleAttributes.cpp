/*
 * Builds, reads and stores subtitle attribute dictionaries whose values are keyed archives of a
 * font, colour, shadow and paragraph style. make and fromDefaults assemble a dictionary, the four
 * getters each decode one entry, and archive and unarchive wrap the whole dictionary in an XML
 * property list tagged with an archiver name and a class name. fromStored accepts that archive as
 * data, as an already parsed property list, or as a plain dictionary, and entriesOf is the one
 * check both read paths share.
 */
#include "subtitles/SubtitleAttributes.h"

#include "platform/KeyedArchive.h"
#include "platform/Plist.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTStringExtension.h"
#include "utilities/SettingsKeys.h"

#include <cmath>

namespace {
const QString kArchiver = QStringLiteral("$archiver");
const QString kClass = QStringLiteral("$class");
const QString kVersion = QStringLiteral("$version");
const QString kArchiverName = QStringLiteral("MarquetideKeyedArchive");
const QString kClassName = QStringLiteral("AttributeDictionary");
const QString kEntries = QStringLiteral("attributes");

// Shared by the four getters: each reads one entry's bytes and leaves the decoding, and the empty
// answer for a missing or damaged entry, to the matching KeyedArchive call.
QByteArray entry(const Value& attributes, const QString& key) { return attributes[key].toData(); }
}  // namespace

Value SubtitleAttributes::make(const QFont& font, const QColor& color, const std::optional<Shadow>& shadow,
                               const std::optional<ParagraphStyle>& style) {
    Value d = Value::dict();
    d.set(NSFontAttributeName, KeyedArchive::archiveFont(font));
    // An invalid colour is left out rather than archived, so a reader finds no colour entry.
    if (color.isValid()) d.set(NSForegroundColorAttributeName, KeyedArchive::archiveColor(color));
    if (shadow) d.set(NSShadowAttributeName, KeyedArchive::archiveShadow(*shadow));
    if (style) d.set(NSParagraphStyleAttributeName, KeyedArchive::archiveParagraphStyle(*style));
    return d;
}

std::optional<QFont> SubtitleAttributes::font(const Value& attributes) {
    return KeyedArchive::unarchiveFont(entry(attributes, NSFontAttributeName));
}

std::optional<QColor> SubtitleAttributes::color(const Value& attributes) {
    return KeyedArchive::unarchiveColor(entry(attributes, NSForegroundColorAttributeName));
}

std::optional<Shadow> SubtitleAttributes::shadow(const Value& attributes) {
    return KeyedArchive::unarchiveShadow(entry(attributes, NSShadowAttributeName));
}

std::optional<ParagraphStyle> SubtitleAttributes::paragraphStyle(const Value& attributes) {
    return KeyedArchive::unarchiveParagraphStyle(entry(attributes, NSParagraphStyleAttributeName));
}

double SubtitleAttributes::fontSize(const QFont& font) {
    // A font sized in pixels reports a point size of -1, so a 20-pixel font answers 20, while a
    // 14.5-point font answers 14.5.
    return font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize());
}

QFont SubtitleAttributes::fontWithSize(const QFont& font, double size) {
    QFont f = font;
    // The archive keeps a point size exactly; drawing turns it into pixels one to one.
    f.setPointSizeF(size);
    return f;
}

void SubtitleAttributes::setFont(Value& attributes, const QFont& font) {
    attributes.set(NSFontAttributeName, KeyedArchive::archiveFont(font));
}

QByteArray SubtitleAttributes::archive(const Value& attributes) {
    // entriesOf checks the archiver and class names on reading; the version is written but never
    // checked.
    Value root = Value::dict({{kArchiver, kArchiverName}, {kVersion, 1}, {kClass, kClassName}});
    Value entries = Value::dict();
    // Only data values are copied, and a non-dictionary yields an empty entries dictionary, so the
    // archive holds archived attributes only.
    if (const auto* storage = attributes.dictStorage())
        for (const auto& [key, value] : *storage)
            if (value.isData()) entries.set(key, value);
    root.set(kEntries, entries);
    return Plist::toXml(root);
}

namespace {
// The entries of an archived dictionary once its property list is read; null when it
// is not one.
Value entriesOf(const Value& root) {
    // Reading keeps the same rule as writing: the tags must match what archive writes, and
    // non-data entries are dropped again.
    if (!root.isDict() || root[kArchiver].toString() != kArchiverName || root[kClass].toString() != kClassName)
        return Value();
    const Value entries = root[kEntries];
    if (!entries.isDict()) return Value();
    Value d = Value::dict();
    for (const auto& [key, value] : *entries.dictStorage())
        if (value.isData()) d.set(key, value);
    return d;
}
}  // namespace

Value SubtitleAttributes::unarchive(const QByteArray& data) {
    // Empty data skips parsing, and a parse failure also answers a null Value.
    if (data.isEmpty()) return Value();
    const Plist::ReadResult r = Plist::parse(data);
    return r.ok() ? entriesOf(r.value) : Value();
}

Value SubtitleAttributes::fromStored(const Value& stored) {
    if (stored.isData()) return unarchive(stored.toData());
    // The archive's property list already read, or a dictionary as it stands.
    if (stored.isDict()) return stored.contains(kArchiver) ? entriesOf(stored) : stored;
    return Value();
}

namespace {
float defaultsFloat(const char* key, float fallback) {
    const QString k = QString::fromLatin1(key);
    // The null test tells an absent key from a stored zero, so a saved blur of 0 stays 0 instead
    // of becoming the fallback.
    return UserDefaults::standard().objectForKey(k).isNull() ? fallback : UserDefaults::standard().floatForKey(k);
}

QString chosenFontName() {
    const QString name = UserDefaults::standard().stringForKey(SettingsKey::ZTSUBTITLEFONT);
    return name.isEmpty() ? QStringLiteral("HelveticaNeue-Bold") : name;
}

QColor defaultsColor(const char* key, const QColor& fallback) {
    const Value v = UserDefaults::standard().objectForKey(QString::fromLatin1(key));
    // Colour preferences are stored as keyed archives; a missing or unreadable one gives the
    // fallback.
    if (const std::optional<QColor> c = KeyedArchive::unarchiveColor(v.toData())) return *c;
    return fallback;
}
}  // namespace

float SubtitleAttributes::defaultFontSize() {
    // Measured from the font actually built, with the same name and size preferences fromDefaults
    // uses, so both agree.
    return float(fontSize(ZTFontWithName(chosenFontName(), defaultsFloat(SettingsKey::ZTSUBTITLEFONTSIZE, 24.0f))));
}

Value SubtitleAttributes::fromDefaults() {
    // Without a font the text would be drawn small and black, and an export would
    // burn nothing in.
    const QFont font = ZTFontWithName(chosenFontName(), defaultsFloat(SettingsKey::ZTSUBTITLEFONTSIZE, 24.0f));
    const QColor color = defaultsColor(SettingsKey::ZTSUBTITLEFONTCOLOR, Qt::white);
    Shadow shadow;
    const float offset = defaultsFloat(SettingsKey::ZTSUBTITLEOFFSET, 1.5f);
    // The height is negated: an offset of 1.5 gives (1.5, -1.5), and since positive heights point
    // up, the shadow falls right and below.
    shadow.offset = QSizeF(offset, -offset);
    shadow.blurRadius = defaultsFloat(SettingsKey::ZTSUBTITLEBLUR, 4.0f);
    shadow.color = defaultsColor(SettingsKey::ZTSUBTITLESHADOWCLR, Qt::black);
    ParagraphStyle style;
    style.lineBreakMode = LineBreakMode::WordWrapping;
    // Only -1, 0 and 1 pick an alignment; any other stored number keeps the style's own.
    switch (UserDefaults::standard().integerForKey(SettingsKey::ZTSUBTITLEALIGNMENT)) {
    case -1: style.alignment = TextAlignment::Left; break;
    case 0: style.alignment = TextAlignment::Center; break;
    case 1: style.alignment = TextAlignment::Right; break;
    default: break;  // the default paragraph style's own alignment
    }
    return make(font, color, shadow, style);
}
