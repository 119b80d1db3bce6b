#pragma once
// Editable text fields and labels in the program's two looks: the dark HUD look
// (white text on dark grey) and the light standard look (black on light grey). A
// field is a line edit whose cell decides three things: where the text sits inside the
// frame (one inset for drawing and editing, so the text does not jump when editing
// starts), how the frame is painted (bevel lines or a rounded plate), and the colours
// of the caret and the selection. Cells draw in flipped coordinates (origin top left).
#include "platform/graphics/Text.h"

#include <QLineEdit>
#include <QMarginsF>
#include <QStyledItemDelegate>
#include <QTextEdit>

#include <functional>
#include <memory>

class Canvas;
class TextField;

// How the editor of a field is coloured while the user types.
struct FieldEditorColors {
    bool drawsBackground = true;
    QColor background;  // invalid: none of its own
    QColor insertionPoint = Qt::black;
    QColor selectedTextBackground;
    QColor selectedText;  // invalid: the text keeps its colour
};

class TextFieldCell {
public:
    virtual ~TextFieldCell() = default;
    virtual QColor textColor() const { return Qt::black; }
    virtual QFont font() const { return Fonts::system(10.0); }
    // Where the text goes inside `frame`.
    virtual QRectF textRect(const QRectF& frame, const TextField& field) const { (void)field; return frame; }
    // The frame and background under the text.
    virtual void drawWithFrame(Canvas& canvas, const QRectF& frame, const TextField& field) const {
        (void)canvas, (void)frame, (void)field;
    }
    virtual FieldEditorColors fieldEditorColors() const { return {}; }
    // Text the cell draws itself while the field is not being edited; false leaves it
    // to the line edit.
    virtual bool drawInteriorWithFrame(Canvas& canvas, const QRectF& frame, const TextField& field) const {
        (void)canvas, (void)frame, (void)field;
        return false;
    }
};

class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);
    ~TextField() override;
    TextField(std::unique_ptr<TextFieldCell> cell, QWidget* parent);

    TextFieldCell* cell() const { return m_cell.get(); }
    void setCell(std::unique_ptr<TextFieldCell> cell);
    // Editable fields are bevelled; the others sit on a plate.
    bool isEditable() const { return !isReadOnly(); }
    void setEditable(bool editable);
    // 0 regular, 1 small, 2 mini.
    int controlSize() const { return m_controlSize; }
    void setControlSize(int size);
    // Applies the cell's font, colours and text inset again (after a change of the cell's state).
    void applyCell();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<TextFieldCell> m_cell;
    int m_controlSize = 0;
};

// Shortens `text` to fit `width`: cut at its end (whole characters only), blanks before
// the cut dropped, then an ellipsis. Texts of fewer than three characters, and texts
// that fit, are returned unchanged.
QString truncateString(const QString& text, qreal width, const TextAttributes& attributes);

// The dark inset fields: text, selection and bevel colours from a table.
class ZTProTextFieldCell : public TextFieldCell {
public:
    QColor textColor() const override { return Qt::white; }
    QFont font() const override { return Fonts::boldSystem(10.0); }
    QRectF textRect(const QRectF& frame, const TextField& field) const override;
    void drawWithFrame(Canvas& canvas, const QRectF& frame, const TextField& field) const override;
    FieldEditorColors fieldEditorColors() const override;
    // Invalid colours mean the desktop's own selection colours.
    void setSelectedTextColor(const QColor& color) { m_selectedTextColor = color; }
    QColor selectedTextColor() const;
    void setSelectedTextBackgroundColor(const QColor& color) { m_selectedTextBackgroundColor = color; }
    QColor selectedTextBackgroundColor() const;

protected:
    struct Look {
        QColor fill, a, b, c, d;
    };
    virtual Look look() const;
    QColor m_selectedTextColor = Qt::red;
    QColor m_selectedTextBackgroundColor = QColor::fromRgbF(0.4549f, 0.4824f, 0.6314f);
};

class ZTProGRTextFieldCell : public ZTProTextFieldCell {
public:
    ZTProGRTextFieldCell();
    QColor textColor() const override { return Qt::black; }
    QFont font() const override { return Fonts::system(10.0); }

protected:
    Look look() const override;
};

// The bevelled fields: lines around an editable field, a rounded plate under a label.
class ZTHUDTextFieldCell : public TextFieldCell {
public:
    QColor textColor() const override { return Qt::white; }
    QRectF textRect(const QRectF& frame, const TextField& field) const override;
    void drawWithFrame(Canvas& canvas, const QRectF& frame, const TextField& field) const override;
    FieldEditorColors fieldEditorColors() const override;

protected:
    struct Bevel {
        qreal fill;
        std::vector<std::pair<QRectF, qreal>> lines;  // rectangle in the cell's own coordinates, grey
        qreal plateFill, plateLine;
    };
    virtual Bevel bevel(qreal w, qreal h) const;
};

class ZTProStdTextFieldCell : public ZTHUDTextFieldCell {
public:
    QColor textColor() const override { return Qt::black; }
    QRectF textRect(const QRectF& frame, const TextField& field) const override;
    FieldEditorColors fieldEditorColors() const override;

protected:
    Bevel bevel(qreal w, qreal h) const override;
};

class ZTProStdTokenFieldCell : public ZTProStdTextFieldCell {};

// A frameless label whose text is shortened with an ellipsis to its width.
class ZTHUDStdTextFieldCell : public ZTProStdTextFieldCell {
public:
    QRectF textRect(const QRectF& frame, const TextField& field) const override;
    void drawWithFrame(Canvas& canvas, const QRectF& frame, const TextField& field) const override;
    bool drawInteriorWithFrame(Canvas& canvas, const QRectF& frame, const TextField& field) const override;
    FieldEditorColors fieldEditorColors() const override;
    // The label's text as drawn (shortened) in `frame`.
    QString shownText(const QString& text, const QRectF& frame, bool highlighted) const;
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    bool isHighlighted() const { return m_highlighted; }

private:
    bool m_highlighted = false;
};

class ZTDummyTextCell : public TextFieldCell {
public:
    FieldEditorColors fieldEditorColors() const override;
};

// A field with white text.
class ZTProTextField : public TextField {
    Q_OBJECT
public:
    explicit ZTProTextField(QWidget* parent = nullptr);
};

// A field editor that shows no caret.
class ZTProTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit ZTProTextView(QWidget* parent = nullptr);
    bool shouldDrawInsertionPoint() const { return false; }
};

// The table text cell: system font 10, its text centred vertically in the row unless
// the row is no taller than the text.
class ZTTextFieldCell {
public:
    // The text's rectangle in `bounds` for a text `contentHeight` high.
    static QRectF drawingRectForBounds(const QRectF& bounds, qreal contentHeight);
    static QFont font() { return Fonts::system(10.0); }
};

// What the text-cell delegates share: the view's own background and selection, then
// the cell's drawing (given the item's text) in the cell's frame, clipped to it.
class TextCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   const std::function<void(Canvas& canvas, const QString& text)>& draw) const;
};

class TextFieldCellDelegate : public TextCellDelegate {
    Q_OBJECT
public:
    using TextCellDelegate::TextCellDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
