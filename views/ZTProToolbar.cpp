#include "views/ZTProToolbar.h"

#include "platform/graphics/Animation.h"
#include "controls/ZTProToolTipButton.h"

#include <QAbstractButton>
#include <QMouseEvent>

namespace {
constexpr int kLeft = 10;
constexpr int kBottom = 8;
constexpr int kGap = 10;
// The sliding of the buttons to their places.
constexpr double kLayoutSeconds = 0.25;
}

ZTProToolbar::ZTProToolbar(QWidget* parent) : QWidget(parent), m_animation(std::make_unique<Animation>(kLayoutSeconds)) {}

ZTProToolbar::~ZTProToolbar() = default;

void ZTProToolbar::addToolbar(QWidget* view) {
    if (!view) return;
    view->setParent(this);
    m_views.append(view);
    // A new view starts where the row ends and slides in with the others.
    if (m_views.size() > 1) view->move(m_views[m_views.size() - 2]->pos());
    view->show();
    arrangeLayout();
}

QRect ZTProToolbar::targetFrame(int index) const {
    int x = kLeft;
    for (int i = 0; i < index && i < m_views.size(); ++i) x += m_views[i]->width() + kGap;
    const QWidget* v = m_views.value(index);
    const QSize s = v ? v->size() : QSize();
    // Eight points above the bottom edge, in top-down coordinates.
    return QRect(QPoint(x, height() - kBottom - s.height()), s);
}

void ZTProToolbar::arrangeLayout() {
    struct Move {
        QPointer<QWidget> view;
        QPoint from, to;
    };
    auto moves = std::make_shared<std::vector<Move>>();
    for (int i = 0; i < m_views.size(); ++i) moves->push_back({m_views[i], m_views[i]->pos(), targetFrame(i).topLeft()});
    m_animation->stop();
    m_animation->setProgressHandler([moves](double t) {
        for (const Move& m : *moves)
            if (m.view) m.view->move(m.from + (m.to - m.from) * t);
    });
    m_animation->start();
}

void ZTProToolbar::disableButton(const QString& title) {
    if (title.isEmpty()) return;
    for (QWidget* v : m_views) {
        if (auto* b = qobject_cast<ZTProToolTipButton*>(v)) b->setEnabled(b->title() != title);
        else if (auto* ab = qobject_cast<QAbstractButton*>(v)) ab->setEnabled(ab->text() != title);
    }
}

void ZTProToolbar::resizeEvent(QResizeEvent*) {
    // The row hangs from the bottom edge: a change of height moves it at once.
    m_animation->stop();
    for (int i = 0; i < m_views.size(); ++i) m_views[i]->move(targetFrame(i).topLeft());
}

void ZTProToolbar::mousePressEvent(QMouseEvent* event) {
    // Taken here so the press never reaches a window that would move on it.
    event->accept();
}
