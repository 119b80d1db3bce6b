/*
 * Builds fonts at design sizes, measures and shortens text, and draws text on a Canvas at a point
 * or in a rectangle. Both drawText overloads build a paint lambda that maps view coordinates
 * through the given Canvas. It runs directly, or through drawWithShadow with a box enlarged for
 * overhanging glyphs. Drawing at a point puts each newline-separated line on its own baseline with
 * no width limit. Drawing in a rectangle clips to it and either lets Qt wrap or truncates each
 * line separately, first cut to kMaxOneLineCharacters.
 */
#include "platform/graphics/Text.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace {
// Sizes are points of the design, which are pixels at the normal scale.
void setSize(QFont& font, qreal size) {
    // Rounded to whole pixels and never below one: 12.4 gives 12, 0.3 gives 1.
    font.setPixelSize(std::max(1, int(std::lround(size))));
}

int alignmentFlags(TextAlignment a) {
    switch (a) {
    // AlignAbsolute keeps left and right from mirroring in right-to-left layouts. Natural uses
    // plain AlignLeft, which Qt mirrors there.
    case TextAlignment::Left: return Qt::AlignLeft | Qt::AlignAbsolute;
    case TextAlignment::Right: return Qt::AlignRight | Qt::AlignAbsolute;
    case TextAlignment::Center: return Qt::AlignHCenter;
    case TextAlignment::Justified: return Qt::AlignJustify;
    case TextAlignment::Natural: return Qt::AlignLeft;
    }
    return Qt::AlignLeft;
}

bool wraps(LineBreakMode mode) {
    return mode == LineBreakMode::WordWrapping || mode == LineBreakMode::CharWrapping;
}

// Truncating and clipping modes give no wrap flag, so Qt keeps each paragraph on one line.
int wrapFlags(LineBreakMode mode) {
    if (mode == LineBreakMode::WordWrapping) return Qt::TextWordWrap;
    if (mode == LineBreakMode::CharWrapping) return Qt::TextWrapAnywhere;
    return 0;
}

// Text drawn one paragraph per line, each shortened to `width` when the mode truncates.
QString singleLines(const QString& text, qreal width, const TextAttributes& attributes) {
    QStringList lines = text.split(QLatin1Char('\n'));
    // Each paragraph is shortened on its own, so a long first line leaves the others whole.
    for (QString& line : lines) line = truncatedText(line, width, attributes);
    return lines.join(QLatin1Char('\n'));
}

QRectF grownForShadow(const QRectF& r, const TextAttributes& attributes) {
    // Glyphs may overhang their line box a little (italics, accents).
    const qreal m = std::ceil(Fonts::lineHeight(attributes.font) / 4.0);
    return r.adjusted(-m, -m, m, m);
}
}

QFont Fonts::system(qreal size) {
    QFont f = QGuiApplication::font();
    f.setBold(false);
    f.setItalic(false);
    setSize(f, size);
    return f;
}

QFont Fonts::boldSystem(qreal size) {
    QFont f = system(size);
    f.setBold(true);
    return f;
}

QFont Fonts::sized(const QFont& font, qreal size) {
    QFont f = font;
    setSize(f, size);
    return f;
}

qreal Fonts::lineHeight(const QFont& font) {
    const QFontMetricsF fm(font);
    // No leading is added, so consecutive lines touch; textSize and drawText stack lines at this
    // height.
    return fm.ascent() + fm.descent();
}

QSizeF textSize(const QString& text, const TextAttributes& attributes) {
    const QFontMetricsF fm(attributes.font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    qreal width = 0;
    for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
    // Example: "ab\ncd" at line height 15 is 30 tall. Empty text still counts as one line.
    return QSizeF(width, Fonts::lineHeight(attributes.font) * lines.size());
}

qreal textHeight(const QString& text, qreal width, const TextAttributes& attributes) {
    if (!wraps(attributes.lineBreak)) return textSize(text, attributes).height();
    const QFontMetricsF fm(attributes.font);
    // A height of 1e6 leaves the bounds unlimited in practice, so only the width decides the
    // wrapping.
    const QRectF r = fm.boundingRect(QRectF(0, 0, width, 1e6), alignmentFlags(attributes.alignment) | Qt::AlignTop |
                                                                    wrapFlags(attributes.lineBreak), text);
    // At least one line tall, also for empty text.
    return std::max(r.height(), Fonts::lineHeight(attributes.font));
}

QString truncatedText(const QString& text, qreal width, const TextAttributes& attributes) {
    Qt::TextElideMode mode;
    switch (attributes.lineBreak) {
    case LineBreakMode::TruncatingHead: mode = Qt::ElideLeft; break;
    case LineBreakMode::TruncatingMiddle: mode = Qt::ElideMiddle; break;
    case LineBreakMode::TruncatingTail: mode = Qt::ElideRight; break;
    // Wrapping and clipping modes return the text unchanged and uncut.
    default: return text;
    }
    return QFontMetricsF(attributes.font).elidedText(textForOneLine(text), mode, width);
}

QString textForOneLine(const QString& text) {
    if (text.size() <= kMaxOneLineCharacters) return text;
    qsizetype cut = kMaxOneLineCharacters;
    // Never between the two halves of a surrogate pair.
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut) + QChar(0x2026);
}

void Canvas::drawText(const QString& text, const QPointF& point, const TextAttributes& attributes) {
    if (text.isEmpty()) return;
    const QSizeF size = textSize(text, attributes);
    // The box is kept in view coordinates so the shadow bounds and the mapped text agree.
    const QRectF box(point, size);  // view coordinates; map() puts it where the point says
    auto paint = [&](Canvas& c) {
        const QRectF r = c.map(box);
        const QFontMetricsF fm(attributes.font);
        const qreal lineHeight = Fonts::lineHeight(attributes.font);
        QPainter& p = c.painter();
        p.save();
        p.setFont(attributes.font);
        p.setPen(attributes.color);
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i)
            p.drawText(QPointF(r.left(), r.top() + i * lineHeight + fm.ascent()), lines[i]);
        p.restore();
    };
    if (attributes.shadow) drawWithShadow(*attributes.shadow, grownForShadow(box, attributes), paint);
    else paint(*this);
}

void Canvas::drawText(const QString& text, const QRectF& rect, const TextAttributes& attributes) {
    if (text.isEmpty() || rect.isEmpty()) return;
    auto paint = [&](Canvas& c) {
        const QRectF r = c.map(rect);
        const bool wrapping = wraps(attributes.lineBreak);
        // Truncation uses the mapped width, since the text is laid out in painter coordinates.
        const QString shown = wrapping ? text : singleLines(text, r.width(), attributes);
        QPainter& p = c.painter();
        p.save();
        // Intersecting keeps any clip the caller already set.
        p.setClipRect(r, Qt::IntersectClip);
        p.setFont(attributes.font);
        p.setPen(attributes.color);
        // Vertical placement is always top; the alignment attribute only sets the horizontal
        // placement.
        p.drawText(r, alignmentFlags(attributes.alignment) | Qt::AlignTop | wrapFlags(attributes.lineBreak), shown);
        p.restore();
    };
    if (attributes.shadow) drawWithShadow(*attributes.shadow, grownForShadow(rect, attributes), paint);
    else paint(*this);
}
