#include "subtitles/SubtitleDisplay.h"

#include "platform/graphics/Blur.h"
#include "subtitles/SubtitleAttributes.h"
#include "platform/graphics/Text.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Shadow, fill and outline passes laid on top of each other: the shadow darkens with
// every pass, which keeps subtitles readable over bright pictures.
constexpr int kShadowPasses = 7;

// The dictionary's entries as the drawing uses them; missing entries take the
// defaults of plain attributed text (12-point system font, black, no shadow).
struct Style {
    QFont font;  // in pixels, one per point
    double size = 12.0;
    QColor color = Qt::black;
    std::optional<Shadow> shadow;
    ParagraphStyle paragraph;
};

Style styleOf(const Value& attributes) {
    Style s;
    const std::optional<QFont> font = SubtitleAttributes::font(attributes);
    s.size = font ? SubtitleAttributes::fontSize(*font) : 12.0;
    s.font = Fonts::sized(font ? *font : Fonts::system(12.0), s.size);
    if (const auto c = SubtitleAttributes::color(attributes)) s.color = *c;
    s.shadow = SubtitleAttributes::shadow(attributes);
    // A shadow stored without a colour draws in the platform's default shadow colour.
    if (s.shadow && !s.shadow->color.isValid()) s.shadow->color = Shadow().color;
    if (const auto p = SubtitleAttributes::paragraphStyle(attributes)) s.paragraph = *p;
    return s;
}

Qt::Alignment alignmentOf(TextAlignment a) {
    switch (a) {
    case TextAlignment::Left: return Qt::AlignLeft | Qt::AlignAbsolute;
    case TextAlignment::Right: return Qt::AlignRight | Qt::AlignAbsolute;
    case TextAlignment::Center: return Qt::AlignHCenter;
    case TextAlignment::Justified: return Qt::AlignJustify;
    case TextAlignment::Natural: return Qt::AlignLeft;
    }
    return Qt::AlignLeft;
}

// The text laid out in a rectangle from its top edge: wrapped or truncated as the
// paragraph style says, and only the lines that fit in the rectangle's height.
class Lines {
public:
    Lines(const QString& text, const Style& style, const QRectF& rect) : m_origin(rect.topLeft()) {
        QString shown = text;
        QTextOption option(alignmentOf(style.paragraph.alignment));
        switch (style.paragraph.lineBreakMode) {
        case LineBreakMode::WordWrapping: option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere); break;
        case LineBreakMode::CharWrapping: option.setWrapMode(QTextOption::WrapAnywhere); break;
        default: {
            option.setWrapMode(QTextOption::NoWrap);
            TextAttributes a;
            a.font = style.font;
            a.lineBreak = style.paragraph.lineBreakMode;
            QStringList paragraphs = shown.split(QLatin1Char('\n'));
            for (QString& p : paragraphs) p = truncatedText(p, rect.width(), a);
            shown = paragraphs.join(QLatin1Char('\n'));
        }
        }
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        m_layout = std::make_unique<QTextLayout>(shown, style.font);
        m_layout->setTextOption(option);
        m_layout->beginLayout();
        qreal y = 0;
        for (;;) {
            QTextLine line = m_layout->createLine();
            if (!line.isValid()) break;
            line.setLineWidth(rect.width());
            line.setPosition(QPointF(0, y));
            // A line that would hang out of the rectangle is not drawn; the first
            // one always is.
            if (m_count > 0 && y + line.height() > rect.height() + 0.01) break;
            y += line.height();
            ++m_count;
        }
        m_layout->endLayout();
    }

    void fill(QPainter& p, const QColor& color, const QPointF& shift = QPointF()) const {
        p.setPen(color);
        for (int i = 0; i < m_count; ++i) m_layout->lineAt(i).draw(&p, m_origin + shift);
    }

    QPainterPath outline(const QPointF& shift = QPointF()) const {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (int i = 0; i < m_count; ++i) {
            for (const QGlyphRun& run : m_layout->lineAt(i).glyphRuns()) {
                const QRawFont font = run.rawFont();
                const QList<quint32> glyphs = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g)
                    path.addPath(font.pathForGlyph(glyphs[g]).translated(m_origin + shift + positions[g]));
            }
        }
        return path;
    }

    // The area the drawn glyphs may cover, in the painter's coordinates.
    QRectF area(const Style& style) const {
        QRectF r;
        for (int i = 0; i < m_count; ++i) r |= m_layout->lineAt(i).naturalTextRect();
        // Glyphs overhang their line boxes a little (italics, accents, outlines).
        const qreal m = std::ceil(style.size / 4.0) + 2;
        return r.translated(m_origin).adjusted(-m, -m, m, m);
    }

    bool isEmpty() const { return m_count == 0; }

private:
    QPointF m_origin;
    std::unique_ptr<QTextLayout> m_layout;
    int m_count = 0;
};

// The glyphs' coverage in `layer` as one 8-bit plane, already weakened by the shadow
// colour's own alpha, rounded as the painter does when it lays a colour into a shape:
// blurring this plane gives the very alpha a blur of the coloured silhouette would.
QImage shadowCoverage(const QImage& layer, const QColor& color) {
    QImage coverage = layer.convertToFormat(QImage::Format_Alpha8);
    const uint alpha = uint(color.alpha());
    if (alpha == 255) return coverage;
    for (int y = 0; y < coverage.height(); ++y) {
        uchar* line = coverage.scanLine(y);
        for (int x = 0; x < coverage.width(); ++x) {
            const uint t = line[x] * alpha;
            line[x] = uchar((t + (t >> 8) + 0x80) >> 8);
        }
    }
    return coverage;
}

// The shadow colour laid out by a blurred coverage plane, premultiplied.
QImage coloured(const QImage& coverage, const QColor& color) {
    QImage out(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(coverage.devicePixelRatio());
    QRgb byAlpha[256];
    for (int a = 0; a < 256; ++a) byAlpha[a] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), a));
    for (int y = 0; y < coverage.height(); ++y) {
        const uchar* a = coverage.constScanLine(y);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < coverage.width(); ++x) line[x] = byAlpha[a[x]];
    }
    return out;
}

// Text drawn with its shadow `passes` times over: the glyphs are drawn once into a
// layer and its blurred silhouette is made once; laying both down `passes` times
// gives the same pixels as drawing the shadowed text again and again.
void drawShadowed(QPainter& p, const Lines& lines, const Style& style, int passes,
                  const std::function<void(QPainter&, const QPointF&)>& drawGlyphs) {
    if (!style.shadow) {
        for (int i = 0; i < passes; ++i) drawGlyphs(p, QPointF());
        return;
    }
    const Shadow& shadow = *style.shadow;
    // Stored attributes may hold any numbers: a blur or an offset far beyond the
    // picture, or text placed far outside it by a huge margin, would overflow the
    // integer geometry below. Only what can reach the picture is drawn.
    const qreal blurRadius = std::isfinite(shadow.blurRadius) ? std::clamp<qreal>(shadow.blurRadius, 0, 1000) : 0;
    const auto bounded = [](qreal v) { return std::isfinite(v) ? std::clamp<qreal>(v, -1e5, 1e5) : 0; };
    const QPointF offset(bounded(shadow.offset.width()), -bounded(shadow.offset.height()));
    const int blurMargin = int(std::ceil(blurRadius * 1.5)) + 2;
    QRectF area = lines.area(style);
    if (p.device()) {
        const qreal reach = blurMargin + std::max(std::abs(offset.x()), std::abs(offset.y()));
        const QRectF visible = p.worldTransform().inverted().mapRect(QRectF(QPointF(0, 0), QSizeF(p.device()->width(), p.device()->height())));
        area &= visible.adjusted(-reach, -reach, reach, reach);
    }
    if (area.isEmpty() || !(area.width() < 1e6 && area.height() < 1e6 && std::abs(area.x()) < 1e6 && std::abs(area.y()) < 1e6))
        return;
    const QRect layerRect = area.toAlignedRect().adjusted(-blurMargin, -blurMargin, blurMargin, blurMargin);
    if (layerRect.isEmpty()) return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    QImage layer(layerRect.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHints(p.renderHints() | QPainter::Antialiasing | QPainter::TextAntialiasing);
        drawGlyphs(lp, -QPointF(layerRect.topLeft()));
    }
    // The shadow is one colour: only the glyphs' coverage needs blurring, as one 8-bit
    // plane, and the colour goes on afterwards.
    QImage coverage = shadowCoverage(layer, shadow.color);
    Blur::gaussian(coverage, blurRadius * dpr);
    // Shadow offsets point up for positive heights; this view's y runs down (above).
    const QImage silhouette = coloured(coverage, shadow.color);
    for (int i = 0; i < passes; ++i) {
        p.drawImage(QPointF(layerRect.topLeft()) + offset, silhouette);
        p.drawImage(QPointF(layerRect.topLeft()), layer);
    }
}

// The beginning of a cue far longer than the display can show: as many lines as fit
// above the margin. Measuring and laying out a text costs its whole length on every
// paint (a cue of a megabyte held the pane for seconds each time), and no display
// shows more than one character per pixel of width on each of its lines; a text
// within that bound is drawn as it stands.
QString visibleBeginning(const QString& text, const Style& style, const QRectF& rect, double margin) {
    const qreal lineHeight = std::max<qreal>(1.0, QFontMetricsF(style.font).lineSpacing());
    const double roomPerLine = std::floor(std::min(rect.width(), 1e5)) + 1;
    const double lines = std::floor(std::min(rect.height(), 1e5) / lineHeight) + 1;
    const qsizetype bound = qsizetype(roomPerLine * lines);
    if (text.size() <= bound) return text;
    QString cut = text.left(bound);
    if (cut.back().isHighSurrogate()) cut.chop(1);
    cut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(cut, style.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    qsizetype end = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(rect.width());
        // The first line always shows, as in the drawing.
        if (end > 0 && y + line.height() > rect.height() - margin + 0.01) break;
        y += line.height();
        end = line.textStart() + line.textLength();
    }
    layout.endLayout();
    return text.left(end);
}

}  // namespace

SubtitleDisplay::SubtitleDisplay(const QSizeF& size, Build build) : m_build(build), m_size(size) {}

bool SubtitleDisplay::setDisplayString(const QString& string) {
    if (string.isNull() == m_displayString.isNull() && string == m_displayString) return false;
    m_displayString = string;
    return true;
}

float SubtitleDisplay::scaledFontSize(const QSizeF& size, float defaultSize) {
    const float w = static_cast<float>(size.width()), h = static_cast<float>(size.height());
    return (defaultSize * w / 640.0f + defaultSize * h / 480.0f) / 2.0f;
}

bool SubtitleDisplay::rescaleFont(bool lowerBound, bool cap) {
    float size = scaledFontSize(m_size, m_defaultFontSize);
    if (lowerBound && !(size > 9.0f)) return false;
    if (cap && size > 70.0f) size = 70.0f;
    // A size of nothing (an empty display) draws nothing; keep the font drawable.
    if (!(size > 0.0f)) return false;
    const std::optional<QFont> font = SubtitleAttributes::font(m_fontAttributes);
    if (!font) return false;
    SubtitleAttributes::setFont(m_fontAttributes, SubtitleAttributes::fontWithSize(*font, size));
    return true;
}

bool SubtitleDisplay::inLiveResize() {
    // The conversion program renders at one size only, so it caps the size here too.
    rescaleFont(true, m_build == Build::Conversion);
    return true;
}

int SubtitleDisplay::lineCount(double textWidth, double width) {
    double r = 1.0;
    if (textWidth > width) {
        r = textWidth / width;
        if (std::fmod(std::trunc(textWidth), std::trunc(width)) > 0) r += 1.0;
    }
    return static_cast<int>(r + 0.05);
}

QRectF SubtitleDisplay::textRect(const QRectF& rect, double textHeight, int lines, double margin) {
    const double hb = lines * textHeight;
    return QRectF(rect.x(), rect.height() - hb - margin, rect.width(), hb + margin);
}

void SubtitleDisplay::drawRect(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawStringInRect(painter, bounds());
    painter.restore();
}

void SubtitleDisplay::drawStringInRect(QPainter& painter, const QRectF& rect) const {
    if (m_displayString.isNull() || !m_showSubtitle) return;
    // A rectangle under one point wide has no room for a single letter; the line
    // count would divide by its whole-point width, which is then 0.
    if (rect.width() < 1.0 || rect.height() <= 0) return;

    // Stored SAMI lines are separated by CR, SubRip lines by LF: both break the line.
    QString text = m_displayString;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const Style style = styleOf(m_fontAttributes);
    text = visibleBeginning(text, style, rect, m_marginY);
    TextAttributes measure;
    measure.font = style.font;
    const QSizeF measured = textSize(text, measure);
    const int lines = lineCount(measured.width(), rect.width());
    const QRectF box = textRect(rect, measured.height(), lines, m_marginY);
    const Lines laidOut(text, style, box);
    if (laidOut.isEmpty()) return;

    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const auto fill = [&](QPainter& p, const QPointF& shift) { laidOut.fill(p, style.color, shift); };

    if (m_isResizing) {
        // Cheap while the size changes: one pass with everything the dictionary holds.
        drawShadowed(painter, laidOut, style, 1, fill);
    } else if (m_build == Build::Application) {
        drawShadowed(painter, laidOut, style, kShadowPasses, fill);
        // A hairline around the glyphs in the text colour (a tenth of a percent of the
        // font size), without the shadow, sharpens their edges.
        painter.setPen(QPen(style.color, style.size * 0.001));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(laidOut.outline());
    } else {
        drawShadowed(painter, laidOut, style, kShadowPasses, fill);
        // A filled outline one percent of the font size wide; the text keeps its shadow.
        const auto outlined = [&](QPainter& p, const QPointF& shift) {
            const QPainterPath path = laidOut.outline(shift);
            p.setPen(QPen(style.color, style.size * 0.01, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(style.color);
            p.drawPath(path);
        };
        drawShadowed(painter, laidOut, style, 1, outlined);
    }
    painter.restore();
}

QImage SubtitleDisplay::renderedImage() const {
    const QSize size = m_size.toSize();
    if (size.isEmpty()) return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        drawRect(p);
    }
    // Left premultiplied, as drawn: whoever needs straight alpha converts by the
    // image's format, and the burn-in's own conversion then starts from this one.
    return image;
}
