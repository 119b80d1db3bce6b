/*
 * Draws the message overlay as centred, bold, shadowed lines whose block is centred on a point 10
 * points below the top edge. updateString stores the text and grows or shrinks the widget to fit
 * its line count, and setFontSize reruns that sizing with the stored text. paintEvent splits the
 * same text on newlines and lays the lines out from the same middle point.
 */
#include "player/ZTInfoViewLayer.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Text.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

namespace {
// The text block's vertical middle sits this far below the top edge.
constexpr qreal kMiddleFromTop = 10.0;
// The height the movie view gives the overlay; several lines (the movie
// information) run on below it over the picture.
constexpr qreal kBaseHeight = 26.0;

TextAttributes attributesFor(qreal size) {
    TextAttributes a;
    a.font = Fonts::boldSystem(size);
    a.color = QColor::fromRgbF(0.9f, 0.9f, 0.9f);
    a.shadow = Shadow{QColor::fromRgbF(0.15f, 0.15f, 0.15f), QSizeF(0, -2), 2.0};
    a.alignment = TextAlignment::Center;
    a.lineBreak = LineBreakMode::TruncatingTail;
    return a;
}
}

ZTInfoViewLayer::ZTInfoViewLayer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ZTInfoViewLayer::updateString(const QString& string) {
    m_string = string;
    // An empty text still counts as one line, so sizing falls back to the base height.
    const int lines = m_string.isEmpty() ? 1 : int(m_string.count(QLatin1Char('\n'))) + 1;
    const qreal block = lines * Fonts::lineHeight(Fonts::boldSystem(m_fontSize));
    // With a line height of 16, two lines give a block of 32 and a wanted height of max(26, 10 +
    // 16 + 2) = 28.
    const int wanted = int(std::max(kBaseHeight, kMiddleFromTop + block / 2.0 + 2.0));
    // Grows whenever the text needs more room, but shrinks only when the text is back to a single
    // line.
    if (height() < wanted || (height() > kBaseHeight && lines == 1)) resize(width(), std::max(wanted, int(kBaseHeight)));
    update();
}

void ZTInfoViewLayer::setFontSize(qreal size) {
    if (m_fontSize == size) return;
    m_fontSize = size;
    updateString(m_string);
}

void ZTInfoViewLayer::paintEvent(QPaintEvent*) {
    if (m_string.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    Canvas canvas(painter, this, true);
    const TextAttributes attrs = attributesFor(m_fontSize);
    const QStringList lines = m_string.split(QLatin1Char('\n'));
    const qreal lineHeight = Fonts::lineHeight(attrs.font);
    // The first line's top is placed so that the whole block is centred on the middle point.
    qreal top = kMiddleFromTop - lines.size() * lineHeight / 2.0;
    for (const QString& line : lines) {
        // Blank lines are not drawn but still take up their height.
        if (!line.trimmed().isEmpty())
            canvas.drawText(truncatedText(line, width(), attrs), QRectF(0, top, width(), lineHeight + 1), attrs);
        top += lineHeight;
    }
}
