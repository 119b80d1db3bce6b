#pragma once
// Single-purpose controls and cells: the text field with a progress bar behind its
// text, the table text cell with a download button at its right end, the cell that
// shows only an image, and the controls that only set a look (colour well, rating
// level indicator, segmented controls, date pickers).
#include "platform/graphics/NamedImage.h"
#include "controls/TextField.h"

#include <QDateEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

class QColorDialog;

// The field's cell: a light ground with the progress bar over it.
class LoadingFieldCell : public TextFieldCell {
public:
    QRectF textRect(const QRectF& frame, const TextField& field) const override;
    void drawWithFrame(Canvas& canvas, const QRectF& frame, const TextField& field) const override;
};

class ZTLoadingTextField : public TextField {
    Q_OBJECT
public:
    explicit ZTLoadingTextField(QWidget* parent = nullptr);

    double currentValue() const { return _currentValue; }
    // Kept within 0 … maximum.
    void setCurrentValue(double value);
    double maxValue() const { return _maxValue; }
    void setMaxValue(double value);
    // Adds the step only when the sum stays within the maximum.
    void incrementBy(double step);
    bool autoResetOnEditing() const { return _autoReset; }
    void setAutoresetOnEditing(bool reset) { _autoReset = reset; }
    // Width of the bar for a bar area `width` wide (0 when the maximum is not above 0).
    double progressWidth(double width) const;
    // Editing puts the bar back to 0 when auto-reset is on.
    void updateCell();

private:
    double _currentValue = 0.0;
    double _maxValue = 100.0;
    bool _autoReset = false;
};

// A text cell with a small download button at its right end; a click that starts
// and ends on the button sends the cell's action (the delegate's linkClicked).
class LinkArrowCell {
public:
    static QRectF linkRect(const QRectF& frame) { return QRectF(frame.x() + frame.width() - 15.0, frame.y() - 1.0, 15.0, frame.height()); }
    void setLinkVisible(bool visible) { isLinkVisible = visible; }
    bool shouldDisplayLink() const { return isLinkVisible; }
    // Strictly inside the button (its edges do not count).
    static bool hitsLink(const QPointF& point, const QRectF& frame);
    // The button's image for the cell's state.
    QString imageName(bool highlighted, bool keyAndFirstResponder) const;
    // Cell frame in flipped view coordinates.
    void drawInteriorWithFrame(Canvas& canvas, const QRectF& frame, const QString& text, bool highlighted,
                               bool keyAndFirstResponder) const;
    // Press-drag-release on the button; true from stopTracking when the click counts.
    bool startTracking(const QPointF& point, const QRectF& frame);
    void continueTracking(const QPointF& point);
    bool stopTracking(const QPointF& point);
    bool isLinkPressed() const { return m_linkOn; }

private:
    bool isLinkVisible = false;
    bool m_tracking = false;
    bool m_linkOn = false;
    QRectF m_frame;
};

class LinkArrowCellDelegate : public TextCellDelegate {
    Q_OBJECT
public:
    // An item shows the button when this role holds true (or when the delegate shows it on every row).
    static constexpr int LinkVisibleRole = Qt::UserRole + 0x4c4b;
    using TextCellDelegate::TextCellDelegate;
    void setLinkVisible(bool visible) { m_allVisible = visible; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void linkClicked(const QModelIndex& index);

private:
    bool visible(const QModelIndex& index) const;
    mutable LinkArrowCell m_cell;
    QPersistentModelIndex m_pressed;
    bool m_allVisible = false;
};

// Draws only an image (optionally with a white one-point frame), centred across the
// view's width at the left of the cell.
class MoviePreviewCell {
public:
    void setImage(const Image& image) { m_image = image; }
    Image image() const { return m_image; }
    void setImageBorder(bool border) { mHasBorder = border; }
    void setBackgroundColor(const QColor& color) { m_background = color; }
    // `viewWidth` is the width of the view the cell is in.
    void drawWithFrame(Canvas& canvas, const QRectF& frame, qreal viewWidth) const;

private:
    Image m_image;
    bool mHasBorder = false;
    QColor m_background;  // invalid: no background
};

// A colour well with a light grey margin and a dark one-point frame; a click opens the
// colour chooser.
class ZTColorWell : public QWidget {
    Q_OBJECT
public:
    explicit ZTColorWell(QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    // The colour's own square.
    QRectF wellRect() const;

signals:
    void colorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor m_color = Qt::white;
    QPointer<QColorDialog> m_dialog;
};

// The rating level indicator: "ratebg" under the stars of the value.
class ZTRatingLevelIncatorCell : public QWidget {
    Q_OBJECT
public:
    explicit ZTRatingLevelIncatorCell(QWidget* parent = nullptr);
    int value() const { return m_value; }
    void setValue(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_value = 0;
};

// Segmented controls painted in solid colours: the selected segment yellow, else the
// first red, the last white and the others dark grey.
class ZTProHUDSegmentCell : public QWidget {
    Q_OBJECT
public:
    explicit ZTProHUDSegmentCell(QWidget* parent = nullptr);
    void setSegments(const QStringList& labels);
    int segmentCount() const { return int(m_labels.size()); }
    int selectedSegment() const { return m_selected; }
    void setSelectedSegment(int index);
    QRectF segmentRect(int index) const;
    static QColor segmentColor(int index, int count, bool selected);

signals:
    void segmentSelected(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    virtual bool drawsLabels() const { return false; }

private:
    QStringList m_labels;
    int m_selected = -1;
};

class ZTProSegmentCell : public ZTProHUDSegmentCell {
    Q_OBJECT
public:
    using ZTProHUDSegmentCell::ZTProHUDSegmentCell;

protected:
    bool drawsLabels() const override { return true; }
};

// The HUD date picker fills its frame yellow under the picker.
class ZTHUDDatePickerCell : public QDateEdit {
    Q_OBJECT
public:
    explicit ZTHUDDatePickerCell(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ZTProStdDatePickerCell : public QDateEdit {
    Q_OBJECT
public:
    explicit ZTProStdDatePickerCell(QWidget* parent = nullptr);
};
