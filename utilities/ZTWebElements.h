#pragma once
// The vocabulary of the trailer web page: the record of each kind of page element with
// its first values, the text colours of the page themes, and the poster templates'
// names, display names and picture rectangles.
#include "platform/Value.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

// Page elements: new dictionaries with "kind", "type" (the theme they were made with)
// and the kind's fields at their first values.
Value ZTHeaderElement(int type);
Value ZTFooterElement(int type);
Value ZTTitleElement(int type);
Value ZTPosterElement(int type);
Value ZTMovieBoxElement(int type);
Value ZTStoryboardElement(int type);
Value ZTCustomElement(int type);

// Number of page themes; themes are 0 ... kZTWebThemeCount - 1.
constexpr int kZTWebThemeCount = 8;
// A stored theme brought into range (values from files are not to be trusted).
int ZTClampWebTheme(long long theme);

// Text colour of a page part ("title", "release", anything else reads as other text)
// in a theme; nothing for a theme out of range.
std::optional<QColor> ZTWebElementColor(const QString& part, int theme);

// Poster templates, by index 0 ... 5.
constexpr int kZTPosterTemplateCount = 6;
// The template's name, or nothing for an index out of range (negative ones too).
std::optional<QString> ZTPosterNameAtIndex(int index);
// The name shown to the user; "N/A" for a name that is not a template's.
QString ZTPosterHumanName(const QString& name);
// Where the poster picture goes in the template's image, in points with the origin at
// the bottom left; the zero rectangle for an unknown name.
QRectF ZTPosterRectWithNamed(const QString& name);
