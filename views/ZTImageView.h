#pragma once
// One image file shown as large as fits with a 10-point margin, centred, turned and
// mirrored by the file's orientation tag and stretched to make unequal horizontal and
// vertical resolutions square. A picture in a colour profile is shown in the screen's
// colours (an untagged one takes the user's default RGB profile first). It can frame
// the picture in white and badges pictures 1280 pixels wide or more with "hd_marker".
//
// The file is read and decoded on a worker thread, so a large picture never freezes the
// window: the view draws nothing until it has arrived, and a picture that arrives after
// the view was given another path (or was destroyed) is thrown away.
//
// Geometry follows the drawing coordinates of the kit: origin bottom left, y up.
#include "utilities/LatestWork.h"
#include "platform/graphics/NamedImage.h"

#include <QImage>
#include <QTransform>
#include <QWidget>

class ZTImageView : public QWidget {
    Q_OBJECT
public:
    explicit ZTImageView(QWidget* parent = nullptr);

    // Starts reading the file; one that cannot be read leaves no picture (the view
    // draws nothing). imageChanged tells when the picture is there or known missing.
    void setImagePath(const QString& path);
    // The file given last is still being read.
    bool isLoading() const { return m_loader.isBusy(); }
    QString imagePath() const { return mImagePath; }
    void setDrawBorder(bool draw);
    bool drawBorder() const { return mIsDrawBorder; }

    QSize imageSize() const { return mImage.size(); }
    QImage currentCGImage() const { return mImage; }
    // The orientation tag, 1 to 8 (anything else counts as 1).
    int orientation() const { return (mOrientation >= 1 && mOrientation <= 8) ? mOrientation : 1; }
    double dpiWidth() const;
    double dpiHeight() const;
    // Set by the reader; exposed so tests and callers can give a picture's tags.
    void setProperties(int orientation, double dpiX, double dpiY);

    // The orientation and resolution transform in image space, and the same followed
    // by the uniform scale that fits the view; invalid (nothing drawn) when the
    // picture is empty or its resolutions are absurd.
    static QTransform imageTransform(int orientation, double dpiX, double dpiY, const QSizeF& pixels);
    bool imageTransformToFitView(QTransform* out) const;
    // Horizontal and vertical resolutions more than this far apart are not a picture.
    static constexpr double kMaxResolutionRatio = 100.0;

signals:
    // The picture of the path given last was read, or it could not be.
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LatestWork m_loader{this};
    QString mImagePath;
    QImage mImage;
    int mOrientation = 1;
    double mDpiX = 0, mDpiY = 0;
    Image mHDImage;
    bool mIsDrawBorder = true;
};
