/*
 * Implements a QLineEdit whose look comes from an owned TextFieldCell, the cell classes for the
 * dark, bevelled and label looks, an ellipsis truncation helper, and table delegates that draw and
 * edit text cells. applyCell is where the cell's font, editor colours and text inset are pushed
 * into the line edit; the setters and each resize call it. paintEvent lets the cell paint its
 * frame first, then either the cell's own text (unfocused labels) or the line edit's text, caret
 * and selection over a transparent base. The delegates paint the view's selection through the
 * style, then draw the item text in the cell font, and edit with a frameless TextField.
 */
#include "controls/TextField.h"

#include "platform/graphics/BezierPathAdditions.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>

#include <algorithm>

// Delegates to the cell constructor with a plain default cell.
TextField::TextField(QWidget* parent) : TextField(std::make_unique<TextFieldCell>(), parent) {}

TextField::TextField(std::unique_ptr<TextFieldCell> cell, QWidget* parent) : QLineEdit(parent) {
    // The line edit's own frame and focus ring are switched off because the cell draws the frame.
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setCell(std::move(cell));
}

TextField::~TextField() = default;

void TextField::setCell(std::unique_ptr<TextFieldCell> cell) {
    // A null cell is replaced by a default TextFieldCell, so m_cell is never null and the other
    // methods dereference it without checks.
    m_cell = cell ? std::move(cell) : std::make_unique<TextFieldCell>();
    applyCell();
}

void TextField::setEditable(bool editable) {
    // Editability is the line edit's read-only flag; applyCell runs again because the bevelled
    // cells place the text differently for editable and read-only fields.
    setReadOnly(!editable);
    applyCell();
}

void TextField::setControlSize(int size) {
    // Stored only for cells to read through controlSize(); no range check is made here.
    m_controlSize = size;
    applyCell();
}

void TextField::applyCell() {
    setFont(m_cell->font());
    const FieldEditorColors editor = m_cell->fieldEditorColors();
    QPalette pal = palette();
    // The cell paints the frame and background; the line edit only the text, caret and selection.
    pal.setColor(QPalette::Base, editor.drawsBackground && editor.background.isValid() && hasFocus() ? editor.background
                                                                                                    : QColor(Qt::transparent));
    pal.setColor(QPalette::Text, m_cell->textColor());
    // Highlight keeps the palette's own value when the cell names none, while HighlightedText
    // falls back to the cell's text colour, so selected text then keeps its colour.
    if (editor.selectedTextBackground.isValid()) pal.setColor(QPalette::Highlight, editor.selectedTextBackground);
    pal.setColor(QPalette::HighlightedText, editor.selectedText.isValid() ? editor.selectedText : m_cell->textColor());
    setPalette(pal);
    // Worked example: a ZTProTextFieldCell on a 100×22 field gives the text rect (10, 8, 80, 14),
    // hence margins left 10, top 8, right 10, bottom 0.
    const QRectF frame(rect());
    const QRectF text = m_cell->textRect(frame, *this);
    // Margins cannot reach outside the field; a text rectangle that does is clipped to it.
    setTextMargins(QMarginsF(std::max(0.0, text.left() - frame.left()), std::max(0.0, text.top() - frame.top()),
                             std::max(0.0, frame.right() - text.right()), std::max(0.0, frame.bottom() - text.bottom()))
                       .toMargins());
    update();
}

void TextField::paintEvent(QPaintEvent* event) {
    {
        QPainter p(this);
        Canvas canvas(p, this, true);
        const QRectF frame(rect());
        m_cell->drawWithFrame(canvas, frame, *this);
        // The cell may draw the text itself only while the field is unfocused; when it does, the
        // line edit's painting is skipped entirely, so caret and selection appear only during
        // editing.
        if (!hasFocus() && m_cell->drawInteriorWithFrame(canvas, m_cell->textRect(frame, *this), *this)) return;
    }
    QLineEdit::paintEvent(event);
}

void TextField::resizeEvent(QResizeEvent* event) {
    // The margins come from the widget rect, so they are recomputed after the base class has taken
    // the new size.
    QLineEdit::resizeEvent(event);
    applyCell();
}

void TextField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // Enabled and window-activation changes only trigger a repaint here; the cell's colours and
    // margins are not reapplied.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ActivationChange) update();
}

QString truncateString(const QString& text, qreal width, const TextAttributes& attributes) {
    // The full width is measured first, so text that already fits is never cut.
    if (text.size() < 3 || textSize(text, attributes).width() <= width) return text;
    const QString ellipsis(QChar(0x2026));
    // The room left for the text once the ellipsis is measured; when it is negative only the
    // ellipsis is returned.
    const qreal limit = width - textSize(ellipsis, attributes).width();
    // Cut only between whole characters (never inside a surrogate pair or before a
    // combining mark), dropping blanks before the cut.
    std::vector<int> cuts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Collects every grapheme boundary from 0 to text.size(); toNextBoundary returns -1 past the
    // end, which stops the loop.
    for (int pos = 0; pos >= 0; pos = int(finder.toNextBoundary())) cuts.push_back(pos);
    // Returns the first n code units without trailing whitespace; it is used both for measuring
    // and for the result, so the two agree.
    auto trimmed = [&](int n) {
        while (n > 0 && text.at(n - 1).isSpace()) --n;
        return text.left(n);
    };
    // The widths grow with the length: search for the longest cut that fits.
    std::size_t lo = 0, hi = cuts.size() - 1;
    // lo starts at cut 0, the empty prefix, which is what remains when nothing longer fits; mid
    // rounds up so lo strictly grows. Example: for "Hello world" the cuts are 0 to 11 and the
    // first mid is 6, whose trimmed text is "Hello" because the space at index 5 is dropped.
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (textSize(trimmed(cuts[mid]), attributes).width() <= limit) lo = mid;
        else hi = mid - 1;
    }
    // The ellipsis follows the trimmed prefix directly, so no blank precedes it.
    return trimmed(cuts[lo]) + ellipsis;
}

// Dark inset fields.

QColor ZTProTextFieldCell::selectedTextColor() const {
    // The member defaults to red, so the desktop palette is used only after an invalid colour has
    // been set.
    return m_selectedTextColor.isValid() ? m_selectedTextColor : QPalette().color(QPalette::HighlightedText);
}

QColor ZTProTextFieldCell::selectedTextBackgroundColor() const {
    return m_selectedTextBackgroundColor.isValid() ? m_selectedTextBackgroundColor : QPalette().color(QPalette::Highlight);
}

QRectF ZTProTextFieldCell::textRect(const QRectF& f, const TextField&) const {
    // Insets 10 on the left and right and 8 at the top but none at the bottom, so the text rect
    // reaches the frame's lower edge.
    return QRectF(f.x() + 10.0, f.y() + 8.0, f.width() - 20.0, f.height() - 8.0);
}

ZTProTextFieldCell::Look ZTProTextFieldCell::look() const {
    // The five colours fill Look in order: fill, then the lines a, b, c and d used by
    // drawWithFrame.
    return {Colors::device(0.2353, 0.2353, 0.2353, 0.85), Colors::white(0.24), Colors::white(0.36), Colors::white(0.29),
            Colors::black()};
}

ZTProGRTextFieldCell::ZTProGRTextFieldCell() {
    // The grey variant replaces the selection defaults inherited from ZTProTextFieldCell.
    m_selectedTextColor = Qt::black;
    m_selectedTextBackgroundColor = Colors::calibrated(0.55, 0.58, 0.62);
}

ZTProTextFieldCell::Look ZTProGRTextFieldCell::look() const {
    return {Colors::white(0.75), Colors::white(0.73), Colors::white(0.95), Colors::white(0.77), Colors::white(0.15)};
}

void ZTProTextFieldCell::drawWithFrame(Canvas& canvas, const QRectF& f, const TextField&) const {
    const Look l = look();
    const qreal x = f.x(), y = f.y(), w = f.width(), h = f.height();
    // Fill, then one-pixel lines: a along the top, b along the bottom, c down both sides.
    canvas.fillRect(f, l.fill);
    canvas.rectFill(QRectF(x, y, w - 1, 1), l.a);
    canvas.rectFill(QRectF(x + 1, y + h - 1, w - 2, 1), l.b);
    canvas.rectFill(QRectF(x + 1, y, 1, h - 1), l.c);
    canvas.rectFill(QRectF(x + w - 1, y, 1, h - 1), l.c);
    // The outer lines fall just outside the frame: they show only where the field
    // draws into a larger view.
    for (const QRectF& r : {QRectF(x, y - 1, w - 1, 1), QRectF(x, y + h, w, 1), QRectF(x - 1, y - 1, 1, h), QRectF(x + w, y, 0.5, h)})
        canvas.rectFill(r, l.d);
}

FieldEditorColors ZTProTextFieldCell::fieldEditorColors() const {
    FieldEditorColors c;
    // No background is set, so applyCell leaves the line edit's base transparent over the painted
    // fill.
    c.insertionPoint = textColor();
    c.selectedText = selectedTextColor();
    c.selectedTextBackground = selectedTextBackgroundColor();
    return c;
}

// Bevelled fields.

QRectF ZTHUDTextFieldCell::textRect(const QRectF& f, const TextField& field) const {
    // Editable text is shifted one pixel left and one down at the frame's size; read-only text is
    // inset 2 on each side and also moved down one.
    if (field.isEditable()) return QRectF(f.x() - 1.0, f.y() + 1.0, f.width(), f.height());
    return QRectF(f.x() + 2.0, f.y() + 1.0, f.width() - 4.0, f.height());
}

QRectF ZTProStdTextFieldCell::textRect(const QRectF& f, const TextField& field) const {
    if (!field.isEditable()) return ZTHUDTextFieldCell::textRect(f, field);
    // Mini fields (controlSize 2) lift the editable text one pixel; the other sizes keep the
    // frame's top.
    if (field.controlSize() == 2) return QRectF(f.x() - 1.0, f.y() - 1.0, f.width(), f.height());
    return QRectF(f.x() - 1.0, f.y(), f.width(), f.height());
}

ZTHUDTextFieldCell::Bevel ZTHUDTextFieldCell::bevel(qreal w, qreal h) const {
    // Values fill Bevel in order: the fill grey, the edge lines as rectangles relative to the
    // cell's origin with their greys, then the plate fill and plate outline greys.
    return {0.33,
            {{QRectF(0, 0, w, 1), 0.04},
             {QRectF(0, 1, w, 1), 0.26},
             {QRectF(0, h - 1, w, 1), 0.05},
             {QRectF(0, h - 2, w, 1), 0.41},
             {QRectF(0, 1, 1, h - 2), 0.05},
             {QRectF(1, 1, 1, 1), 0.24},
             {QRectF(1, 2, 1, h - 4), 0.31},
             {QRectF(w - 1, 1, 1, h - 2), 0.05},
             {QRectF(w - 2, 1, 1, h - 2), 0.31}},
            0.23,
            0.0};
}

ZTHUDTextFieldCell::Bevel ZTProStdTextFieldCell::bevel(qreal w, qreal h) const {
    return {0.85,
            {{QRectF(0, 0, w, 1), 0.28},
             {QRectF(0, 1, w, 1), 0.73},
             {QRectF(0, h - 1, w, 1), 0.57},
             {QRectF(0, h - 2, w, 1), 0.95},
             {QRectF(0, 1, 1, h - 1), 0.57},
             {QRectF(1, 1, 1, 1), 0.68},
             {QRectF(1, 2, 1, h - 2), 0.78},
             {QRectF(1, h - 1, 1, 1), 0.61},
             {QRectF(w - 1, 1, 1, h - 2), 0.57},
             {QRectF(w - 2, 1, 1, h - 2), 0.78}},
            0.77,
            0.56};
}

void ZTHUDTextFieldCell::drawWithFrame(Canvas& canvas, const QRectF& f, const TextField& field) const {
    // The bevel geometry is built from the frame's size alone; the lines are moved to the frame's
    // top left when drawn.
    const Bevel b = bevel(f.width(), f.height());
    if (field.isEditable()) {
        canvas.rectFill(f, Colors::white(b.fill));
        for (const auto& [r, grey] : b.lines) canvas.rectFill(r.translated(f.topLeft()), Colors::white(grey));
        return;
    }
    // Read-only fields get a rounded plate inset 4 on each side instead of bevel lines.
    const QRectF plate(f.x() + 4.0, f.y(), f.width() - 8.0, f.height());
    BezierPathAdditions::fillRoundRectInRect(canvas, plate, 3.0, Colors::white(b.plateFill));
    // The outline spans 3.5 to the width minus 3.5, half a pixel outside the plate fill
    // horizontally and half a pixel inside it vertically.
    BezierPathAdditions::strokeRoundRectInRect(canvas, QRectF(f.x() + 3.5, f.y() + 0.5, f.width() - 7.0, f.height() - 1.0), 3.0,
                                               Colors::white(b.plateLine));
}

FieldEditorColors ZTHUDTextFieldCell::fieldEditorColors() const {
    // selectedText stays invalid, so applyCell keeps the cell's text colour for selected text.
    FieldEditorColors c;
    c.insertionPoint = Qt::white;
    c.selectedTextBackground = Colors::calibrated(0.6, 0.71, 0.85);
    return c;
}

FieldEditorColors ZTProStdTextFieldCell::fieldEditorColors() const {
    FieldEditorColors c;
    c.insertionPoint = Qt::black;
    c.selectedTextBackground = Colors::calibrated(0.59, 0.62, 0.66);
    return c;
}

FieldEditorColors ZTDummyTextCell::fieldEditorColors() const {
    // Borrows the standard cell's editor colours while keeping the base class's plain text rect
    // and empty frame.
    return ZTProStdTextFieldCell().fieldEditorColors();
}

QRectF ZTHUDStdTextFieldCell::textRect(const QRectF& f, const TextField& field) const {
    return ZTProStdTextFieldCell::textRect(f, field);
}

// Draws nothing: the label has no frame.
void ZTHUDStdTextFieldCell::drawWithFrame(Canvas&, const QRectF&, const TextField&) const {}

FieldEditorColors ZTHUDStdTextFieldCell::fieldEditorColors() const {
    FieldEditorColors c;
    // This background is valid and drawsBackground stays true, so applyCell gives the line edit a
    // base colour of its own while it is focused.
    c.background = Colors::white(0.742);
    c.insertionPoint = Qt::black;
    c.selectedTextBackground = Colors::device(0.604, 0.71, 0.847);
    return c;
}

QString ZTHUDStdTextFieldCell::shownText(const QString& text, const QRectF& frame, bool highlighted) const {
    TextAttributes a;
    a.font = Fonts::system(10.0);
    a.color = highlighted ? Colors::white(0.126) : Colors::whiteColor();
    // 10 points narrower than the frame, matching the 5-point offset at which
    // drawInteriorWithFrame draws, so the text has 5 points on each side.
    return truncateString(text, frame.width() - 10.0, a);
}

bool ZTHUDStdTextFieldCell::drawInteriorWithFrame(Canvas& canvas, const QRectF& frame, const TextField& field) const {
    TextAttributes a;
    a.font = Fonts::system(10.0);
    a.color = m_highlighted ? Colors::white(0.126) : Colors::whiteColor();
    a.alignment = TextAlignment::Left;
    a.lineBreak = LineBreakMode::Clipping;
    // The label's stored highlight chooses the colour both here and in shownText's measurement.
    canvas.drawText(shownText(field.text(), frame, m_highlighted), QPointF(frame.x() + 5.0, frame.y() + 2.0), a);
    // Returning true keeps the line edit from painting its text while unfocused.
    return true;
}

ZTProTextField::ZTProTextField(QWidget* parent) : TextField(parent) {
    QPalette pal = palette();
    // Sets the palette's text colour after the base constructor has already applied the cell's
    // colours.
    pal.setColor(QPalette::Text, Qt::white);
    setPalette(pal);
}

ZTProTextView::ZTProTextView(QWidget* parent) : QTextEdit(parent) {
    // A zero cursor width hides the caret; text the user inserts is taken as plain text.
    setCursorWidth(0);
    setAcceptRichText(false);
}

QRectF ZTTextFieldCell::drawingRectForBounds(const QRectF& bounds, qreal contentHeight) {
    // Example: bounds 20 high and content 14 high give d = 6, so the text rect starts 3 lower and
    // is 14 high; content as tall as the bounds or taller leaves the bounds unchanged.
    const qreal d = bounds.height() - contentHeight;
    if (d <= 0) return bounds;
    return QRectF(bounds.x(), bounds.y() + d * 0.5, bounds.width(), contentHeight);
}

void TextCellDelegate::paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                 const std::function<void(Canvas&, const QString&)>& draw) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // The item text is kept for the draw callback and cleared in the option, so the style below
    // draws no text.
    opt.text.clear();
    // Selection and background only: QStyledItemDelegate::paint would fill the option
    // from the model again and draw the text a second time in the view's own font.
    const QWidget* widget = opt.widget;
    // Falls back to the application style when the option carries no widget.
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    // save and restore undo the clip, so later items are not clipped to this cell.
    painter->save();
    Canvas canvas(*painter, QSizeF(painter->device()->width(), painter->device()->height()), true);
    canvas.clip(QRectF(option.rect));
    draw(canvas, text);
    painter->restore();
}

void TextFieldCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintCell(painter, option, index, [&](Canvas& canvas, const QString& text) {
        TextAttributes a;
        a.font = ZTTextFieldCell::font();
        const QVariant fg = index.data(Qt::ForegroundRole);
        // Uses the model's foreground colour when one is given, else black.
        a.color = fg.isValid() ? fg.value<QColor>() : QColor(Qt::black);
        a.lineBreak = LineBreakMode::TruncatingTail;
        a.alignment = TextAlignment::Left;
        // Centres one line of the cell font vertically, then insets 2 on each side and moves 2
        // down without shortening the height.
        QRectF r = ZTTextFieldCell::drawingRectForBounds(QRectF(option.rect), Fonts::lineHeight(a.font));
        r = QRectF(r.x() + 2.0, r.y() + 2.0, r.width() - 4.0, r.height());
        canvas.drawText(text, r, a);
    });
}

QWidget* TextFieldCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    // The editor uses the frameless ZTDummyTextCell, so it shows only text, caret and selection in
    // the standard colours.
    auto* editor = new TextField(std::make_unique<ZTDummyTextCell>(), parent);
    editor->setFont(ZTTextFieldCell::font());
    return editor;
}

void TextFieldCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The editor keeps the row's full height, so it lies over the centred text.
    editor->setGeometry(option.rect);
}
