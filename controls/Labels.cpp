/*
 * Draws the text cells, the embossed label, the text views and the list delegate through Canvas.
 * Each cell builds a TextAttributes value on every draw (font, colour, alignment, line-break mode)
 * and passes the text to Canvas::drawText. A cell's drawWithFrame paints the background and its
 * drawInteriorWithFrame paints the text. The HUD label and its list delegate share shownText, so a
 * field and a table column show the same joined text. Both text views set themselves up through
 * one helper.
 */
#include "controls/Labels.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"

#include <QPainter>

// Splits on newlines, so "a\nb\nc" becomes "a b" and everything from the third line on is dropped.
// Text with no newline, including empty text, comes back unchanged.
QString ZTProHUDTextFieldCell::shownText(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('\n'));
    if (parts.size() < 2) return text;
    return parts[0] + QLatin1Char(' ') + parts[1];
}

// Moves the whole frame 2 points right and down without shrinking it, so a 100×20 frame at the
// origin becomes x 2..102, y 2..22.
QRectF ZTProHUDTextFieldCell::textRect(const QRectF& f, const TextField&) const {
    return f.translated(2.0, 2.0);
}

bool ZTProHUDTextFieldCell::drawInteriorWithFrame(Canvas& canvas, const QRectF& frame, const TextField& field) const {
    TextAttributes a;
    a.font = font();
    a.color = Qt::white;
    a.alignment = TextAlignment::Left;
    a.lineBreak = LineBreakMode::TruncatingTail;
    canvas.drawText(shownText(field.text()), frame, a);
    return true;
}

QRectF ZTHightlightTextCell::textRect(const QRectF& f, const TextField&) const {
    // Drops the top 4 points: a frame at y 0 with height 20 gives text at y 4 with height 16.
    return QRectF(f.x(), f.y() + 4.0, f.width(), f.height() - 4.0);
}

void ZTHightlightTextCell::drawWithFrame(Canvas& canvas, const QRectF& f, const TextField&) const {
    canvas.drawImage(mBackgroundImage, f);
}

bool ZTHightlightTextCell::drawInteriorWithFrame(Canvas& canvas, const QRectF& frame, const TextField& field) const {
    TextAttributes a;
    a.font = field.font();
    a.color = m_textColor;
    a.alignment = TextAlignment::Center;
    a.lineBreak = LineBreakMode::Clipping;
    a.shadow = Shadow{Qt::white, QSizeF(0, -1.0), 1.0};
    canvas.drawText(field.text(), frame, a);
    return true;
}

FieldEditorColors ZTHightlightTextCell::fieldEditorColors() const {
    FieldEditorColors c;
    c.insertionPoint = Qt::white;
    c.selectedTextBackground = Colors::calibrated(0.6, 0.71, 0.85);
    return c;
}

void ZTProCustomTextFieldCell::drawWithFrame(Canvas& canvas, const QRectF& f, const TextField&) const {
    canvas.rectFill(QRectF(f.x() + 1.0, f.y() + 2.0, f.width() - 2.0, f.height() - 3.0), Colors::device(0.87, 0.87, 0.87));
}

ZTEmbossedTextField::ZTEmbossedTextField(QWidget* parent) : QWidget(parent) {}

void ZTEmbossedTextField::setStringValue(const QString& text) {
    m_text = text;
    update();
}

void ZTEmbossedTextField::setAlignment(TextAlignment alignment) {
    m_alignment = alignment;
    update();
}

void ZTEmbossedTextField::paintEvent(QPaintEvent*) {
    // Empty text paints nothing at all.
    if (m_text.isEmpty()) return;
    QPainter p(this);
    Canvas canvas(p, this, true);
    TextAttributes a;
    a.font = font();
    a.alignment = m_alignment;
    a.lineBreak = LineBreakMode::Clipping;
    const QRectF b(rect());
    a.color = Qt::black;
    // The black pass, one point lower, goes first so that the Colors::white(0.16) pass at the
    // original offset lies on top of it and leaves only a one-point black edge showing.
    canvas.drawText(m_text, b.translated(2.0, 1.0), a);
    a.color = Colors::white(0.16);
    canvas.drawText(m_text, b.translated(2.0, 0), a);
}

namespace {
// Sets read-only from editable, plain text only, a 10-point system font and scroll bars only when
// needed. Selected text keeps the normal text colour, and any existing text is cleared.
void configure(QTextEdit* view, const QColor& background, const QColor& text, const QColor& selection, bool editable) {
    view->setReadOnly(!editable);
    view->setAcceptRichText(false);
    view->setUndoRedoEnabled(true);
    view->setFont(Fonts::system(10.0));
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette pal = view->palette();
    pal.setColor(QPalette::Base, background);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Highlight, selection);
    pal.setColor(QPalette::HighlightedText, text);
    view->setPalette(pal);
    view->setPlainText(QString());
}
}  // namespace

ZTProHUDTextView::ZTProHUDTextView(QWidget* parent) : QTextEdit(parent) {
    commonInit();
}

void ZTProHUDTextView::commonInit() {
    configure(this, Colors::calibrated(0.09, 0.09, 0.09, 0.9), Qt::white, Colors::device(0.4549, 0.4824, 0.6314), true);
}

ZTProStdTextView::ZTProStdTextView(QWidget* parent) : QTextEdit(parent) {
    commonInit();
}

void ZTProStdTextView::commonInit() {
    // Editability comes from the view's current read-only flag, which a new QTextEdit has off, so
    // a view built by the constructor is editable. Calling commonInit again after
    // setReadOnly(true) keeps the view read-only.
    configure(this, Colors::white(0.77), Qt::black, Colors::calibrated(0.59, 0.62, 0.66), !isReadOnly());
}

void HUDLabelCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintCell(painter, option, index, [&](Canvas& canvas, const QString& text) {
        TextAttributes a;
        a.font = Fonts::system(9.0);
        a.color = Qt::white;
        a.alignment = TextAlignment::Left;
        a.lineBreak = LineBreakMode::TruncatingTail;
        // Uses the same joined text and the same 2-point offset as ZTProHUDTextFieldCell, so list
        // columns line up with HUD fields.
        canvas.drawText(ZTProHUDTextFieldCell::shownText(text), QRectF(option.rect).translated(2.0, 2.0), a);
    });
}
