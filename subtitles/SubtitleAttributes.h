#pragma once
// The text attributes subtitles are drawn with: a dictionary keyed by the four
// standard attribute names, each value the keyed archive of its font, colour, shadow
// or paragraph style. The same dictionary is kept by the subtitle views, handed
// between them and stored whole in job lists (as the keyed archive of the
// dictionary), so every program that draws subtitles reads the very same values.
#include "platform/TextStyle.h"
#include "platform/Value.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace SubtitleAttributes {

inline const QString NSFontAttributeName = QStringLiteral("NSFont");
inline const QString NSForegroundColorAttributeName = QStringLiteral("NSColor");
inline const QString NSShadowAttributeName = QStringLiteral("NSShadow");
inline const QString NSParagraphStyleAttributeName = QStringLiteral("NSParagraphStyle");

// A new dictionary holding the given attributes (absent ones are left out).
Value make(const QFont& font, const QColor& color, const std::optional<Shadow>& shadow = std::nullopt,
           const std::optional<ParagraphStyle>& style = std::nullopt);

// The entries, or nothing when the entry is missing or damaged.
std::optional<QFont> font(const Value& attributes);
std::optional<QColor> color(const Value& attributes);
std::optional<Shadow> shadow(const Value& attributes);
std::optional<ParagraphStyle> paragraphStyle(const Value& attributes);

// A font's size in points (one point per pixel, as everything here measures):
// its point size when it has one, else its pixel size.
double fontSize(const QFont& font);
// The same face at `size` points, exact to the fraction.
QFont fontWithSize(const QFont& font, double size);
// Replaces the "NSFont" entry in place (the dictionary is shared with its owner).
void setFont(Value& attributes, const QFont& font);

// The attributes the user chose in the subtitle preferences (ZTSUBTITLEFONT,
// ZTSUBTITLEFONTSIZE, ZTSUBTITLEFONTCOLOR, ZTSUBTITLESHADOWCLR, ZTSUBTITLEOFFSET,
// ZTSUBTITLEBLUR, ZTSUBTITLEALIGNMENT). Always with a font: one that is not installed
// is replaced by the closest family.
Value fromDefaults();
// The size the overlay's font scales from: the chosen font at the chosen size.
float defaultFontSize();

// The dictionary as one piece of data, as job lists keep it, and back. Reading
// answers null for data that is damaged or is not an attribute dictionary.
QByteArray archive(const Value& attributes);
Value unarchive(const QByteArray& data);

// An attribute dictionary from what a job list holds: its archive (data), that
// archive's property list already read, or a dictionary as it stands; null for
// anything else or damaged data.
Value fromStored(const Value& stored);

}  // namespace SubtitleAttributes
