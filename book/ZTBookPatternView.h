#pragma once
// A strip filled with a tiled pattern (the book pane's strips above and below the
// page), with an optional picture over it. Both have their own opacity, kept in
// (0, 1]: a value of 0 or below is taken as 0.01, so the strip never vanishes.
#include <QImage>
#include <QWidget>

class ZTBookPatternView : public QWidget {
    Q_OBJECT
public:
    explicit ZTBookPatternView(QWidget* parent = nullptr);

    void setBackgroundPattern(const QImage& pattern);
    void setBackgroundImage(const QImage& image, double alpha = 1.0);
    void setBackgroundAlpha(double alpha);
    void clearBackground();

    double backgroundAlpha() const { return m_alpha; }
    double imageAlpha() const { return m_imageAlpha; }
    static double checkedAlpha(double alpha) { return alpha > 0 ? std::min(alpha, 1.0) : 0.01; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_pattern;
    QImage m_image;
    double m_alpha = 1.0;
    double m_imageAlpha = 1.0;
};
