#pragma once
// Views that place, show or hide their own children. The placing is done whenever it
// may have to change: at once when the view is resized or shown or a child removed;
// soon after (from the event loop) when a child is added, moved, resized, shown or
// hidden, since those come while the child is still being built or shown. Never
// while painting, so a paint event only ever draws: painting that moved or hid
// children would ask for another paint and could leave the window drawing in a loop.
#include <QChildEvent>
#include <QEvent>
#include <QList>
#include <QMetaObject>
#include <QRectF>
#include <QWidget>

#include <algorithm>

// The direct child widgets of a view, back to front (the last is the front-most).
// Top-level windows parented to the view are not its subviews.
inline QList<QWidget*> subviewsOf(const QWidget* view) {
    QList<QWidget*> views;
    if (!view) return views;
    for (QObject* child : view->children()) {
        if (!child->isWidgetType()) continue;
        auto* w = static_cast<QWidget*>(child);
        if (!w->isWindow()) views.append(w);
    }
    return views;
}

// A rectangle in the kit's coordinates (origin bottom left unless flipped) as a
// widget geometry (origin top left) in a view of height `viewHeight`; sizes below zero
// become zero.
inline QRect widgetRect(const QRectF& r, bool flipped, qreal viewHeight) {
    const qreal w = std::max<qreal>(0, r.width()), h = std::max<qreal>(0, r.height());
    const qreal top = flipped ? r.y() : viewHeight - r.y() - h;
    return QRectF(r.x(), top, w, h).toRect();
}

// Makes `view` the front-most subview of `container`, shown unless it was hidden on
// purpose (as a view added to a window shows up).
inline void addSubviewTo(QWidget* container, QWidget* view) {
    if (!container || !view) return;
    const bool keepHidden = view->testAttribute(Qt::WA_WState_ExplicitShowHide) && view->isHidden();
    view->setParent(container);
    view->raise();
    if (!keepHidden) view->show();
}

template <class Base>
class SubviewArranging : public Base {
public:
    using Base::Base;

    QList<QWidget*> subviews() const { return subviewsOf(this); }

    // Adds `view` as the front-most subview (see addSubviewTo) and places the
    // subviews at once.
    void addSubview(QWidget* view) {
        addSubviewTo(this, view);
        arrangeViews();
    }

    // Places (shows, hides) the subviews for the present size. Nested calls, from the
    // move and resize events the placing itself sends, do nothing.
    void arrangeViews() {
        if (m_arranging) return;
        m_arranging = true;
        placeSubviews();
        m_arranging = false;
    }

protected:
    virtual void placeSubviews() = 0;

    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::ChildAdded: {
            QObject* child = static_cast<QChildEvent*>(e)->child();
            if (child->isWidgetType()) {
                child->installEventFilter(this);
                // The child is still being built here: place it once it is done.
                queueArrange();
            }
            break;
        }
        case QEvent::ChildRemoved: {
            const bool result = Base::event(e);
            arrangeViews();
            return result;
        }
        case QEvent::ChildPolished:
            // Sent from inside the child's show(): changing its visibility now would be
            // undone by the rest of show().
            queueArrange();
            break;
        case QEvent::Resize:
        case QEvent::Show: {
            const bool result = Base::event(e);
            arrangeViews();
            return result;
        }
        default:
            break;
        }
        return Base::event(e);
    }

    bool eventFilter(QObject* watched, QEvent* e) override {
        // A subview moved, resized, shown or hidden by someone else is placed again
        // once that is done: these events also come from inside the subview's show().
        if (watched->parent() == this) {
            switch (e->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                queueArrange();
                break;
            default:
                break;
            }
        }
        return Base::eventFilter(watched, e);
    }

    void queueArrange() {
        if (m_arrangeQueued) return;
        m_arrangeQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_arrangeQueued = false;
                arrangeViews();
            },
            Qt::QueuedConnection);
    }

private:
    bool m_arranging = false;
    bool m_arrangeQueued = false;
};
