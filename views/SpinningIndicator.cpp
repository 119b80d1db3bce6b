#include "views/SpinningIndicator.h"

#include <QPainter>

#include <cmath>

SpinningIndicator::SpinningIndicator(QWidget* parent) : QWidget(parent), m_turn(1.0, AnimationCurve::Linear) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The darkness moves a spoke at a time: the clock wakes only for those moves.
    m_turn.setStepInterval(1.0 / kSpokes);
    m_turn.setProgressHandler([this](double t) {
        // The end of a turn is the start of the next.
        const int phase = int(t * kSpokes + 1e-9) % kSpokes;
        if (phase != m_phase) {
            m_phase = phase;
            update();
        }
    });
    // One turn a second, round and round until stopped.
    m_turn.setFinishedHandler([this] {
        if (m_animating) m_turn.start();
    });
}

void SpinningIndicator::startAnimation() {
    if (m_animating) return;
    m_animating = true;
    m_turn.start();
    update();
}

void SpinningIndicator::stopAnimation() {
    if (!m_animating) return;
    m_animating = false;
    m_turn.stop();
    update();
}

void SpinningIndicator::setAnimate(bool animate) {
    if (animate) startAnimation();
    else stopAnimation();
}

void SpinningIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Out of sight (its window minimised too) it turns no more; shown, it goes on.
    m_turn.stop();
}

void SpinningIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_animating && !m_turn.isAnimating()) m_turn.start();
}

void SpinningIndicator::paintEvent(QPaintEvent*) {
    const qreal side = std::min(width(), height());
    if (side <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const qreal outer = side / 2.0, inner = outer * 0.45, thickness = std::max<qreal>(1.0, side / 9.0);
    for (int i = 0; i < kSpokes; ++i) {
        // The spokes behind the darkest one fade out; at rest they are all the same grey.
        const int behind = (m_phase - i + kSpokes) % kSpokes;
        const qreal alpha = m_animating ? 1.0 - 0.8 * behind / (kSpokes - 1) : 0.45;
        QPen pen(QColor::fromRgbF(0.2, 0.2, 0.2, alpha), thickness, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        const qreal angle = i * 2.0 * M_PI / kSpokes;
        const QPointF dir(std::sin(angle), -std::cos(angle));
        p.drawLine(dir * inner, dir * (outer - thickness / 2.0));
    }
}
