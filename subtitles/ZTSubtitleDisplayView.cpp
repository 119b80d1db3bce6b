#include "subtitles/ZTSubtitleDisplayView.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScreen>

ZTSubtitleDisplayView::ZTSubtitleDisplayView(const QRectF& frame, QWidget* parent, SubtitleDisplay::Build build)
    : QWidget(parent), m_display(frame.size(), build) {
    setGeometry(frame.toRect());
    m_display.setSize(size());
    // Only the text is drawn; the picture shows through everywhere else.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void ZTSubtitleDisplayView::setDisplayString(const QString& string) {
    if (m_display.setDisplayString(string)) setNeedsDisplay();
}

void ZTSubtitleDisplayView::setFontAttributes(const Value& attributes) {
    m_display.setFontAttributes(attributes);
    setNeedsDisplay();
}

void ZTSubtitleDisplayView::setShowSubtitle(bool show) {
    m_display.setShowSubtitle(show);
    setNeedsDisplay();
}

void ZTSubtitleDisplayView::viewWillStartLiveResize() {
    m_display.setResizing(true);
    setNeedsDisplay();
}

void ZTSubtitleDisplayView::viewDidEndLiveResize() {
    m_display.setResizing(false);
    setNeedsDisplay();
}

bool ZTSubtitleDisplayView::inLiveResize() {
    m_display.setSize(size());
    return m_display.inLiveResize();
}

void ZTSubtitleDisplayView::adjustFontSize() {
    m_display.setSize(size());
    m_display.adjustFontSize();
}

bool ZTSubtitleDisplayView::fillsScreen() const {
    const QWidget* super = parentWidget();
    const QScreen* screen = window() ? window()->screen() : nullptr;
    return super && screen && super->width() >= screen->geometry().width();
}

void ZTSubtitleDisplayView::drawRect(QPainter& painter) {
    m_display.setSize(size());
    if (m_display.build() == SubtitleDisplay::Build::Application) {
        // In full screen the text follows the screen's size without bounds; in a
        // window the size set while resizing stays.
        if (fillsScreen()) m_display.rescaleFont(false, false);
        m_display.drawStringInRect(painter, m_display.bounds());
    } else {
        m_display.drawRect(painter);
    }
}

QImage ZTSubtitleDisplayView::renderedImage() {
    if (size().isEmpty()) return QImage();
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        drawRect(p);
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

void ZTSubtitleDisplayView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawRect(p);
}

void ZTSubtitleDisplayView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_display.setSize(event->size());
    // The window system asks a view whether it is being resized as its size changes;
    // the answer is where the font follows the new size.
    inLiveResize();
}
