#pragma once
// A split view that lays its subviews out itself, in whole-point thicknesses: the
// subviews follow each other along the major axis (x when vertical, y otherwise, from
// the top), separated by dividers. Subviews can collapse (moved out of sight) and
// expand; dividers are dragged with the mouse within the delegate's limits; the
// layout can be saved in the user defaults under an autosave name and restored.
//
// ZTListSplitView is a vertical stack of list panes that is its own delegate:
// 8-point dividers with a grip, fixed distances, no collapsing, and a resizing rule
// that keeps the lower panes' heights.
#include "platform/graphics/NamedImage.h"
#include "platform/Value.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class Canvas;
class NQSplitView;

// The delegate's answers; an empty function means the delegate does not answer.
struct NQSplitViewDelegate {
    std::function<void(NQSplitView*, const QSizeF& oldSize)> resizeSubviewsWithOldSize;
    std::function<void(NQSplitView*, int divider)> didDoubleClickInDivider;
    std::function<qreal(NQSplitView*, qreal proposed, int divider)> constrainMinCoordinate;
    std::function<qreal(NQSplitView*, qreal proposed, int divider)> constrainMaxCoordinate;
    std::function<bool(NQSplitView*, QWidget* subview)> canCollapseSubview;
    std::function<qreal(NQSplitView*, qreal proposed, int divider)> constrainSplitPosition;
    std::function<void(NQSplitView*, int divider)> didFinishDragInDivider;
    // Observers of the split view's notifications.
    std::function<void(NQSplitView*)> splitViewWillResizeSubviews;
    std::function<void(NQSplitView*)> splitViewDidResizeSubviews;
    std::function<void(NQSplitView*, QWidget*)> splitViewDidCollapseSubview;
    std::function<void(NQSplitView*, QWidget*)> splitViewDidExpandSubview;
};

class NQSplitView : public QWidget {
    Q_OBJECT
public:
    explicit NQSplitView(QWidget* parent = nullptr);
    ~NQSplitView() override;

    void addSubview(QWidget* view);
    const std::vector<QWidget*>& subviews() const { return m_subviews; }

    void setVertical(bool vertical);
    bool isVertical() const { return nqIsVertical; }
    virtual qreal dividerThickness() const { return m_dividerThickness; }
    void setDividerThickness(qreal d);

    void setDelegate(const NQSplitViewDelegate* delegate) { nqDelegate = delegate; }
    const NQSplitViewDelegate* delegate() const { return nqDelegate; }

    bool isSubviewCollapsed(QWidget* view) const { return nqCollapsedSubviews.count(view) != 0; }
    void setSubview(QWidget* view, bool isCollapsed);

    // Lays the subviews out for the current size (the platform's "adjust subviews").
    void adjustSubviews();
    void resizeSubviewsWithOldSize(const QSizeF& oldSize);
    const std::vector<QRectF>& dividerRects() const { return nqDividerRects; }
    // Index of the divider whose major extent holds the coordinate, or -1.
    int dividerAtMajorCoordinate(qreal coord) const;

    // The frame of a subview in the split view's coordinates (origin top left).
    static QRectF frameOf(const QWidget* view);
    static void setFrameOf(QWidget* view, const QRectF& frame);

    // Autosave. An empty name means none. A name another live, shown split view
    // holds is refused; one held by a split view whose window is gone or closed is
    // taken over (a window opened again takes its name back).
    bool setPositionAutosaveName(const QString& name);
    QString positionAutosaveName() const { return nqPositionAutosaveName; }
    bool setPositionUsingName(const QString& name);
    void savePositionUsingName(const QString& name);
    static void removePositionUsingName(const QString& name);
    static QString nqDefaultsKeyForName(const QString& name);
    Value plistObjectWithSavedPosition() const;
    void setPositionFromPlistObject(const Value& object);

    // The thicknesses the layout gives the subviews for a total of `target` points
    // (pure arithmetic: the leftover points go to the first subviews in order).
    static std::vector<int> thicknesses(const std::vector<qreal>& sizes, const std::vector<bool>& collapsed, int target);

    static constexpr qreal kOffScreen = 1000000.0;

signals:
    void willResizeSubviews();
    void didResizeSubviews();
    void didCollapseSubview(QWidget* view);
    void didExpandSubview(QWidget* view);

protected:
    virtual void drawDividerInRect(Canvas& canvas, const QRectF& rect);
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    qreal major(const QPointF& p) const { return nqIsVertical ? p.x() : p.y(); }
    qreal majorSize() const { return nqIsVertical ? width() : height(); }
    qreal minorSize() const { return nqIsVertical ? height() : width(); }
    qreal majorOrigin(const QWidget* v) const;
    qreal majorLength(const QWidget* v) const;
    QRectF spanRect(qreal coord, qreal thickness) const;
    void nqRecalculateDividerRects();
    void nqPutDivider(int index, qreal coord);
    void nqMoveCollapsedSubviewsOffScreen();
    void nqLayoutSubviewsUsingThicknesses(const std::vector<int>& t);
    void postWillResize();
    void postDidResize();
    void dragTo(qreal coord);
    void updateCursor(const QPointF& p);

    std::vector<QWidget*> m_subviews;
    std::set<QWidget*> nqCollapsedSubviews;
    std::vector<QRectF> nqDividerRects;
    QString nqPositionAutosaveName;
    bool nqIsVertical = true;
    qreal m_dividerThickness = 9.0;
    const NQSplitViewDelegate* nqDelegate = nullptr;
    bool m_layingOut = false;

    struct Drag {
        int divider = -1;
        QWidget *a = nullptr, *b = nullptr;
        qreal start = 0, end = 0, limit = 0, min = 0, max = 0, aThreshold = 0, bThreshold = 0, grab = 0;
        bool aCanCollapse = false, bCanCollapse = false;
        qreal last = kOffScreen;
    };
    std::optional<Drag> m_drag;
};

class ZTListSplitView : public NQSplitView {
    Q_OBJECT
public:
    explicit ZTListSplitView(QWidget* parent = nullptr);
    qreal dividerThickness() const override { return 8.0; }
    // The resizing rule of the list stack (also used when the size changes).
    void resizeListSubviews(const QSizeF& oldSize);

protected:
    void drawDividerInRect(Canvas& canvas, const QRectF& rect) override;

private:
    NQSplitViewDelegate m_self;
    Image grip;
};
