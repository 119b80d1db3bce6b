#pragma once
// The program's own artwork for every image name the windows, controls and views ask
// for, drawn in code. Images of resources/images (and search folders) replace these
// by name; a name is in the catalogue so that no window ever draws nothing where it
// expects a picture.
//
// Sizes: a name that begins with its size ("12x25_", "1_14_", "30-25_", "blk_25_",
// "...16") has that size in points; other names take the size their kind of image
// usually has (caps, middles, knobs, arrows, icons, placeholders).
#include "platform/graphics/NamedImage.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

namespace BundleImages {
// Every name of the catalogue, sorted.
const QStringList& names();
bool contains(const QString& name);
// The catalogue's image of that name; a null image for a name not in it.
Image image(const QString& name);
// The natural size a name gives itself by its prefix or suffix; empty when none.
QSizeF sizeFromName(const QString& name);
}
