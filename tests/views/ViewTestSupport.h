#pragma once
// Shared helpers of the views tests: solid-colour named images, rendering and
// pixel probes with a tolerance.
#include "platform/graphics/NamedImage.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

class SolidImages {
public:
    SolidImages() { NamedImage::addSearchFolder(m_dir.path()); }
    ~SolidImages() {
        NamedImage::removeSearchFolder(m_dir.path());
        NamedImage::clearCache();
    }
    void add(const QString& name, int w, int h, const QColor& c) {
        QImage img(w, h, QImage::Format_ARGB32);
        img.fill(c);
        img.save(m_dir.path() + QLatin1Char('/') + name + QStringLiteral(".png"));
        NamedImage::clearCache();
    }

private:
    QTemporaryDir m_dir;
};

inline ::testing::AssertionResult near(const QImage& img, int x, int y, const QColor& want, int tolerance = 2) {
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside the image";
    const QColor c = img.pixelColor(x, y);
    if (std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
        std::abs(c.blue() - want.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << qPrintable(c.name()) << ", expected "
                                         << qPrintable(want.name());
}

inline QColor grey(double g) {
    const int v = int(g * 255 + 0.5);
    return QColor(v, v, v);
}

// Renders a widget (and its children) over a white ground.
inline QImage renderOnWhite(QWidget& w) {
    QImage img(w.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(Qt::white);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

struct Probe {
    int x, y;
    QColor colour;
};

// Gives an image view its file and waits until the picture was read: the view reads
// it on a worker thread.
template <class ImageView>
void setImagePathAndWait(ImageView& view, const QString& path) {
    view.setImagePath(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isLoading(); }, 20000)) << path.toStdString();
}
