/*
 * Keeps one string and its text attributes, sizes the widget from the measured one-line text, and
 * paints that line vertically centred. Both setters ask for a new layout and a repaint.
 * assignAttributeToTextField builds the attributes from a size, a weight, a break mode and an
 * alignment, then sets the string.
 */
#include "app/preferences/PrefsTextField.h"

#include "platform/graphics/Canvas.h"

#include <QPainter>

PrefsTextField::PrefsTextField(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PrefsTextField::setStringValue(const QString& text) {
    // An unchanged string returns here, so setting it again causes no relayout or repaint.
    if (text == mText) return;
    mText = text;
    updateGeometry();
    update();
}

void PrefsTextField::setAttributes(const TextAttributes& attributes) {
    mAttributes = attributes;
    updateGeometry();
    update();
}

QString PrefsTextField::shownText() const {
    return truncatedText(textForOneLine(mText), width(), mAttributes);
}

QSize PrefsTextField::sizeHint() const {
    const QSizeF s = textSize(textForOneLine(mText), mAttributes);
    // Width is the measured line plus 2, capped at 360; height is the font's line height plus 2. A
    // text 101.3 wide in a 13.2 line gives 104 x 16.
    return QSize(qMin(int(std::ceil(s.width())) + 2, 360), int(std::ceil(Fonts::lineHeight(mAttributes.font))) + 2);
}

QSize PrefsTextField::minimumSizeHint() const {
    return QSize(20, sizeHint().height());
}

void PrefsTextField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Canvas canvas(painter, this, true);
    TextAttributes a = mAttributes;
    // The colour is taken from the palette at each paint and replaces the stored one, so a
    // disabled field draws in the disabled text colour.
    a.color = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    const qreal lineHeight = Fonts::lineHeight(a.font);
    // A 20-high field with a 13-high line puts the line's top at 3.5.
    const QRectF line(0, (height() - lineHeight) / 2, width(), lineHeight + 1);
    canvas.drawText(textForOneLine(mText), line, a);
}

void assignAttributeToTextField(PrefsTextField* field, const QString& string, double size, bool bold,
                                LineBreakMode lineBreak, TextAlignment alignment) {
    TextAttributes a;
    a.font = bold ? Fonts::boldSystem(size) : Fonts::system(size);
    a.alignment = alignment;
    a.lineBreak = lineBreak;
    field->setAttributes(a);
    field->setStringValue(string);
}
