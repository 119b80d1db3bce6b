#pragma once
// The image-drawn progress bar of the import, chapter-image, scene-detection and book
// export sheets, with a centred percentage label that can also give the item number
// and the item count ("42% (3 of 7)").
#include "platform/graphics/NamedImage.h"

class Canvas;

#include <QWidget>

class ZTProgressIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ZTProgressIndicator(QWidget* parent = nullptr);

    void setEnable(bool enabled);
    bool isEnable() const { return mIsEnabled; }
    void setTotalCount(int count);
    int totalCount() const { return _totalCount; }
    void setCurrentIndex(int index);
    int currentIndex() const { return _currentIndex; }
    void setMaxValue(double v);
    double maxValue() const { return _maxValue; }
    void setMinValue(double v);
    double minValue() const { return _minValue; }
    void setDoubleValue(double v);
    double doubleValue() const { return _doubleValue; }

    // The label as drawn over the bar.
    QString labelText() const;

    QSize sizeHint() const override;

protected:
    // The images of another bar of the same kind; an end image (empty for none) is
    // drawn where the fill stops. `blackLabel`: the label of the light sheets (bold,
    // black, white shadow); otherwise the dark panels' small white label.
    struct Look {
        const char* left;
        const char* right;
        const char* back;
        const char* fill;
        const char* end;
        bool blackLabel;
    };
    ZTProgressIndicator(QWidget* parent, const Look& look);
    void paintEvent(QPaintEvent* event) override;

private:
    void drawBarInside(Canvas& canvas, const QRectF& rect, qreal opacity);

    Image leftImage, rightImage;
    Image backImage, fillImage;
    Image endImage;
    bool mBlackLabel = true;
    double _minValue = 0.0, _maxValue = 0.0, _doubleValue = 0.0;
    int _currentIndex = 0, _totalCount = 0;
    bool mIsEnabled = true;
};

// The progress bar of the export queue's rows: the dark panel's images, with an end
// piece where the fill stops and a small white label.
class ZTBLKProgressIndicator : public ZTProgressIndicator {
    Q_OBJECT
public:
    explicit ZTBLKProgressIndicator(QWidget* parent = nullptr);
};
