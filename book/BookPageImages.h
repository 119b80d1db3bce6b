#pragma once
// Pictures entering a page (dropped or chosen files, pasted images): checked for size
// before they are decoded, fitted into the book's picture size, and kept in their own
// format under a name whose extension says that format.

#include "platform/SafeFile.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace BookPageImages {

struct Picture {
    QString name;      // the attachment name wanted (made unique by the page)
    QByteArray bytes;  // the encoded file stored in the page package
    QImage image;      // what the page shows, at the fitted size
    QString error;     // why the picture was refused; empty on success
    bool ok() const { return error.isEmpty() && !image.isNull(); }
};

// Whether the page takes a file of this name: a jpg, jpeg, gif or png extension.
bool acceptsFile(const QString& path);

// The picture of an image file. A picture within 761 x 1000 keeps its file's bytes;
// a larger one is scaled down and encoded again in its own format (a GIF, which Qt
// cannot write, becomes a PNG named so). `file` is the file at `path` as SafeFile::read
// read it (or refused it): the reading is the caller's, who may wait on the drive for it.
Picture fromRead(const QString& path, const SafeFile::ReadResult& file);
// A pasted image, named `name` ("1.tif" for a copied picture) and encoded in the
// format of its extension. Refused when a side is zero.
Picture fromImage(const QImage& image, const QString& name = QStringLiteral("1.tif"));

}  // namespace BookPageImages
