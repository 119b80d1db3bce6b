#pragma once
// The main window's two-pane split view: an 8-point divider drawn with an image,
// minimum and maximum divider positions set by the owner and enforced while the
// divider is dragged, a divider position that can be set directly, and a second pane
// that takes every change of the split view's size.
//
// The owner may let the first pane collapse (to width 0): by a double-click on the
// divider, and by dragging the divider below half the minimum; a collapsed pane comes
// back by dragging the divider out again or by setSplitPosition().
//
// Positions are along the split axis: widths for panes side by side (Qt::Horizontal),
// heights for panes above each other.
#include <QSplitter>

#include <functional>

class ZTProSplitView : public QSplitter {
    Q_OBJECT
public:
    explicit ZTProSplitView(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    static constexpr int kDividerThickness = 8;
    int dividerThickness() const { return kDividerThickness; }

    void setMinCoordinateLimit(double limit);
    void setMaxCoordinateLimit(double limit);
    double minCoordinateLimit() const { return m_min; }
    double maxCoordinateLimit() const { return m_max; }

    // What the owner answers (a delegate's questions). Without an answer the first
    // pane never collapses.
    std::function<bool()> canCollapseFirstPane;
    std::function<bool()> shouldCollapseOnDoubleClick;

    // Puts the divider at `position` (the first pane's size), the second pane taking
    // the rest (never below 0). Not limited: the owner restores saved values with it.
    void setSplitPosition(double position);
    // The first pane's size along the split axis.
    int splitPosition() const;
    // The divider where a drag to `proposed` ends: within the limits, or 0 (collapse)
    // when collapsing is allowed and the drag went below half the minimum.
    int constrainedPosition(int proposed) const;
    bool isFirstPaneCollapsed() const;
    // Collapses the first pane (the divider to 0).
    void collapseFirstPane();

    // The sizes of both panes when the split view takes `extent` along its axis, the
    // first pane wanting `first`: the second pane takes everything else and never goes
    // below 0 (the first pane gives way first).
    static std::pair<int, int> paneSizes(int extent, int first, int divider = kDividerThickness);

signals:
    // Around every change of the panes' sizes (drag, set position, resize).
    void willResizeSubviews();
    void didResizeSubviews();

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class ZTProSplitViewHandle;
    void dragDividerTo(int proposed);
    void dividerDoubleClicked();
    int extent() const;
    double m_min = 0;
    double m_max = 0;
    int m_pending = -1;  // a position asked for before the split view had a size
};
