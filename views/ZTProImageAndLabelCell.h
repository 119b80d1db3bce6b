#pragma once
// The cells that draw a small image left of an editable, truncated name, as item
// delegates: the source list's cell (colour label behind the row and an arrow button
// at its right end), the same without the button, and the list view's name cell
// (no label, an optional white frame around the image).
//
// What a row shows comes from the model: the display text, the image name
// (ImageNameRole), the label colour (LabelColorRole, an invalid colour for none) and
// whether the row has the arrow button (HasActionRole).
#include <QColor>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class QFontMetricsF;

namespace CellRoles {
enum {
    ImageNameRole = Qt::UserRole + 101,
    LabelColorRole,
    HasActionRole,
};
}

class ZTProImageAndLabelCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind { Label, LabelWithButton, Text };
    // What a point in a cell hits.
    enum Hit { HitNone = 0, HitEditableText = 3, HitButton = 5 };

    explicit ZTProImageAndLabelCell(Kind kind = Kind::LabelWithButton, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    // The list view's cell frames its image in white.
    void setImageBorder(bool border) { m_hasBorder = border; }
    bool imageBorder() const { return m_hasBorder; }
    // The view is being destroyed: an editor losing its focus now commits nothing
    // (the view and its model are half gone).
    void setViewGoing() { m_viewGoing = true; }

    // The height of the rows the cell asks for.
    void setRowHeight(int height) { m_rowHeight = height; }

    // A name that fits is returned as it is; a longer one is cut (trailing blanks go
    // with the cut) and ends in an ellipsis.
    static QString truncateString(const QString& text, qreal width, const QFontMetricsF& metrics);

    // Geometry in the cell's frame (view coordinates).
    QRectF imageFrameForCellFrame(const QRectF& frame, const QModelIndex& index) const;
    QRectF drawingRectForBounds(const QRectF& frame) const;
    QRectF titleRectForBounds(const QRectF& frame) const;
    QRectF buttonRectForBounds(const QRectF& frame) const;
    Hit hitTest(const QPointF& point, const QRectF& frame, const QModelIndex& index) const;
    bool showsButton(const QRectF& frame, const QModelIndex& index) const;

    // Hover and press state of the arrow button, kept for one row at a time by the view.
    void setHoveredButton(const QModelIndex& index) { m_hovered = index; }
    QModelIndex hoveredButton() const { return m_hovered; }
    void setPressedButton(const QModelIndex& index) { m_pressed = index; }
    QModelIndex pressedButton() const { return m_pressed; }
    // The image drawn for the button: "arrow_selected", "…clicked" or "…rollover".
    QString buttonImageName(const QModelIndex& index) const;

    // Paints a colour label: a pill from the colour at its lower edge towards the
    // colour blended 60 % with white at its upper edge, over a faint shadow.
    static void drawLabelWithRect(QPainter& painter, const QRectF& rect, const QColor& color);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // Return and Tab end an edit without moving on to edit the next row.
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QFont textFont(bool highlighted) const;
    QSizeF imageSize(const QModelIndex& index) const;

    Kind m_kind;
    bool m_hasBorder = false;
    int m_rowHeight = 18;
    bool m_viewGoing = false;
    QPersistentModelIndex m_hovered;
    QPersistentModelIndex m_pressed;
};
