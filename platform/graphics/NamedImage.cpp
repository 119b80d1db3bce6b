/*
 * Resolves image names to shared Image values and draws them. An Image points to shared Data
 * holding either a raster or a painter callback, so copies share one picture. Vector pictures keep
 * a small cache of renderings per pixel size under their own mutex. A process-wide registry,
 * locked by one mutex in every public call, holds the search folders, the recipes, a name cache
 * that also stores null results, and the names already reported missing. Lookup tries the folders
 * in order, then recipes, then the built-in resource folder, then BundleImages, and retries once
 * with a known image extension removed.
 */
#include "platform/graphics/NamedImage.h"

#include "platform/graphics/BundleImages.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

struct Image::Data {
    QString name;
    QImage raster;          // raster images
    Image::Painter painter;  // vector images and recipes
    QMutex mutex;
    std::map<std::pair<int, int>, QImage> rendered;  // vector renderings by pixel size

    // Returns the cached rendering for this exact pixel size. Otherwise it paints the callback
    // onto a transparent image of that size and stores it. The mutex guards the map because copies
    // of an Image share this Data.
    QImage render(const QSize& pixels) {
        QMutexLocker lock(&mutex);
        const auto key = std::make_pair(pixels.width(), pixels.height());
        auto it = rendered.find(key);
        if (it != rendered.end()) return it->second;
        QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            painter(p, QRectF(0, 0, pixels.width(), pixels.height()));
        }
        // A handful of sizes covers a view's life (normal, pressed, resized); a
        // view resized continuously must not fill memory with renderings.
        if (rendered.size() >= 8) rendered.clear();
        rendered.emplace(key, img);
        return img;
    }
};

Image::Image(const QImage& raster, const QString& name) {
    // A null raster leaves m_data empty, so the Image is null and draws nothing.
    if (raster.isNull()) return;
    m_data = std::make_shared<Data>();
    m_data->name = name;
    m_data->raster = raster;
    // Example: a 200×100 raster at ratio 2 has a natural size of 100×50 points.
    m_size = QSizeF(raster.size()) / raster.devicePixelRatio();
}

Image::Image(const QSizeF& size, Painter painter, const QString& name) {
    // An empty callback also gives a null Image.
    if (!painter) return;
    m_data = std::make_shared<Data>();
    m_data->name = name;
    m_data->painter = std::move(painter);
    m_size = size;
}

QString Image::name() const {
    return m_data ? m_data->name : QString();
}

Image Image::withSize(const QSizeF& size) const {
    // The copy shares Data, and with it the rendering cache.
    Image copy(*this);
    copy.m_size = size;
    return copy;
}

void Image::draw(QPainter& painter, const QRectF& target, const QRectF& source) const {
    if (!m_data || m_size.isEmpty() || target.isEmpty()) return;
    const QRectF src = source.isEmpty() ? QRectF(QPointF(0, 0), m_size) : source;
    if (src.isEmpty()) return;
    if (!m_data->painter) {
        // Converts points to raster pixels: a 200-pixel raster with a natural width of 100 gives
        // 2.
        const qreal sx = m_data->raster.width() / m_size.width();
        const qreal sy = m_data->raster.height() / m_size.height();
        painter.drawImage(target, m_data->raster, QRectF(src.x() * sx, src.y() * sy, src.width() * sx, src.height() * sy));
        return;
    }
    // Render the vector image at the pixel size it takes on the device, so it is
    // drawn without resampling.
    const QRectF device = painter.deviceTransform().mapRect(target);
    const qreal fx = device.width() / src.width(), fy = device.height() / src.height();
    // Example: a 16-point icon drawn whole into 32 device pixels gives fx 2 and a 32-pixel
    // rendering. The clamp keeps each side within 1 to 8192 pixels.
    const int w = std::clamp(int(std::lround(m_size.width() * fx)), 1, 8192);
    const int h = std::clamp(int(std::lround(m_size.height() * fy)), 1, 8192);
    const QImage img = m_data->render(QSize(w, h));
    // Uses the scale actually rendered, after rounding and clamping, so the source rectangle
    // matches the pixels.
    const qreal px = w / m_size.width(), py = h / m_size.height();
    painter.drawImage(target, img, QRectF(src.x() * px, src.y() * py, src.width() * px, src.height() * py));
}

QImage Image::toImage(const QSize& pixels) const {
    if (!m_data) return QImage();
    // When no pixel size is given, the natural size is rounded to whole pixels.
    const QSize size = pixels.isEmpty() ? m_size.toSize() : pixels;
    if (size.isEmpty()) return QImage();
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    draw(p, QRectF(0, 0, size.width(), size.height()));
    return img;
}

namespace {
struct Recipe {
    QSizeF size;
    Image::Painter painter;
};

struct Registry {
    QMutex mutex;
    QStringList folders;
    QHash<QString, Image> cache;
    QHash<QString, Recipe> recipes;
    QSet<QString> reported;
};

Registry& registry() {
    static Registry r;
    return r;
}

const char* const kBuiltIn = ":/images/";
const char* const kExtensions[] = {"svg", "png", "jpg", "jpeg", "gif", "tif", "tiff"};

Image loadFile(const QString& path, const QString& name) {
    if (path.endsWith(QLatin1String(".svg"))) {
        // The lambda owns the renderer through the shared pointer, so it lives as long as any copy
        // of the Image.
        auto renderer = std::make_shared<QSvgRenderer>(path);
        if (!renderer->isValid()) return Image();
        return Image(QSizeF(renderer->defaultSize()),
                     [renderer](QPainter& p, const QRectF& rect) { renderer->render(&p, rect); }, name);
    }
    QImageReader reader(path);
    // A failed read gives a null QImage and so a null Image.
    return Image(reader.read(), name);
}

Image fileIn(const QString& folder, const QString& name) {
    // The first existing file in extension order wins, so SVG is taken before PNG. A file that
    // exists but fails to load gives a null image without trying further extensions.
    for (const char* ext : kExtensions) {
        const QString path = folder + name + QLatin1Char('.') + QLatin1String(ext);
        if (QFileInfo::exists(path)) return loadFile(path, name);
    }
    return Image();
}

Image load(Registry& r, const QString& name) {
    for (const QString& folder : r.folders) {
        Image img = fileIn(folder + QLatin1Char('/'), name);
        if (!img.isNull()) return img;
    }
    auto recipe = r.recipes.constFind(name);
    // Recipes are consulted after the search folders, so a folder file overrides a recipe of the
    // same name.
    if (recipe != r.recipes.constEnd()) return Image(recipe->size, recipe->painter, name);
    Image img = fileIn(QLatin1String(kBuiltIn), name);
    if (img.isNull()) img = BundleImages::image(name);
    return img;
}

// Some callers name an image by its file name ("book_bg.tiff"); the image is the same.
QString withoutImageExtension(const QString& name) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // No dot, or only a leading one as in ".png", means there is no base name.
    if (dot <= 0) return QString();
    const QString ext = name.mid(dot + 1).toLower();
    for (const char* known : kExtensions)
        if (ext == QLatin1String(known)) return name.left(dot);
    return QString();
}
}

Image NamedImage::image(const QString& name) {
    if (name.isEmpty()) return Image();
    Registry& r = registry();
    // The lock is held through loading and caching, so concurrent requests for one name load it
    // only once.
    QMutexLocker lock(&r.mutex);
    auto it = r.cache.constFind(name);
    // Cached null results count as hits, so a missing name is neither searched nor reported again
    // until the cache is cleared.
    if (it != r.cache.constEnd()) return *it;
    Image img = load(r, name);
    if (img.isNull()) {
        const QString base = withoutImageExtension(name);
        if (!base.isEmpty()) img = load(r, base);
    }
    if (img.isNull() && !r.reported.contains(name)) {
        r.reported.insert(name);
        std::fprintf(stderr, "Marquetide: no image named \"%s\"\n", qPrintable(name));
        std::fflush(stderr);
    }
    // Cached under the name as asked, also when it resolved through its base name.
    r.cache.insert(name, img);
    return img;
}

void NamedImage::registerRecipe(const QString& name, const QSizeF& size, Image::Painter painter) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.recipes.insert(name, Recipe{size, std::move(painter)});
    // Only this name's entry is dropped, so its next request picks up the recipe, unless a search
    // folder supplies that name.
    r.cache.remove(name);
}

void NamedImage::addSearchFolder(const QString& folder) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (!r.folders.contains(folder)) r.folders.append(folder);
    // Clears everything, since a folder can override any name.
    r.cache.clear();
}

void NamedImage::removeSearchFolder(const QString& folder) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.folders.removeAll(folder);
    r.cache.clear();
}

void NamedImage::clearCache() {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.cache.clear();
    r.reported.clear();
}

QStringList NamedImage::missingNames() {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    QStringList names(r.reported.cbegin(), r.reported.cend());
    names.sort();
    return names;
}

void NamedImage::clearMissingNames() {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.reported.clear();
    // A missing name stays cached as null; drop those so that the next request reports again.
    for (auto it = r.cache.begin(); it != r.cache.end();) it = it->isNull() ? r.cache.erase(it) : std::next(it);
}

QStringList NamedImage::builtInNames() {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    QStringList names = r.recipes.keys();
    // completeBaseName strips the extension so file names match lookup names. Search folders are
    // not listed.
    const QFileInfoList files = QDir(QString::fromLatin1(kBuiltIn)).entryInfoList(QDir::Files);
    for (const QFileInfo& f : files) names.append(f.completeBaseName());
    names.append(BundleImages::names());
    names.removeDuplicates();
    names.sort();
    return names;
}
