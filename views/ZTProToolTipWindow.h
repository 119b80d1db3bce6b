#pragma once
// The attached pop-over: a borderless, transparent, shadowed window that shows one
// view inside a rounded bubble with an arrow whose tip touches a given point. Hover
// tool tips, colour-picker pop-ups and information pop-overs all use it.
//
// Callers make it around a view of their own, set its look, start it at opacity 0
// and fade it in (fadeIn()), and close it when done. The window is a child window of
// the parent (it stays above it and goes with it).
//
// Where a top-level window cannot place itself on the screen (Wayland), the bubble
// is a child widget of the parent window instead: the same drawing and arrow side at
// the same place, in the parent's coordinates and kept inside the parent. Without a
// parent window it stays a top-level window.
//
// Coordinates: the point is in the parent window's coordinates (Qt's, origin at the
// top left of the window), or on the screen when there is no parent window. Sides
// keep their meaning on screen: "below" is below the point as the user sees it. The
// bubble's path is made in the bottom-up geometry its measures are given in and
// flipped once when painted.
//
// Sides: 0 left of the point, 1 below, 2 right, 3 above, 4 left extending upwards,
// 5 left extending downwards, 6 right upwards, 7 right downwards, 8 above extending
// leftwards, 9 above rightwards, 10 below leftwards, 11 below rightwards, 12 chosen
// automatically at creation.
#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class Animation;
class QGraphicsOpacityEffect;

class ZTProToolTipWindow : public QWidget {
    Q_OBJECT
public:
    // Null when `view` is null (the only way creation fails). The window takes the view.
    static ZTProToolTipWindow* create(QWidget* view, const QPoint& point, QWidget* window = nullptr, int side = 12,
                                      double distance = 0.0);
    ~ZTProToolTipWindow() override;

    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    double viewMargin() const { return m_viewMargin; }
    void setViewMargin(double margin);
    double arrowBaseWidth() const { return m_arrowBaseWidth; }
    void setArrowBaseWidth(double width);
    double arrowHeight() const { return m_arrowHeight; }
    void setArrowHeight(double height);
    double hasArrow() const { return m_hasArrow; }
    void setHasArrow(double flag);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double drawsRoundCornerBesideArrow() const { return m_drawsRoundCornerBesideArrow; }
    void setDrawsRoundCornerBesideArrow(double flag);
    QColor windowBackgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    // The bubble filled with the image as a pattern; nothing for a null image.
    void setBackgroundImage(const QImage& image);

    int side() const { return m_side; }
    double distance() const { return m_distance; }
    QWidget* heldView() const { return m_view; }
    // The held view's frame inside the window, bottom-up as the measures are given.
    QRectF viewFrame() const { return m_viewFrame; }
    // The bubble's outline in the window, bottom-up.
    QPainterPath backgroundPath() const;

    // Fades the window in from opacity 0 to 1, shown above its parent; fadeOut()
    // fades it to 0 and then closes it (and deletes it).
    void fadeIn();
    void fadeOut();

    // The side chosen automatically for a window at `point` (screen coordinates, Qt's)
    // of content size `size`, on `screenArea`, next to `reference` (the parent window's
    // frame, or the screen area).
    static int bestSideForAutomaticPosition(const QSizeF& size, double viewMargin, double arrowHeight, double distance,
                                            double inset, const QPointF& point, const QRectF& screenArea,
                                            const QRectF& reference);

    // Whether a top-level window on this platform can place itself (not on Wayland).
    static bool topLevelsCanPlaceThemselves();
    // Overrides the platform's answer for pop-overs made from now on (tests);
    // std::nullopt asks the platform again.
    static void setTopLevelsCanPlaceThemselves(std::optional<bool> answer);
    // True when the bubble is a child widget of its parent window.
    bool isChildOfParentWindow() const { return m_childOfParent; }
    // The bubble's opacity as faded (the window's, or the child widget's effect).
    double fadeOpacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    ZTProToolTipWindow(QWidget* view, const QPoint& point, QWidget* window, int side, double distance);
    void redisplay();
    void updateGeometryNow();
    double arrowInset() const;
    QPointF screenPoint() const;
    void appendArrowToPath(QPainterPath& path) const;
    void setFadeOpacity(double opacity);

    QColor m_borderColor = Qt::white;
    double m_borderWidth = 2.0;
    double m_viewMargin = 2.0;
    double m_arrowBaseWidth = 20.0;
    double m_arrowHeight = 16.0;
    double m_hasArrow = 1.0;
    double m_cornerRadius = 8.0;
    double m_drawsRoundCornerBesideArrow = 1.0;
    QColor m_backgroundColor = QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.75f);
    QImage m_backgroundImage;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_window;
    QPoint m_point;
    int m_side = 12;
    double m_distance = 0;
    QRectF m_viewFrame;
    QSizeF m_size;  // the window's size
    std::unique_ptr<Animation> m_fade;
    bool m_childOfParent = false;
    QGraphicsOpacityEffect* m_opacityEffect = nullptr;
};
