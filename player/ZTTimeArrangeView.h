#pragma once
// A strip holding a time display and a slider: the display sits at the right edge,
// the slider stretches between them, and both hide when the strip gets too narrow
// to show them usefully.
#include <QWidget>

class ZTTimeArrangeView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Lays the first two child widgets out for the current width (done on every
    // resize; widgets are kept in the order they were added).
    void arrange();

protected:
    void resizeEvent(QResizeEvent* event) override;
};
