/*
 * Answers the export tab's questions from fixed tables: the preset menu, which tags can be chosen,
 * each tag's look, and the two movie exporters that custom settings can use. The tag of every menu
 * preset is also its position in menuItems(), and isEnabled, targetLook and
 * componentIndexForPreset all switch on those same tag numbers. Only hardwareEncoderAvailable asks
 * the machine anything; every other answer depends on its arguments alone.
 */
#include "project/ProjectExportPresets.h"

#include "platform/export/MovieExporter.h"
#include "utilities/ZTHelperLaunch.h"


#include <algorithm>

namespace ProjectExportPresets {

namespace {
using K = MenuItem::Kind;

// Packs four characters into one 32-bit code, the first character in the highest byte.
constexpr long long fourCC(const char (&s)[5]) {
    return (long long)(unsigned char)s[0] << 24 | (long long)(unsigned char)s[1] << 16 |
           (long long)(unsigned char)s[2] << 8 | (long long)(unsigned char)s[3];
}
}  // namespace

const std::vector<MenuItem>& menuItems() {
    // Built once, on the first call. Each preset's tag equals its index in this list, because
    // headers and separators take up the indices in between.
    static const std::vector<MenuItem> items{
        {K::Header, "AppleHardware", -1},
        {K::Preset, "AppleTV", 1},
        {K::Preset, "iPad", 2},
        {K::Preset, "iPhoneAndtouch", 3},
        {K::Preset, "iPodVideo", 4},
        {K::Separator, "", -1},
        {K::Header, "VideoGameSystem", -1},
        {K::Preset, "NintendoWii", 7},
        {K::Preset, "ps3480", 8},
        {K::Preset, "ps3720", 9},
        {K::Preset, "psp", 10},
        {K::Separator, "", -1},
        {K::Header, "Web", -1},
        {K::Preset, "WebLarge", 13},
        {K::Preset, "WebMedium", 14},
        {K::Preset, "WebSmall", 15},
        {K::Separator, "", -1},
        {K::Header, "Custom", -1},
        {K::Preset, "MPEG4", 18},
        {K::Preset, "CustomSetting", 19},
        {K::Separator, "", -1},
        {K::Header, "ElgatoTurbo264HD", -1},
        {K::Preset, "ElgatoiPodSmall", 22},
        {K::Preset, "ElgatoiPodBest", 23},
        {K::Preset, "ElgatoiPhone", 24},
        {K::Preset, "ElgatoAppleTV", 25},
        {K::Preset, "ElgatoPSP", 26},
        {K::Preset, "Elgato720pHD", 27},
        {K::Preset, "Elgato1080pHD", 28},
    };
    return items;
}

bool isEnabled(int tag, bool hardwareEncoder) {
    if (tag < 0) return false;
    // Tags from 0 to 20 are never hardware presets, so the encoder is asked about only for tags
    // above 20.
    if (tag <= 20) return true;
    return hardwareEncoder;
}

bool hardwareEncoderAvailable() {
    // Both the exporter's encoder and a high enough component build number are needed.
    return MovieExporter::hardwareEncoderAvailable() && checkElgatoIsActive(elgatoBuildNumber());
}

int presetToSelect(int storedTag, bool hardwareEncoder) {
    const auto& items = menuItems();
    const bool isItem = std::any_of(items.begin(), items.end(), [&](const MenuItem& m) {
        return m.kind == K::Preset && m.tag == storedTag;
    });
    // Example: a stored 22 without the hardware encoder, or a stored 5 (a separator's position,
    // not a preset's tag), both fall back to preset 1.
    return isItem && isEnabled(storedTag, hardwareEncoder) ? storedTag : kFirstPreset;
}

std::optional<TargetLook> targetLook(int tag) {
    auto look = [](const char* image, const char* description, bool hardware, bool chapters) {
        return TargetLook{QString::fromLatin1(image), QString::fromLatin1(description), hardware, chapters};
    };
    switch (tag) {
    case 1: return look("appletv", "appletvdesc", true, true);
    case 2: return look("iPad", "iPaddesc", true, true);
    case 3: return look("iphone", "iphonedesc", true, true);
    case 4: return look("ipod", "ipodedesc", true, true);
    case 7: return look("wii", "wiidesc", false, false);
    case 8: return look("ps3", "ps3480desc", false, false);
    case 9: return look("ps3", "ps3720desc", false, false);
    case 10: return look("psp", "pspdesc", true, false);
    case 13: return look("web", "weblargedesc", false, false);
    case 14: return look("web", "webmediumdesc", false, false);
    case 15: return look("web", "websmalldesc", false, false);
    case 18: return look("quicktime", "mpeg4desc", false, false);
    case 19: return look("quicktime", "quicktimedesc", false, true);
    default:
        // Every tag from 22 upward shares the hardware encoder's look; 21, the gaps between groups
        // and negative tags answer nothing.
        if (tag >= 22) return look("elgato", "elgatodesc", false, true);
        return std::nullopt;
    }
}

bool chapterBoxEnabled(int tag, int chapterCount) {
    const std::optional<TargetLook> look = targetLook(tag);
    // Example: preset 19 with 3 chapters enables the box; preset 18, or 19 with no chapters, does
    // not.
    return look && look->chaptersAllowed && chapterCount > 0;
}

int languageIndex(const QStringList& languages, const QString& recordLanguage) {
    // An empty list answers -1; any other list answers a valid index.
    if (languages.isEmpty()) return -1;
    // A record language shorter than two characters is never searched for, so it falls back to the
    // first entry.
    if (recordLanguage.size() >= 2) {
        const int i = int(languages.indexOf(recordLanguage));
        if (i >= 0) return i;
    }
    return 0;
}

Value availableComponents() {
    Value components = Value::array();
    struct Exporter {
        const char* name;
        long long subtype;
    };
    const Exporter exporters[] = {{"MPEG-4", fourCC("mpg4")}, {"QuickTime Movie", fourCC("MooV")}};
    int index = 0;
    for (const Exporter& e : exporters) {
        // The "component" is what opens it again: here its place in this list.
        const qint32 reference = index++;
        components.append(Value::dict({
            {QStringLiteral("name"), QString::fromLatin1(e.name)},
            {QStringLiteral("component"), Value::data(QByteArray(reinterpret_cast<const char*>(&reference), 4))},
            {QStringLiteral("type"), Value::integer(fourCC("spit"))},
            {QStringLiteral("subtype"), Value::integer(e.subtype)},
            {QStringLiteral("manufacturer"), Value::integer(fourCC("appl"))},
        }));
    }
    return components;
}

int componentIndexForPreset(int tag) {
    // Only presets 18 and 19 use a component; every other tag answers -1 without building the
    // list.
    const long long wanted = tag == 18 ? fourCC("mpg4") : tag == 19 ? fourCC("MooV") : 0;
    if (!wanted) return -1;
    const Value components = availableComponents();
    for (size_t i = 0; i < components.size(); ++i) {
        const Value c = components.at(i);
        // Matched by subtype and manufacturer, so preset 18 finds index 0 and preset 19 finds
        // index 1.
        if (c.value(QStringLiteral("subtype")).toInt64() == wanted &&
            c.value(QStringLiteral("manufacturer")).toInt64() == fourCC("appl"))
            return int(i);
    }
    return -1;
}

}  // namespace ProjectExportPresets
