#pragma once
// One row of the subtitle editor's list, in the dark heads-up style: a small rounded
// badge with the entry's order number, the row's time code over a two-tone separator
// line, and up to two lines of the subtitle's text with a third line saying there is
// more. A row may also carry an action button at its right end, with hover and press
// looks.
//
// The cell draws into a rectangle of a top-down (flipped) view, as the list is. Its
// object value is the row's entry: "content" (lines broken by CR, CRLF or LF alike:
// stores made from SAMI and SubRip files hold CR) and "order" (1-based; none draws no
// number). ZTProHUDSubtitleCellDelegate puts it into a list view.
#include "platform/graphics/NamedImage.h"
#include "platform/Value.h"
#include "views/ZTHUDTables.h"

#include <QRectF>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>

class QPainter;

class ZTProHUDSubtitleCell {
public:
    ZTProHUDSubtitleCell() = default;

    void setTimeCodeString(const QString& text) { mTimeCodeString = text; }
    QString timeCodeString() const { return mTimeCodeString; }
    void setHasAction(bool on) { mHasAction = on; }
    bool hasAction() const { return mHasAction; }
    void setButtonAction(std::function<void()> action) { mButtonAction = std::move(action); }
    bool hasButtonAction() const { return bool(mButtonAction); }
    void setChangeColor(bool on) { mIsChangeColor = on; }
    bool isChangeColor() const { return mIsChangeColor; }
    void setMouseDownInButton(bool on) { mMouseDownInButton = on; }
    bool mouseDownInButton() const { return mMouseDownInButton; }
    void setMouseHoveredInButton(bool on) { mMouseHoveredInButton = on; }
    bool mouseHoveredInButton() const { return mMouseHoveredInButton; }
    // The row shows its button: an action is set and the button flag is on.
    bool showsButton() const { return mHasAction && mButtonAction; }

    // Layout in the cell frame.
    QRectF iconRectForBounds(const QRectF& b) const;
    QRectF buttonRectForBounds(const QRectF& b) const;
    QRectF timeCodeRectForBounds(const QRectF& b) const;
    QRectF subtitleRectForBounds(const QRectF& b) const;
    QRectF titleRectForBounds(const QRectF& b) const;
    // Where the button's image is drawn.
    QRectF buttonImageRectForBounds(const QRectF& b) const;

    // The text shown for a content: at most two lines, then the "More" line.
    static QString displayContent(const QString& content);
    // The order number's font and where it stands in the inset badge `r`.
    struct OrderLayout {
        QString text;
        qreal pointSize = 13.0;
        QPointF origin;
    };
    static OrderLayout orderLayout(const Value& order, const QRectF& r);
    // The button's image for the current mouse state.
    Image buttonImage() const;

    void drawWithFrame(QPainter& painter, const QRectF& frame, const Value& entry) const;

    // What a click at `point` hits: content and editable text, content and the button,
    // or nothing.
    enum HitResult { HitNone = 0, HitContentArea = 1, HitEditableTextArea = 2, HitTrackableArea = 4 };
    int hitTest(const QPointF& point, const QRectF& frame) const;
    // Runs the button's action.
    void performAction() const {
        if (mButtonAction) mButtonAction();
    }

private:
    QString mTimeCodeString;
    bool mMouseDownInButton = false;
    bool mMouseHoveredInButton = false;
    bool mHasAction = false;
    bool mIsChangeColor = false;
    std::function<void()> mButtonAction;
};

// The list's painter: hands each row's entry and time code to one cell and tracks
// hover and presses on the row's button.
class ZTProHUDSubtitleCellDelegate : public QStyledItemDelegate, public HoverTrackingCell {
    Q_OBJECT
public:
    explicit ZTProHUDSubtitleCellDelegate(QObject* parent = nullptr);

    // The row's button follows the pointer (in a HUD table).
    QRect trackingRect(const QRect& frame, const QModelIndex& index) const override;
    void mouseEntered(const QModelIndex& index) override;
    void mouseExited(const QModelIndex& index) override;
    int hoveredRow() const { return m_hoverRow; }

    ZTProHUDSubtitleCell& cell() { return m_cell; }
    // The entry of a row, and the time code to give the cell before the row is drawn.
    void setEntryForRow(std::function<Value(int row)> fn) { m_entryForRow = std::move(fn); }
    void setTimeCodeForRow(std::function<QString(int row)> fn) { m_timeCodeForRow = std::move(fn); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    mutable ZTProHUDSubtitleCell m_cell;
    std::function<Value(int)> m_entryForRow;
    std::function<QString(int)> m_timeCodeForRow;
    int m_hoverRow = -1;
    int m_pressRow = -1;
};
