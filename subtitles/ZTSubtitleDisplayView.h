#pragma once
// One subtitle over the picture: a transparent view laid on top of the movie that
// scales its font with its own size, wraps the text at its width, keeps it a fixed
// margin above its bottom edge and draws it with a heavy shadow and a thin outline.
// The movie view feeds it the subtitle on screen; the subtitle preferences show one
// as their preview.
#include "subtitles/SubtitleDisplay.h"

#include <QWidget>

class ZTSubtitleDisplayView : public QWidget {
public:
    // Margin 0, default font size 0, no movie size, shown, no attributes, no string.
    explicit ZTSubtitleDisplayView(const QRectF& frame, QWidget* parent = nullptr,
                                   SubtitleDisplay::Build build = SubtitleDisplay::Build::Application);

    // Nothing happens when the string is the one already shown.
    void setDisplayString(const QString& string);
    QString displayString() const { return m_display.displayString(); }
    // The dictionary is kept, not copied: the view writes its rescaled font into it,
    // so the owner hands over one that nothing else shares.
    void setFontAttributes(const Value& attributes);
    Value fontAttributes() const { return m_display.fontAttributes(); }
    void setMargin(float margin) { m_display.setMargin(margin); }
    float margin() const { return m_display.margin(); }
    void setDefaultFontSize(float size) { m_display.setDefaultFontSize(size); }
    float defaultFontSize() const { return m_display.defaultFontSize(); }
    void setMovieSize(const QSizeF& size) { m_display.setMovieSize(size); }
    QSizeF movieSize() const { return m_display.movieSize(); }
    void setShowSubtitle(bool show);
    bool showSubtitle() const { return m_display.showSubtitle(); }
    bool isFlipped() const { return true; }
    bool isResizing() const { return m_display.isResizing(); }

    // The owner brackets an interactive resize with these: in between, the text is
    // drawn in one cheap pass.
    void viewWillStartLiveResize();
    void viewDidEndLiveResize();
    // Rescales the font to the view's size (above 9 points only) and answers true.
    bool inLiveResize();
    // Rescales the font to the view's size, above 9 points only, at most 70.
    void adjustFontSize();

    void drawRect(QPainter& painter);
    void drawStringInRect(QPainter& painter, const QRectF& rect) { m_display.drawStringInRect(painter, rect); }
    // The view as drawn, on a transparent picture of its size.
    QImage renderedImage();

    const SubtitleDisplay& display() const { return m_display; }

protected:
    // Asks for a redraw (a hook, so tests can count the requests).
    virtual void setNeedsDisplay() { update(); }
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool fillsScreen() const;

    SubtitleDisplay m_display;
};
