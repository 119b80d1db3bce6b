/*
 * Keeps a tiled pattern and a picture, each with its own opacity. Each setter stores its value and
 * asks for a repaint, and paintEvent draws the pattern across the whole strip and then the picture
 * over it.
 */
#include "book/ZTBookPatternView.h"

#include <QPainter>

ZTBookPatternView::ZTBookPatternView(QWidget* parent) : QWidget(parent) {}

void ZTBookPatternView::setBackgroundPattern(const QImage& pattern) {
    m_pattern = pattern;
    update();
}

void ZTBookPatternView::setBackgroundImage(const QImage& image, double alpha) {
    m_image = image;
    m_imageAlpha = checkedAlpha(alpha);
    update();
}

void ZTBookPatternView::setBackgroundAlpha(double alpha) {
    m_alpha = checkedAlpha(alpha);
    update();
}

void ZTBookPatternView::clearBackground() {
    m_pattern = QImage();
    m_image = QImage();
    // Clearing also brings both opacities back to fully opaque.
    m_alpha = m_imageAlpha = 1.0;
    update();
}

void ZTBookPatternView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_pattern.isNull() && m_pattern.width() > 0 && m_pattern.height() > 0) {
        // The pattern starts at the strip's top-left corner whatever its height.
        p.setOpacity(m_alpha);
        p.drawTiledPixmap(rect(), QPixmap::fromImage(m_pattern));
    }
    if (!m_image.isNull()) {
        // A picture of another size stands centred in the strip, clipped to it.
        p.setOpacity(m_imageAlpha);
        // For a 200×40 strip and a 100×20 picture, the centres are (99,19) and (49,9), so the
        // picture is drawn at (50,10).
        const QRect target = m_image.size() == size() ? rect() : QRect(QPoint(0, 0), m_image.size()).translated(rect().center() - QRect(QPoint(0, 0), m_image.size()).center());
        p.setClipRect(rect());
        p.drawImage(target, m_image);
    }
}
