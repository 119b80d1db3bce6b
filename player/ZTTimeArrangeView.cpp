#include "player/ZTTimeArrangeView.h"

#include <QResizeEvent>

namespace {
// At this width and below the time and slider do not fit: both are hidden.
constexpr int kMinimumWidth = 180;
}

void ZTTimeArrangeView::arrange() {
    QList<QWidget*> children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    const int w = width();
    if (w <= kMinimumWidth) {
        for (QWidget* child : children) child->hide();
        return;
    }
    for (QWidget* child : children)
        if (child->isHidden()) child->show();
    if (children.size() < 2) return;
    // Geometry in the strip's own terms: y counts from its bottom edge.
    QWidget* time = children[0];
    QWidget* slider = children[1];
    time->setGeometry(w - (time->width() + 5), height() - 5 - time->height(), time->width(), time->height());
    slider->setGeometry(80, height() - 5 - slider->height(), w - 160, slider->height());
}

void ZTTimeArrangeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}
