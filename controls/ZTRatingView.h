#pragma once
// A rating shown as a row of stars followed by dots for the missing stars; the user
// sets it by clicking or dragging along the row. The first star stands one pitch
// (star width + 5) in from the left edge, so a click in that first strip means 0.
#include "platform/graphics/NamedImage.h"

#include <QWidget>

class ZTRatingView : public QWidget {
    Q_OBJECT
public:
    explicit ZTRatingView(QWidget* parent = nullptr);

    // Kept within 0 … maximumRating().
    void setRating(int rating);
    int rating() const { return mRatingValue; }
    void setMaximumRating(int maximum);
    int maximumRating() const { return mMaximumRating; }
    void setDrawDots(bool draw);
    bool drawDots() const { return mDrawDots; }
    // When off, changes show only at the next ordinary redraw.
    void setUpdateAfterChange(bool update);
    bool updateAfterChange() const { return mUpdateAfterChange; }

    Image starImage();
    Image dotImage() const;
    // Distance from one star to the next.
    int pitch() const { return mStarImageW + 5; }
    // The rating a click at x (view coordinates) gives, before capping.
    int ratingAtX(qreal x);

    QSize sizeHint() const override;

signals:
    // The user changed the rating with the mouse.
    void ratingChanged(int rating);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void redisplayIfWanted();
    void setFromMouse(qreal x);

    int mRatingValue = 1;
    bool mUpdateAfterChange = true;
    int mMaximumRating = 5;
    bool mDrawDots = true;
    int mStarImageW = 0;
};
