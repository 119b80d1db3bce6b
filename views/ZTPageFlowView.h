#pragma once
// Up to three pages side by side: a left, a centre and a right picture whose widths
// follow the number of items the view holds (one item: the centre page; two: the left
// and right pages, half the width each; three: all, the side pages a third each). It
// remembers which page was clicked last.
//
// Rectangles are in the drawing coordinates of the kit: origin bottom left, y up.
#include <QRectF>
#include <QStringList>
#include <QWidget>

class ZTImageView;

class ZTPageFlowView : public QWidget {
    Q_OBJECT
public:
    explicit ZTPageFlowView(QWidget* parent = nullptr);
    ~ZTPageFlowView() override;

    // The items are image file paths; one to three of them are shown (left to right in
    // list order). Anything that is not an absolute path shows an empty page.
    void setItemArray(const QStringList& items);
    QStringList itemArray() const { return mItemArray; }
    void cleanupPages();

    // The width of a side page in per cent of the view's width: 0, 33 or 50.
    void setPageWidth(float width);
    float pageWidth() const { return mPageWidth; }

    // 0 left, 1 centre, 2 right, -1 none.
    int clickedIndex() const { return mClickedIndex; }

    ZTImageView* leftImageView() const { return mLeftImageView; }
    ZTImageView* centerImageView() const { return mCenterImageView; }
    ZTImageView* rightImageView() const { return mRightImageView; }

    // The page rectangles for `bounds` and a side-page width of `pageWidth` per cent;
    // all empty when the width is 0. Sizes never go below zero.
    static QRectF pageLeftRect(const QRectF& bounds, double pageWidth);
    static QRectF pageRightRect(const QRectF& bounds, double pageWidth);
    static QRectF pageCenterRect(const QRectF& bounds, double pageWidth);
    static QRectF pageTopRect(const QRectF& bounds, double pageWidth);
    static QRectF pageBottomRect(const QRectF& bounds, double pageWidth);
    QRectF pageLeftRect(const QRectF& bounds) const { return pageLeftRect(bounds, mPageWidth); }
    QRectF pageRightRect(const QRectF& bounds) const { return pageRightRect(bounds, mPageWidth); }
    QRectF pageCenterRect(const QRectF& bounds) const { return pageCenterRect(bounds, mPageWidth); }

    // The shown page under a point in drawing coordinates: the centre first, then the
    // left, then the right; -1 between and outside them.
    int pageIndexAt(const QPointF& point) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void removeImageViewsFromSuper();
    void setupComponents();
    // Which pages show, their pictures and their frames: done when the items or the
    // size change, never while drawing.
    void layoutPages();
    QRectF bounds() const { return QRectF(0, 0, width(), height()); }

    ZTImageView* mLeftImageView = nullptr;
    ZTImageView* mCenterImageView = nullptr;
    ZTImageView* mRightImageView = nullptr;
    QStringList mItemArray;
    float mPageWidth = 0.0f;
    int mClickedIndex = -1;
};
