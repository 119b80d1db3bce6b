#pragma once
// The arithmetic of the image browser's uniform grid: where item i lies and which item
// lies under a point, without any per-item geometry. Items run left to right in rows of
// equal cells. A group starts a new row, gets a title band above its rows, and the item
// after a group's end starts a new row again; groups need not cover all items.
//
// The items are cut into segments at every group boundary; the segments are a sorted
// table with the y of each one's top, so index → rect and y → index are a binary search
// over the segments (O(log groups)) and a division inside one.
#include <QRect>
#include <QString>
#include <QVector>

struct ImageBrowserGroup {
    int first = 0;   // first item index
    int count = 0;   // number of items
    QString title;
};

// Where a drop lands: on an item, or between items (before `index`, which may be the
// item count: after the last item).
struct ImageBrowserDropLocation {
    int index = -1;
    bool onItem = false;
    bool operator==(const ImageBrowserDropLocation& o) const { return index == o.index && onItem == o.onItem; }
};

class ImageBrowserLayout {
public:
    struct Segment {
        int first = 0;
        int count = 0;
        int group = -1;  // index into the groups, -1 for ungrouped items
        int top = 0;     // y of the segment's top (its band title when grouped)
        int rows = 0;
    };

    // Margins and spacing in pixels; the band title is the height above a group's rows.
    static constexpr int kMargin = 10;
    static constexpr int kSpacing = 6;
    static constexpr int kGroupTitleHeight = 22;
    static constexpr int kGroupGap = 8;  // extra space below a group's band

    void setItemCount(int n);
    // Groups in any order; overlapping or out-of-range ones are cut to fit.
    void setGroups(const QVector<ImageBrowserGroup>& groups);
    void setCellSize(const QSize& size);
    void setViewportWidth(int width);

    int itemCount() const { return m_count; }
    int columns() const { return m_columns; }
    QSize cellSize() const { return m_cell; }
    int contentHeight() const { return m_height; }
    const QVector<Segment>& segments() const { return m_segments; }
    const QVector<ImageBrowserGroup>& groups() const { return m_groups; }

    // The item's cell in content coordinates (empty for an index out of range).
    QRect itemRect(int index) const;
    // The item whose cell holds the content point, -1 for none.
    int indexAt(const QPoint& p) const;
    // Items whose cells meet the rectangle, as ascending index ranges [first, last].
    QVector<QPair<int, int>> rangesIn(const QRect& rect) const;
    // The band of a group segment: title band and its rows.
    QRect segmentRect(int segment) const;
    int segmentOfIndex(int index) const;
    int segmentAtY(int y) const;  // the segment whose extent holds y (or the last above it), -1 when none
    // The drop position under the point: on an item when allowed and the point is inside
    // a cell, else between the items left and right of the nearest cell centre in that row.
    ImageBrowserDropLocation dropLocationAt(const QPoint& p, bool allowOnItems) const;
    // The item one step in a direction (dx columns, dy rows), crossing segments the way
    // the eye reads the grid; the same index at an edge.
    int step(int index, int dx, int dy) const;

private:
    void rebuild();
    int rowHeight() const { return m_cell.height() + kSpacing; }
    int segmentHeight(const Segment& s) const;

    int m_count = 0;
    int m_width = 0;
    int m_columns = 1;
    QSize m_cell{100, 100};
    int m_height = 0;
    QVector<ImageBrowserGroup> m_groups;
    QVector<Segment> m_segments;
};
