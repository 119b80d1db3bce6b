#pragma once
// The one grid of the program: a view of thumbnails with titles over any item model
// (column 0 of its rows), laid out by ImageBrowserLayout's arithmetic, so 10,000 items
// cost no more than 10 per paint or hit test. Cells and background are drawn by
// pluggable painters; thumbnails come from a ThumbnailCache decoding off the main thread.
//
// What the model answers, per item (roles below): the thumbnail path and its version,
// title, subtitle, the label text drawn on the picture and a kind tag the cell painter
// chooses its look by. Selection lives in the ordinary QItemSelectionModel, so a list
// view over the same model and selection model always shows the same selection.
#include "views/ImageBrowserLayout.h"
#include "views/ThumbnailCache.h"

#include <QAbstractItemView>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace ImageBrowserRole {
enum : int {
    ImageUID = Qt::UserRole + 200,  // QString: the thumbnail's path
    ImageVersion,                   // uint: bumped when the picture at the path changes
    Title = Qt::DisplayRole,        // QString, shown as plain text
    Subtitle = Qt::UserRole + 202,  // QString
    LabelText,                      // QString: the label on the picture (duration, start time)
    Kind,                           // int: ImageBrowserCellKind
};
}

enum class ImageBrowserCellKind : int { Other = 0, Movie = 1, Shot = 2, Scene = 3, Page = 4 };

class ImageBrowserView;

// What a cell painter gets for one cell. Rectangles are in viewport coordinates.
struct ImageBrowserCell {
    QModelIndex index;
    QRect cellRect;    // the whole cell
    QRect imageBox;    // the square the picture is fitted into
    QRect imageFrame;  // the picture's own frame inside imageBox (aspect fit)
    QImage image;      // null while not loaded or when there is none
    bool ready = false;     // the picture is loaded (or known to be missing)
    bool fallback = false;  // no picture exists: the fallback thumbnail is drawn
    bool selected = false;
    bool dropTarget = false;
};

class ImageBrowserCellPainter {
public:
    virtual ~ImageBrowserCellPainter() = default;
    // Height below the picture box for titles.
    virtual int titleAreaHeight() const { return 34; }
    virtual void paint(QPainter& p, const ImageBrowserCell& cell, const ImageBrowserView& view) const = 0;
};

class ImageBrowserBackgroundPainter {
public:
    virtual ~ImageBrowserBackgroundPainter() = default;
    // `documentRect` is the visible part of the document in document coordinates; the
    // painter draws into the viewport (whose top-left is documentRect's top-left).
    virtual void paint(QPainter& p, const QRect& documentRect, const ImageBrowserView& view) const = 0;
    // True when the background stays put while the cells scroll (text in the middle):
    // every scroll step then repaints the whole viewport.
    virtual bool anchoredToViewport() const { return false; }
    // True when it paints every pixel of the viewport, opaquely: the viewport then does
    // not fill itself with its base colour first.
    virtual bool coversViewport() const { return false; }
};

// Decides about drops. Answers the action to show (IgnoreAction refuses).
class ImageBrowserDropDelegate {
public:
    virtual ~ImageBrowserDropDelegate() = default;
    // A drag from outside the view came in, before its first validation (the delegate
    // may change whether items take drops, which decides the locations it is offered).
    virtual void dragEntered(ImageBrowserView* view, const QMimeData* data) { Q_UNUSED(view); Q_UNUSED(data); }
    virtual Qt::DropAction validateDrop(ImageBrowserView* view, const QMimeData* data, ImageBrowserDropLocation where) = 0;
    virtual bool acceptDrop(ImageBrowserView* view, const QMimeData* data, ImageBrowserDropLocation where) = 0;
};

class ImageBrowserView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit ImageBrowserView(QWidget* parent = nullptr);
    ~ImageBrowserView() override;

    // Zoom 0..1 maps to a picture side of 48 to 448 pixels.
    void setZoomValue(double zoom);
    double zoomValue() const { return m_zoom; }
    static int pictureSideForZoom(double zoom);

    void setGroups(const QVector<ImageBrowserGroup>& groups);
    const ImageBrowserLayout& layout() const { return m_layout; }

    void setCellPainter(std::shared_ptr<ImageBrowserCellPainter> painter);
    const ImageBrowserCellPainter& cellPainter() const { return *m_cellPainter; }
    void setBackgroundPainter(std::shared_ptr<ImageBrowserBackgroundPainter> painter);
    ImageBrowserBackgroundPainter* backgroundPainter() const { return m_background.get(); }

    void setAllowsMultipleSelection(bool multiple);
    bool allowsMultipleSelection() const;
    void setAllowsDroppingOnItems(bool allow) { m_dropOnItems = allow; }
    bool allowsDroppingOnItems() const { return m_dropOnItems; }
    void setAllowsReordering(bool allow) { m_reorder = allow; }
    // Space acts as a double-click at index 0 (the delegate acts on the selection).
    void setSpaceActsAsDoubleClick(bool on) { m_spaceDoubleClick = on; }
    // Drop decisions; null refuses every drop from outside (reordering still works).
    void setDropDelegate(ImageBrowserDropDelegate* delegate) { m_dropDelegate = delegate; }
    ImageBrowserDropDelegate* dropDelegate() const { return m_dropDelegate; }

    ThumbnailCache* thumbnailCache() const { return m_cache; }
    // Share another cache (a list over the same model uses the grid's).
    void setThumbnailCache(ThumbnailCache* cache);
    // The picture shown when an item has no readable thumbnail.
    void setFallbackImage(const QImage& image) { m_fallback = image; }
    QImage fallbackImage() const { return m_fallback; }

    // Selection by row numbers: ascending, without per-item work for ranges.
    void setSelectionIndexes(const QVector<int>& rows, bool extend);
    QVector<int> selectionIndexes() const;
    void scrollIndexToVisible(int row);
    void reloadData();  // repaint everything, selection kept

    ImageBrowserDropLocation currentDropLocation() const { return m_dropLocation; }
    bool isDropHighlightShown() const { return m_dropActive; }

    // QAbstractItemView
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void selectAll() override;
    void setModel(QAbstractItemModel* model) override;

    // Cell geometry: the picture box and the aspect-fit frame inside it.
    QRect imageBoxForCell(const QRect& cell) const;
    static QRect aspectFitFrame(const QRect& box, const QSize& image);

signals:
    void cellDoubleClicked(int index);
    // A right click on a cell, after the cell was selected if it was not.
    void cellContextMenuRequested(int index, const QPoint& globalPos);
    void deleteKeyPressed();
    // Reordering by drag inside the view: the rows move before `toIndex` (pre-move numbering).
    void moveItemsRequested(const QVector<int>& rows, int toIndex);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void startDrag(Qt::DropActions supported) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& tl, const QModelIndex& br, const QList<int>& roles) override;
    void reset() override;

private:
    void relayout();
    void relayoutSoon();
    void updateViewportFill();
    void selectRange(int from, int to, QItemSelectionModel::SelectionFlags how);
    QItemSelection selectionForRanges(const QVector<QPair<int, int>>& ranges) const;
    QPoint toDocument(const QPoint& viewportPoint) const { return viewportPoint + QPoint(0, verticalOffset()); }
    void updateDrop(QDropEvent* e);
    bool dragComesFromHere(const QDropEvent* e) const;
    void moveCurrentTo(int row, Qt::KeyboardModifiers mods);
    int pageRows() const;

    ImageBrowserLayout m_layout;
    double m_zoom = 0.0;
    std::shared_ptr<ImageBrowserCellPainter> m_cellPainter;
    std::shared_ptr<ImageBrowserBackgroundPainter> m_background;
    QPointer<ThumbnailCache> m_cache;
    ThumbnailCache* m_ownCache = nullptr;
    QImage m_fallback;
    ImageBrowserDropDelegate* m_dropDelegate = nullptr;
    bool m_dropOnItems = false;
    bool m_reorder = false;
    bool m_spaceDoubleClick = false;
    int m_anchor = -1;
    // Mouse tracking.
    QPoint m_pressDoc;
    int m_pressIndex = -1;
    bool m_rubberBand = false;
    QPoint m_bandEnd;
    QItemSelection m_bandBase;
    bool m_pressedOnSelected = false;
    // Drop feedback.
    bool m_dropActive = false;
    ImageBrowserDropLocation m_dropLocation;
    QPoint m_dropPoint;
    // While the zoom slider moves, cached pictures are stretched; at rest they are
    // decoded at the new size.
    bool m_zooming = false;
    QTimer m_zoomRest;
};
