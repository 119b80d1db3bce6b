#pragma once
// The small spinning progress indicator: twelve spokes in a circle, one of them
// darkest, the darkness turning round once a second, a spoke at a time, while it
// animates and shows. Stopped, it still shows its spokes at rest. It runs on the
// animation clock, so tests can turn it by hand.
#include "platform/graphics/Animation.h"

#include <QWidget>

class SpinningIndicator : public QWidget {
    Q_OBJECT
public:
    explicit SpinningIndicator(QWidget* parent = nullptr);

    void startAnimation();
    void stopAnimation();
    // Started or stopped, as a boolean binding would set it.
    void setAnimate(bool animate);
    bool isAnimating() const { return m_animating; }
    // The spoke drawn darkest, 0 (twelve o'clock) to 11 clockwise.
    int phase() const { return m_phase; }

    static constexpr int kSpokes = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Animation m_turn;
    bool m_animating = false;
    int m_phase = 0;
};
