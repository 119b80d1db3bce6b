#pragma once
// Text with attributes, as the custom-drawn views draw their titles and labels:
// font, colour, an optional shadow, alignment and the way a line too long for its
// rectangle is wrapped or truncated (shadow, alignment and line-break mode are the
// platform's plain text-style types). Sizes are in points, one point per pixel at
// the normal scale, as the designs give them.
#include "platform/graphics/Canvas.h"

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>

#include <optional>

namespace Fonts {
// The desktop's user-interface font at `size` points.
QFont system(qreal size);
QFont boldSystem(qreal size);
// The same font at `size` points (one point per pixel, as the designs measure).
QFont sized(const QFont& font, qreal size);
// Height of one line of the font (ascent plus descent).
qreal lineHeight(const QFont& font);
}

struct TextAttributes {
    QFont font = Fonts::system(12.0);
    QColor color = Qt::black;
    std::optional<Shadow> shadow;
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreak = LineBreakMode::WordWrapping;
};

// Size of the text drawn on one line (no width limit).
QSizeF textSize(const QString& text, const TextAttributes& attributes);
// Height the text takes when laid out in `width` with the attributes' line breaking.
qreal textHeight(const QString& text, qreal width, const TextAttributes& attributes);
// The text shortened with an ellipsis to fit `width`, as the truncation mode says;
// unchanged for the wrapping and clipping modes.
QString truncatedText(const QString& text, qreal width, const TextAttributes& attributes);

// Measuring or shortening a text lays all of it out, every time: a name of
// megabytes (a damaged or hostile library) would take seconds on each paint. What
// one line can show is far shorter, so texts on their way to a line are first cut
// to this many UTF-16 units, with an ellipsis; shorter texts come back as they are.
// The text itself is kept whole wherever it is stored or edited.
constexpr qsizetype kMaxOneLineCharacters = 2000;
QString textForOneLine(const QString& text);
