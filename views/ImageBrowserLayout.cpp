/*
 * Turns the item count, the groups, the cell size and the viewport width into the segment table
 * that every query reads. Each setter clamps its input and calls rebuild, which recomputes the
 * columns, cuts the items into grouped and ungrouped segments and stacks their tops down from the
 * margin. Queries binary-search the segments by first index or by top, then divide inside one
 * segment by column width and row height.
 */
#include "views/ImageBrowserLayout.h"

#include <algorithm>
#include <cmath>

void ImageBrowserLayout::setItemCount(int n)
{
    m_count = std::max(0, n);
    rebuild();
}

void ImageBrowserLayout::setGroups(const QVector<ImageBrowserGroup>& groups)
{
    m_groups = groups;
    // Stable sort by first item, so groups starting at the same item keep their given order and
    // the earlier one wins the overlap in rebuild.
    std::stable_sort(m_groups.begin(), m_groups.end(),
                     [](const ImageBrowserGroup& a, const ImageBrowserGroup& b) { return a.first < b.first; });
    rebuild();
}

void ImageBrowserLayout::setCellSize(const QSize& size)
{
    m_cell = QSize(std::max(1, size.width()), std::max(1, size.height()));
    rebuild();
}

void ImageBrowserLayout::setViewportWidth(int width)
{
    m_width = std::max(0, width);
    rebuild();
}

int ImageBrowserLayout::segmentHeight(const Segment& s) const
{
    const bool grouped = s.group >= 0;
    return (grouped ? kGroupTitleHeight : 0) + s.rows * rowHeight() + (grouped ? kGroupGap : 0);
}

void ImageBrowserLayout::rebuild()
{
    const int colWidth = m_cell.width() + kSpacing;
    // Each column takes a cell plus spacing, but the last one needs no trailing spacing, hence the
    // added kSpacing. Example: width 500, cell 100: (500 − 20 + 6) / 106 = 4 columns. At least 1
    // even when the viewport is narrower than a cell.
    m_columns = std::max(1, (m_width - 2 * kMargin + kSpacing) / colWidth);
    m_segments.clear();
    int cursor = 0;
    auto add = [this](int first, int count, int group) {
        Segment s;
        s.first = first;
        s.count = count;
        s.group = group;
        // Ceiling division: 10 items in 4 columns give 3 rows.
        s.rows = (count + m_columns - 1) / m_columns;
        m_segments.push_back(s);
    };
    for (int g = 0; g < m_groups.size(); ++g) {
        // Cut each group to the items and to what earlier groups left over.
        const int first = std::max(m_groups[g].first, cursor);
        const int end = std::min<qint64>(qint64(m_groups[g].first) + std::max(0, m_groups[g].count), m_count);
        // A group with nothing left after cutting gets no segment.
        if (end <= first)
            continue;
        // Items between the previous group's end and this group's start become an ungrouped
        // segment (group −1).
        if (cursor < first)
            add(cursor, first - cursor, -1);
        add(first, end - first, g);
        cursor = end;
    }
    if (cursor < m_count)
        add(cursor, m_count - cursor, -1);
    int y = kMargin;
    for (Segment& s : m_segments) {
        s.top = y;
        y += segmentHeight(s);
    }
    // Takes back the spacing below the last row and adds the bottom margin; with zero items there
    // are no segments and the height is 0.
    m_height = m_segments.isEmpty() ? 0 : y + kMargin - kSpacing;
}

int ImageBrowserLayout::segmentOfIndex(int index) const
{
    if (index < 0 || index >= m_count)
        return -1;
    // Finds the last segment whose first item is at or before index; rebuild emits segments
    // contiguous and ascending, which this search relies on.
    auto it = std::upper_bound(m_segments.begin(), m_segments.end(), index,
                               [](int i, const Segment& s) { return i < s.first; });
    return int(it - m_segments.begin()) - 1;
}

int ImageBrowserLayout::segmentAtY(int y) const
{
    auto it = std::upper_bound(m_segments.begin(), m_segments.end(), y,
                               [](int v, const Segment& s) { return v < s.top; });
    return int(it - m_segments.begin()) - 1;
}

QRect ImageBrowserLayout::itemRect(int index) const
{
    const int si = segmentOfIndex(index);
    if (si < 0)
        return {};
    const Segment& s = m_segments[si];
    const int k = index - s.first;
    // Example: 4 columns, index 9 in a segment starting at item 4: k = 5, row 1, column 1.
    const int row = k / m_columns, col = k % m_columns;
    const int rowsTop = s.top + (s.group >= 0 ? kGroupTitleHeight : 0);
    return QRect(kMargin + col * (m_cell.width() + kSpacing), rowsTop + row * rowHeight(), m_cell.width(), m_cell.height());
}

QRect ImageBrowserLayout::segmentRect(int segment) const
{
    if (segment < 0 || segment >= m_segments.size())
        return {};
    const Segment& s = m_segments[segment];
    // At least the viewport's inner width, so a band spans the view even when the columns don't
    // fill it.
    const int width = std::max(m_columns * (m_cell.width() + kSpacing) - kSpacing, m_width - 2 * kMargin);
    // Leaves out the gap and the spacing below the last row, so the height ends at the last cell's
    // bottom.
    const int height = segmentHeight(s) - (s.group >= 0 ? kGroupGap : 0) - kSpacing;
    return QRect(kMargin - 4, s.top, width + 8, height + 4);
}

int ImageBrowserLayout::indexAt(const QPoint& p) const
{
    const int si = segmentAtY(p.y());
    if (si < 0)
        return -1;
    const Segment& s = m_segments[si];
    const int yy = p.y() - s.top - (s.group >= 0 ? kGroupTitleHeight : 0);
    if (yy < 0)
        return -1;
    const int row = yy / rowHeight();
    // A point in the spacing between rows, or below the last row, hits no item.
    if (row >= s.rows || yy - row * rowHeight() >= m_cell.height())
        return -1;
    const int xx = p.x() - kMargin;
    const int colWidth = m_cell.width() + kSpacing;
    if (xx < 0)
        return -1;
    const int col = xx / colWidth;
    if (col >= m_columns || xx - col * colWidth >= m_cell.width())
        return -1;
    const int k = row * m_columns + col;
    // Cell positions in a short last row beyond the segment's count are empty.
    return k < s.count ? s.first + k : -1;
}

QVector<QPair<int, int>> ImageBrowserLayout::rangesIn(const QRect& rect) const
{
    QVector<QPair<int, int>> out;
    if (rect.isEmpty() || m_segments.isEmpty())
        return out;
    const int colWidth = m_cell.width() + kSpacing;
    const int x0 = rect.left() - kMargin, x1 = rect.right() - kMargin;
    if (x1 < 0)
        return out;
    int c0 = x0 < 0 ? 0 : x0 / colWidth;
    // When x0 lies in the spacing after column c0, that column is not met. Example: cell 100, x0 =
    // 103 gives c0 = 1.
    if (x0 >= 0 && x0 - c0 * colWidth >= m_cell.width())
        ++c0;
    const int c1 = std::min(m_columns - 1, x1 / colWidth);
    if (c0 > c1)
        return out;
    for (int si = std::max(0, segmentAtY(rect.top())); si < m_segments.size(); ++si) {
        const Segment& s = m_segments[si];
        if (s.top > rect.bottom())
            break;
        const int rowsTop = s.top + (s.group >= 0 ? kGroupTitleHeight : 0);
        const int y0 = rect.top() - rowsTop, y1 = rect.bottom() - rowsTop;
        if (y1 < 0)
            continue;
        int r0 = y0 < 0 ? 0 : y0 / rowHeight();
        // The same rule for rows: a top edge inside the spacing below row r0 starts at the next
        // row.
        if (y0 >= 0 && y0 - r0 * rowHeight() >= m_cell.height())
            ++r0;
        const int r1 = std::min(s.rows - 1, y1 / rowHeight());
        for (int r = r0; r <= r1; ++r) {
            const int a = r * m_columns + c0;
            // Clamped to the segment's count, so a partial last row yields only its real items; an
            // empty result is skipped.
            const int b = std::min(r * m_columns + c1, s.count - 1);
            if (a > b)
                continue;
            if (!out.isEmpty() && out.last().second + 1 == s.first + a)
                out.last().second = s.first + b;  // whole rows join into one range
            else
                out.push_back({s.first + a, s.first + b});
        }
    }
    return out;
}

ImageBrowserDropLocation ImageBrowserLayout::dropLocationAt(const QPoint& p, bool allowOnItems) const
{
    if (m_count == 0)
        return {0, false};
    if (allowOnItems) {
        const int i = indexAt(p);
        if (i >= 0)
            return {i, true};
    }
    const int si = std::max(0, segmentAtY(p.y()));
    const Segment& s = m_segments[si];
    const int rowsTop = s.top + (s.group >= 0 ? kGroupTitleHeight : 0);
    // Row clamped so a point in the title band or below the segment maps to its first or last row.
    const int row = std::clamp((p.y() - rowsTop) / rowHeight(), 0, s.rows - 1);
    const int colWidth = m_cell.width() + kSpacing;
    // Cells whose centre lies left of the pointer come before the insertion point.
    const double centre0 = kMargin + m_cell.width() / 2.0;
    // Counts the cell centres left of the pointer. Example: cell 100: centre0 = 60, column width
    // 106; x = 170 gives floor(110 / 106) + 1 = 2.
    const int left = std::clamp(int(std::floor((p.x() - centre0) / colWidth)) + 1, 0, m_columns);
    // The number of cells in this row, fewer in a segment's last row, so an insertion point never
    // passes the segment's end.
    const int inRow = std::min(m_columns, s.count - row * m_columns);
    return {s.first + row * m_columns + std::min(left, inRow), false};
}

int ImageBrowserLayout::step(int index, int dx, int dy) const
{
    if (m_count == 0)
        return -1;
    // An out-of-range start is clamped first; dx then moves in reading order and crosses row ends,
    // since only the index is clamped.
    index = std::clamp(index, 0, m_count - 1);
    if (dx != 0)
        index = std::clamp(index + dx, 0, m_count - 1);
    // With dy = 0 the loop does not run, so the direction chosen here has no effect.
    const int dir = dy > 0 ? 1 : -1;
    for (int n = std::abs(dy); n > 0; --n) {
        const int si = segmentOfIndex(index);
        const Segment& s = m_segments[si];
        const int k = index - s.first;
        const int row = k / m_columns + dir, col = k % m_columns;
        if (row >= 0 && row < s.rows) {
            // Inside the segment the column is kept; a short last row clamps to its last item.
            index = s.first + std::min(row * m_columns + col, s.count - 1);
        } else if (dir > 0 && si + 1 < m_segments.size()) {
            const Segment& t = m_segments[si + 1];
            // Moving down past a segment enters the next one's first row in the same column.
            index = t.first + std::min(col, t.count - 1);
        } else if (dir < 0 && si > 0) {
            const Segment& t = m_segments[si - 1];
            // Moving up enters the previous segment's last row in the same column, clamped to its
            // count.
            index = t.first + std::min((t.rows - 1) * m_columns + col, t.count - 1);
        } else {
            // At the first or last segment the walk stops and keeps the index reached.
            break;
        }
    }
    return index;
}
