#pragma once
// Check boxes drawn from one image per state (off 0, on 1) and look (N, H), with the
// title drawn beside the box: the panel check box with a HUD and a standard look and
// a description it shows in its window's description box while the pointer is over
// it, the plain HUD check box, and the cells that draw check boxes inside tables.
#include "controls/Button.h"

#include <QColor>
#include <QPointer>
#include <QStyledItemDelegate>

class QLabel;

// The box of a window that shows the description of the check box under the pointer:
// a one-point border in the colour the check boxes give it, around a plain-text field.
class ZTDescriptionBox : public QWidget {
    Q_OBJECT
public:
    explicit ZTDescriptionBox(QWidget* parent = nullptr);
    QLabel* field() const { return m_field; }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_field;
    QColor m_borderColor = Qt::transparent;
};

class ZTProCheckboxButton : public Button {
    Q_OBJECT
public:
    explicit ZTProCheckboxButton(QWidget* parent = nullptr);

    QColor textColor() const { return mTextColor; }
    void setTextColor(const QColor& color);
    QColor HUDTextColor() const { return mHUDTextColor; }
    void setHUDTextColor(const QColor& color);
    bool isHUDMode() const { return mIsHUDMode; }
    void setIsHUDMode(bool hud);
    bool isBold() const { return mIsBold; }
    void setIsBold(bool bold) { mIsBold = bold; }
    QString description() const { return mDescription; }
    void setDescription(const QString& description) { mDescription = description; }
    // The window's description box and the field inside it; the box starts hidden.
    void setDescriptionBox(QWidget* box, QLabel* field);
    void setDescriptionBox(ZTDescriptionBox* box) { setDescriptionBox(box, box ? box->field() : nullptr); }
    // The box's border colour: the title colour set last, at alpha 0.2 for the standard
    // colour and 0.5 for the HUD colour. A ZTDescriptionBox draws it.
    QColor descriptionBorderColor() const { return mBorderColor; }

    // The image drawn for the current state and look.
    QString imageName() const;
    // Wide enough for the box and the whole title, so a layout never cuts the title off.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPointer<QWidget> mDescriptionBox;
    QPointer<QLabel> mDescriptionField;
    bool mIsHUDMode = false;
    bool mIsBold = false;
    QColor mTextColor = Qt::black;
    QColor mHUDTextColor = Qt::white;
    QString mDescription;
    QColor mBorderColor;
};

// The plain HUD check box: HUD images, white 10-point title.
class ZTHUDCheckButton : public Button {
    Q_OBJECT
public:
    explicit ZTHUDCheckButton(QWidget* parent = nullptr);
    QString imageName() const;
    // Wide enough for the box and the whole title, so a layout never cuts the title off.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Check boxes inside tables. Tracking is a press-drag-release state machine: a press
// inside the frame highlights, dragging out and back in follows, and a release inside
// the frame toggles.
class CheckButtonCell {
public:
    enum class Kind { HUD, LabelWithCheck, Standard };
    explicit CheckButtonCell(Kind kind = Kind::HUD) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    QString imageName(bool on, bool highlighted) const;
    // `frame` in the view's coordinates (item views are flipped: origin top left).
    void drawWithFrame(Canvas& canvas, const QRectF& frame, bool on) const;

    bool startTracking(const QPointF& point, const QRectF& frame);
    void continueTracking(const QPointF& point);
    // True when the release lands inside the frame (the state then flips).
    bool stopTracking(const QPointF& point);
    bool isHighlighted() const { return m_highlighted; }
    bool isTracking() const { return m_tracking; }

private:
    Kind m_kind;
    QRectF m_frame;
    bool m_tracking = false;
    bool m_highlighted = false;
};

class ZTProHUDChkButtonCell : public CheckButtonCell {
public:
    ZTProHUDChkButtonCell() : CheckButtonCell(Kind::HUD) {}
};
class ZTProLabelCellWithCheck : public CheckButtonCell {
public:
    ZTProLabelCellWithCheck() : CheckButtonCell(Kind::LabelWithCheck) {}
};
class ZTProCheckButtonCell : public CheckButtonCell {
public:
    ZTProCheckButtonCell() : CheckButtonCell(Kind::Standard) {}
};

// Puts a check-box cell into an item view column: paints the item's check state
// (Qt::CheckStateRole) and toggles it on a click that starts and ends on the cell.
class CheckBoxCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CheckBoxCellDelegate(CheckButtonCell::Kind kind, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    CheckButtonCell m_cell;
    QPersistentModelIndex m_pressed;
};
