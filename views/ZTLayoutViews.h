#pragma once
// Views that, besides drawing a background, place, show or hide their subviews: a
// workspace with a placeholder while it is empty, a header that shares its width
// among its buttons, and strips that hide subviews that no longer fit. (The bordered
// containers that fit their front-most subview are in ZTBackgroundView.h.)
//
// All placing happens outside painting (see SubviewArranging.h).
#include "views/ZTBackgroundView.h"

// The work area of a window: a dark rounded surface with "nothing selected" while it
// holds no subview; once something is placed in it, it draws nothing.
class ZTWorkspaceView : public ZTBackgroundView {
    Q_OBJECT
public:
    explicit ZTWorkspaceView(QWidget* parent = nullptr);
    // Subviews are placed by their owner; the workspace leaves them where they are.
    void arrangeViews() {}
    void addSubview(QWidget* view);
    // Whether the placeholder is drawn now (no subviews).
    bool showsPlaceholder() const;

protected:
    void draw(Canvas& canvas, const QRectF& dirty) override;
    bool event(QEvent* event) override;
    // The placeholder text centred in `rect`; nothing for an empty text.
    void drawString(Canvas& canvas, const QString& text, const QRectF& rect);
};

// The top bar of the workspace: its subviews take equal columns of its width, the
// last (front-most) subview the leftmost column. Each keeps its own y and height.
class ZTWorkspaceHeaderView : public SubviewArranging<ZTThreeSliceBarView> {
public:
    explicit ZTWorkspaceHeaderView(QWidget* parent = nullptr);
    // The column left edges for `count` columns over `width`: whole pixels, adding up
    // to the width without gaps (count + 1 entries; empty for no columns).
    static QList<int> columnEdges(int width, int count);

protected:
    void placeSubviews() override;
};

// A strip with two forms of its content: the first subview when the strip is at
// least 10 points narrower than its superview, the second (a compact form) otherwise.
// With any other number of subviews it changes nothing.
class ZTWSToolView : public SubviewArranging<QWidget> {
public:
    explicit ZTWSToolView(QWidget* parent = nullptr);
    bool mouseDownCanMoveWindow() const { return false; }

protected:
    void placeSubviews() override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchSuperview();
    QWidget* m_watchedSuperview = nullptr;
};

// Shows its subviews only while it is wider than 180 points. Its surface is a
// yellow fill framed in red.
class ZTAutoHideView : public SubviewArranging<QWidget> {
public:
    explicit ZTAutoHideView(QWidget* parent = nullptr);

protected:
    void placeSubviews() override;
    void paintEvent(QPaintEvent* event) override;
};

// A bar drawn from "gr_px_37" stretched along its bottom; a subview that reaches its
// right edge or beyond is hidden, the others are shown.
class ZTPxBgView : public SubviewArranging<ZTBackgroundView> {
public:
    explicit ZTPxBgView(QWidget* parent = nullptr);

protected:
    void placeSubviews() override;
    void draw(Canvas& canvas, const QRectF& dirty) override;

private:
    Image mBgImage;
};

// Frames the board around its first subview when that is an image view.
class ZTImagePXBoardView : public SubviewArranging<ZTBackgroundView> {
public:
    explicit ZTImagePXBoardView(QWidget* parent = nullptr);
    // The frame drawn, in the view's coordinates; empty when none is drawn.
    QRectF boardFrame() const;

protected:
    // Nothing moves: the frame follows the image view's width, so it is redrawn.
    void placeSubviews() override { update(); }
    void draw(Canvas& canvas, const QRectF& dirty) override;
};
