#pragma once
// Images found by name, the way every control and view loads its artwork: the name
// without extension resolves to an SVG or PNG of our own under ":/images/", to an
// image in an added search folder, to a recipe drawn in code (slices, gradients), or
// to the program's drawn catalogue (BundleImages). A name given with an image file
// extension ("book_bg.tiff") finds the image of its base name.
// An image has a natural size in points; drawing scales it into any rectangle, and
// vector images are rendered afresh at the size they are drawn, so they stay sharp.
//
// A name that resolves to nothing gives a null image, which draws nothing; the first
// request for each such name is reported on standard error and the name is remembered,
// so that the tests that open every window can fail on a picture that is not there.
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Image {
public:
    // Paints the whole image into `rect` of the painter.
    using Painter = std::function<void(QPainter& painter, const QRectF& rect)>;

    Image() = default;
    // A raster image; its natural size is its pixel size divided by its device pixel ratio.
    explicit Image(const QImage& raster, const QString& name = QString());
    // A vector image of the given natural size, painted at whatever size it is drawn.
    Image(const QSizeF& size, Painter painter, const QString& name = QString());

    bool isNull() const { return !m_data; }
    QSizeF size() const { return m_size; }
    QString name() const;
    // The same picture with another natural size (it is stretched to it when drawn
    // at its own size).
    Image withSize(const QSizeF& size) const;

    // Draws `source` (image coordinates in points, origin top left; empty = the whole
    // image) into `target` with the painter's current opacity and composition mode.
    void draw(QPainter& painter, const QRectF& target, const QRectF& source = QRectF()) const;
    // The image rendered at `pixels` (its natural size when empty).
    QImage toImage(const QSize& pixels = QSize()) const;

private:
    struct Data;
    std::shared_ptr<Data> m_data;
    QSizeF m_size;
};

namespace NamedImage {
// The image of that name; a null image (reported once on standard error) when none.
Image image(const QString& name);
// A recipe: an image of `size` drawn in code under `name`.
void registerRecipe(const QString& name, const QSizeF& size, Image::Painter painter);
// Folders searched (in the order added) before the built-in images: an image there
// replaces the built-in image of the same name.
void addSearchFolder(const QString& folder);
void removeSearchFolder(const QString& folder);
// Forgets every image loaded so far (and which missing names were reported).
void clearCache();
// Every name asked for that resolved to nothing since the last clearMissingNames()
// (or clearCache()), sorted.
QStringList missingNames();
void clearMissingNames();
// Every name the built-in images, the drawn catalogue and the recipes provide.
QStringList builtInNames();
}
