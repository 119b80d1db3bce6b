/*
 * Shows or hides each child widget by where its right edge falls, keeping an optional overflow
 * button in view. updateSubviewVisibility runs on every resize and whenever a child is polished,
 * and the button's owner reads hiddenTools to fill its menu.
 */
#include "book/ZTBookToolView.h"

#include <QChildEvent>
#include <QEvent>

#include <algorithm>

ZTBookToolView::ZTBookToolView(QWidget* parent) : QWidget(parent) {}

void ZTBookToolView::setBackgroundColor(const QColor& color) {
    mBackgroundColor = color;
    update();
}

void ZTBookToolView::setOverflowButton(QWidget* button, const QRect& home) {
    mOverflowButton = button;
    mOverflowHome = home;
    updateSubviewVisibility();
}

QList<QWidget*> ZTBookToolView::hiddenTools() const {
    QList<QWidget*> hidden;
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Windows and the overflow button are not tools. Sorting by x puts the menu in the strip's
        // order.
        if (widget && !widget->isWindow() && widget != mOverflowButton && widget->isHidden()) hidden << widget;
    }
    std::sort(hidden.begin(), hidden.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    return hidden;
}

void ZTBookToolView::updateSubviewVisibility() {
    // Without an overflow button (or with room for everything) the limit is the width.
    int limit = width();
    if (mOverflowButton) {
        // With home x 300 and width 30 in a 320-wide strip, 330 is not below 320, so the button
        // moves to x 320 - 30 - 2 = 288 and every tool must end before 288.
        if (mOverflowHome.x() + mOverflowHome.width() < width()) {
            mOverflowButton->setGeometry(mOverflowHome);
        } else {
            const int x = std::max(0, width() - mOverflowHome.width() - 2);
            mOverflowButton->setGeometry(QRect(QPoint(x, mOverflowHome.y()), mOverflowHome.size()));
            limit = x;
        }
        mOverflowButton->setVisible(true);
    }
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow() || widget == mOverflowButton)
            continue;
        const QRect frame = widget->geometry();
        // The comparison is strict, so a tool ending exactly at the limit is hidden.
        widget->setVisible(frame.x() + frame.width() < limit);
    }
}

void ZTBookToolView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateSubviewVisibility();
}

void ZTBookToolView::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // A child added later is placed once it is polished, so it starts shown or hidden to match the
    // width.
    if (event->type() == QEvent::ChildPolished)
        updateSubviewVisibility();
}
