#pragma once
// The light-grey list of the main window: a flat tree view (one row per item, all
// columns) whose rows are drawn as rounded bars, with its own header look.
//
// Space, Backspace, Delete and Escape are not handled by the view; they go to whoever
// listens to pressedKey (the content pane plays, deletes or deselects). Arrows and
// type-select stay with the view. A right click selects the clicked row first; below
// the rows it clears the selection and offers no menu.
#include "views/ThumbnailCache.h"

#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

class ZTProTableHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit ZTProTableHeaderView(QWidget* parent = nullptr);
    // The column drawn highlighted with its sort arrow: descending shows the up arrow.
    void setHighlightedColumn(int section, bool descending);
    void clearHighlightedColumn() { setHighlightedColumn(-1, false); }
    int highlightedColumn() const { return m_highlighted; }
    bool highlightedDescending() const { return m_descending; }
    // The 17 lines of the light header gradient, top down.
    static QColor gradientLine(int k);
    static QColor normalHighlightLine(int k);
    static QColor pressedHighlightLine(int k);

protected:
    void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int m_highlighted = -1;
    bool m_descending = false;
    int m_pressed = -1;  // the pressed look lasts only while the button is down
};

class ZTProTableView : public QTreeView {
    Q_OBJECT
public:
    explicit ZTProTableView(QWidget* parent = nullptr);

    void setCellStyleMarking(bool on) { m_cellStyleMarking = on; viewport()->update(); }
    void setUseAlterSelectionColor(bool on) { m_alterSelection = on; viewport()->update(); }
    void setHiddenDividerIndex(int index) { m_hiddenDivider = index; viewport()->update(); }
    ZTProTableHeaderView* proHeader() const { return m_header; }
    // A cell editor is open.
    bool isEditing() const { return state() == EditingState; }

    // The bar colour of a row (selected or not, by index).
    QColor barColor(int row, bool selected) const;
    // Decoding of the Name column's thumbnails (the grid's cache is shared).
    void setThumbnailCache(ThumbnailCache* cache);
    ThumbnailCache* thumbnailCache() const { return m_cache; }
    void wantThumbnail(const ThumbnailCache::Request& r) { m_wanted.push_back(r); }

signals:
    void pressedKey(int key);
    void rowContextMenuRequested(int row, const QPoint& globalPos);

protected:
    void drawRow(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    ZTProTableHeaderView* m_header;
    bool m_cellStyleMarking = false;
    bool m_alterSelection = false;
    int m_hiddenDivider = -1;
    QPointer<ThumbnailCache> m_cache;
    QVector<ThumbnailCache::Request> m_wanted;
};

// The Name column's cell: the thumbnail in a 48 px square on the left (from the shared
// cache, a fallback when there is none), then the title, plain text.
class ZTProImageAndTextCell : public QStyledItemDelegate {
public:
    explicit ZTProImageAndTextCell(ZTProTableView* table) : QStyledItemDelegate(table), m_table(table) {}
    void setFallbackImage(const QImage& img) { m_fallback = img; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A name being edited is typed where the title stands, beside the thumbnail.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    ZTProTableView* m_table;
    QImage m_fallback;
};
