/*
 * Two inline helpers for the graphics tests: colorNear judges a pixel by its largest single
 * channel difference, and transparentImage gives a fully clear premultiplied canvas to draw into.
 */
#pragma once
// Pixel checks on rendered images: colours compared with a tolerance for
// antialiasing and rounding.
#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>

// The distance is the largest of the four channel differences, not their sum: (3, 196, 0, 255)
// against (0, 200, 0, 255) gives 4, within the default 6. A failure reports both colours in
// #AARRGGBB form.
inline ::testing::AssertionResult colorNear(const QImage& image, int x, int y, const QColor& expected, int tolerance = 6) {
    const QColor c = image.pixelColor(x, y);
    const int d = std::max({std::abs(c.red() - expected.red()), std::abs(c.green() - expected.green()),
                            std::abs(c.blue() - expected.blue()), std::abs(c.alpha() - expected.alpha())});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << qPrintable(c.name(QColor::HexArgb))
                                         << ", expected " << qPrintable(expected.name(QColor::HexArgb));
}

inline QImage transparentImage(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}
