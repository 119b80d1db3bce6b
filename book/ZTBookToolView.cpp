#include "ZTBookToolView.h"

#include <QChildEvent>
#include <QEvent>

ZTBookToolView::ZTBookToolView(QWidget* parent) : QWidget(parent) {}

void ZTBookToolView::setBackgroundColor(const QColor& color) {
    mBackgroundColor = color;
    update();
}

void ZTBookToolView::updateSubviewVisibility() {
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        const QRect frame = widget->geometry();
        widget->setVisible(frame.x() + frame.width() < width());
    }
}

void ZTBookToolView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateSubviewVisibility();
}

void ZTBookToolView::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    if (event->type() == QEvent::ChildPolished)
        updateSubviewVisibility();
}
