/*
 * Helpers for drawing checks. SolidImages registers a temporary folder with NamedImage for as long
 * as it lives, and writes single-colour PNGs into it, so a probed pixel tells which named image a
 * control drew. near compares one pixel's RGB within a tolerance. renderOnWhite paints a widget
 * and its children onto an opaque white image.
 */
#pragma once
// Solid-colour stand-ins for named images, so a pixel tells which image drew it.
#include "platform/graphics/NamedImage.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

class SolidImages {
public:
    // The folder is added here and removed in the destructor, so the images exist only within one
    // SolidImages' scope.
    SolidImages() { NamedImage::addSearchFolder(m_dir.path()); }
    ~SolidImages() {
        NamedImage::removeSearchFolder(m_dir.path());
        // Clearing the cache after removing the folder keeps images loaded from it out of later
        // tests.
        NamedImage::clearCache();
    }
    void add(const QString& name, int w, int h, const QColor& c) {
        QImage img(w, h, QImage::Format_ARGB32);
        img.fill(c);
        img.save(m_dir.path() + QLatin1Char('/') + name + QStringLiteral(".png"));
        // Clearing the cache on every add makes a name that was already looked up load again from
        // the new file.
        NamedImage::clearCache();
    }

private:
    QTemporaryDir m_dir;
};

// Alpha is ignored and each of red, green and blue must be within tolerance. With the default 4,
// (198, 3, 0) matches (200, 0, 0). A failure names the coordinate and both colours in hex.
inline ::testing::AssertionResult near(const QImage& img, int x, int y, const QColor& want, int tolerance = 4) {
    const QColor c = img.pixelColor(x, y);
    if (std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
        std::abs(c.blue() - want.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << qPrintable(c.name()) << ", expected "
                                         << qPrintable(want.name());
}

// Renders a widget on a white background.
inline QImage renderOnWhite(QWidget& w) {
    // RGB32 filled white means any translucent drawing appears as a blend over white, which the
    // tests reproduce with their over helpers.
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}
