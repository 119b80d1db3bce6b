#pragma once
// The strips each page-element editor sits on: the element framed the way the page
// frames it, drawn from the same theme images the page uses. The body strip (title,
// poster, movie, storyboard and custom elements) also shows whether its element is
// selected; the header strip lies along the bottom of its view and the footer strip
// along the top. A theme image that is not there draws nothing.
#include "platform/graphics/NamedImage.h"
#include "views/ZTBackgroundView.h"

class MovieTrailerStripView : public ZTBackgroundView {
    Q_OBJECT
public:
    int styleIndex() const { return mStyleIndex; }
    // Takes the three images of the theme and redraws.
    void setStyleIndex(int index);
    // The image names of the theme (left, centre, right).
    QStringList imageNames(int index) const;

protected:
    enum class Placement { Body, Bottom, Top };
    MovieTrailerStripView(const char* prefix, Placement placement, QWidget* parent);
    void draw(Canvas& canvas, const QRectF& dirty) override;

    Image mLeftImage, mCenterImage, mRightImage;
    int mStyleIndex = 0;

private:
    const char* m_prefix;
    Placement m_placement;
};

class MovieTrailerTemplateView : public MovieTrailerStripView {
    Q_OBJECT
public:
    explicit MovieTrailerTemplateView(QWidget* parent = nullptr);
    bool isSelected() const { return mIsSelected; }
    void setSelected(bool selected);

    // The selection frame's colour for a theme: blue when selected; otherwise grey on
    // the dark theme (1) and half-transparent black on the others.
    static QColor frameColor(bool selected, int styleIndex);

protected:
    void draw(Canvas& canvas, const QRectF& dirty) override;

private:
    bool mIsSelected = false;
};

class MovieTrailerHeaderView : public MovieTrailerStripView {
    Q_OBJECT
public:
    explicit MovieTrailerHeaderView(QWidget* parent = nullptr);
};

class MovieTrailerFooterView : public MovieTrailerStripView {
    Q_OBJECT
public:
    explicit MovieTrailerFooterView(QWidget* parent = nullptr);
};
