#pragma once
// Everything a subtitle display does except being a widget: its state, the font
// that follows the display's size, and the drawing of the text (wrapped at the
// width, a fixed margin above the bottom edge, a heavy shadow and a thin outline).
// The on-screen view (ZTSubtitleDisplayView) wraps one; the conversion program,
// which has no windows, renders subtitles for burn-in with one directly.
//
// Coordinates are those of the view, y running downwards (the view is flipped).
#include "platform/Value.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

class SubtitleDisplay {
public:
    // The two programs draw a little differently: the conversion program's text gets
    // a filled outline and keeps its shadow on the last pass, and its font follows
    // the size with both bounds wherever it is rescaled.
    enum class Build { Application, Conversion };

    explicit SubtitleDisplay(const QSizeF& size = QSizeF(), Build build = Build::Application);

    Build build() const { return m_build; }
    QSizeF size() const { return m_size; }
    QRectF bounds() const { return QRectF(QPointF(0, 0), m_size); }
    void setSize(const QSizeF& size) { m_size = size; }

    // A null string is no string at all; answers whether it changed (equal strings
    // are the same string here).
    bool setDisplayString(const QString& string);
    QString displayString() const { return m_displayString; }
    // The dictionary is kept, not copied: rescaling writes the new font into it.
    void setFontAttributes(const Value& attributes) { m_fontAttributes = attributes; }
    Value fontAttributes() const { return m_fontAttributes; }
    void setMargin(float margin) { m_marginY = margin; }
    float margin() const { return m_marginY; }
    void setDefaultFontSize(float size) { m_defaultFontSize = size; }
    float defaultFontSize() const { return m_defaultFontSize; }
    void setMovieSize(const QSizeF& size) { m_movieSize = size; }
    QSizeF movieSize() const { return m_movieSize; }
    void setShowSubtitle(bool show) { m_showSubtitle = show; }
    bool showSubtitle() const { return m_showSubtitle; }
    void setResizing(bool resizing) { m_isResizing = resizing; }
    bool isResizing() const { return m_isResizing; }

    // The font size for a display of `size` whose text has `defaultSize` at 640 × 480:
    // the mean of the width and height ratios, in single precision.
    static float scaledFontSize(const QSizeF& size, float defaultSize);
    // Puts the font at the scaled size into the dictionary. With `lowerBound` only a
    // size above 9 is applied; with `cap` a size above 70 becomes 70. Answers whether
    // the font was replaced.
    bool rescaleFont(bool lowerBound, bool cap);
    void adjustFontSize() { rescaleFont(true, true); }
    // Asked while the display changes size; always answers true.
    bool inLiveResize();

    // How many lines a text measured `textWidth` wide on one line takes in `width`.
    static int lineCount(double textWidth, double width);
    // Where the text goes inside `rect`: its own width, ending `margin` above the
    // rectangle's bottom, `lines` lines of `lineHeight` tall plus the margin.
    static QRectF textRect(const QRectF& rect, double textHeight, int lines, double margin);

    // Draws the whole display (the string over the bounds).
    void drawRect(QPainter& painter) const;
    void drawStringInRect(QPainter& painter, const QRectF& rect) const;
    // The display drawn on a transparent picture of its size (premultiplied alpha).
    QImage renderedImage() const;

private:
    Build m_build;
    QSizeF m_size;
    QString m_displayString;
    Value m_fontAttributes;
    float m_marginY = 0.0f;
    float m_defaultFontSize = 0.0f;
    bool m_showSubtitle = true;
    bool m_isResizing = false;
    QSizeF m_movieSize;
};
