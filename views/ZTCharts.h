#pragma once
// Two small charts:
//  - ZTPieChartView: a pie of a list of numbers with a label per segment; plain, Ctrl
//    and Shift clicks select segments, which are pulled out of the pie; it can be
//    rotated. Colours come from one fixed-seed sequence shared by all charts, so a
//    segment index has the same colour everywhere and on every run.
//  - ZTBarGraphView: how much of a total running time a set of movies takes: a dark
//    track, a bar for their share, dividers between the movies and three time marks;
//    clicking a movie's part highlights it and opens a pop-over about it.
// Layout is computed when data or size change, never while painting.
#include "platform/graphics/NamedImage.h"
#include "views/ZTProToolTipWindow.h"

#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <set>
#include <vector>

class QLabel;
class ZTProToolTipWindow;

class ZTPieChartView : public QWidget {
    Q_OBJECT
public:
    explicit ZTPieChartView(QWidget* parent = nullptr);

    void setSegmentNamesArray(const QStringList& names);
    QStringList segmentNamesArray() const { return mSegmentNamesArray; }
    void setSegmentValuesArray(const std::vector<double>& values);
    std::vector<double> segmentValuesArray() const { return mSegmentValuesArray; }
    void setSelectionIndexes(const std::set<int>& indexes);
    std::set<int> selectionIndexes() const { return mSelectionIndexes; }
    void setRotationAmount(double degrees);
    double rotationAmount() const { return mRotationAmount; }

    struct Label {
        QString text;
        QPointF point;
    };
    const std::vector<QPainterPath>& segmentPathsArray() const { return mSegmentPathsArray; }
    const std::vector<Label>& segmentTextsArray() const { return mSegmentTextsArray; }
    // The first segment containing the point (view coordinates, flipped); -1 for none.
    int objectIndexForPoint(const QPointF& point) const;
    static QColor colorForIndex(unsigned index);

signals:
    void segmentNamesArrayChanged();
    void segmentValuesArrayChanged();
    void selectionIndexesChanged();
    void rotationAmountChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void generateDrawingInformation();
    QStringList mSegmentNamesArray;
    std::vector<double> mSegmentValuesArray;
    std::vector<QPainterPath> mSegmentPathsArray;
    std::vector<Label> mSegmentTextsArray;
    std::set<int> mSelectionIndexes;
    double mRotationAmount = 0.0;
};

// What the bar graph shows of one movie.
struct ZTBarGraphItem {
    double duration = 0;  // seconds
    QString itemName;
    QString timeAsString;
    QString sizes;  // file size and picture size
    QString thumbPath;
};

class ZTBarGraphView : public QWidget {
    Q_OBJECT
public:
    explicit ZTBarGraphView(QWidget* parent = nullptr);
    ~ZTBarGraphView() override;

    void setDuration(double total, double selected, const std::vector<ZTBarGraphItem>& items);
    double duration() const { return mDuration; }
    double durationOfSelected() const { return mDurationOfSelected; }

    // The pixel range (first x, length) of each movie's part, as laid out.
    const std::vector<std::pair<int, int>>& rangeArray() const { return mRangeArray; }
    int selectionIndex() const { return mDrawSelectionIndex; }
    // The x of the three time marks, and their labels ("" when the view is narrow).
    std::vector<double> markPositions() const;
    QStringList markTexts() const;
    QString totalTimeText() const;
    ZTProToolTipWindow* tooltipWindow() const { return mTooltipWindow; }
    // The labels of the three marks (under them) and of the total (at the right end).
    QLabel* timeField(int i) const { return i >= 0 && i < 3 ? mTimeFields[i] : nullptr; }
    QLabel* totalTimeField() const { return mTotalTimeField; }
    bool mouseDownCanMoveWindow() const { return false; }

    static QRectF bgRectInBound(const QRectF& r) { return r.adjusted(2.5, 2.5, -2.5, -2.5); }
    static QRectF progrssBgInBound(const QRectF& r) { return r.adjusted(4.5, 4.5, -4.5, -4.5); }
    static QRectF progressBarInBound(const QRectF& r) { return r.adjusted(6.5, 6.5, -6.5, -6.5); }

    void hideTooltipWindow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    void layoutBar();
    void clearHighlight();
    void showTooltipWindow(const QPoint& mouse);
    QRectF barRect() const;

    Image mBottomDividerImg;
    double mDurationOfSelected = 0, mDuration = 0;
    std::vector<ZTBarGraphItem> mItems;
    std::vector<std::pair<int, int>> mRangeArray;
    std::vector<double> mDividerXs;
    bool mDrawSelectionPart = false;
    QRectF mDrawSelectionRect;
    int mDrawSelectionIndex = -1;
    QPointer<ZTProToolTipWindow> mTooltipWindow;
    int m_observer = 0;
    QLabel* mTimeFields[3] = {};
    QLabel* mTotalTimeField = nullptr;
};
