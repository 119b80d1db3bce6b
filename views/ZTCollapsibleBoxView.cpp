#include "views/ZTCollapsibleBoxView.h"

#include "platform/graphics/Animation.h"
#include "platform/graphics/Colors.h"
#include "controls/ZTCollapsibleButton.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QEvent>
#include <QPainter>

ZTCollapsibleBoxView::ZTCollapsibleBoxView(QWidget* parent) : QWidget(parent) {}

ZTCollapsibleBoxView::~ZTCollapsibleBoxView() = default;

void ZTCollapsibleBoxView::setHeaderButton(ZTCollapsibleButton* button) {
    mCollapseBtn = button;
    if (!button) return;
    button->setParent(this);
    button->setGeometry(0, 0, width(), button->height() > 0 ? button->height() : 23);
    button->setState(1);
    connect(button, &QAbstractButton::clicked, this, [this] {
        // The click flipped the button; the box decides the state itself.
        mCollapseBtn->setState(mExpanded ? 1 : 0);
        toggleState();
    });
}

void ZTCollapsibleBoxView::setOriginalHeight(int height) {
    mOriginalHeight = height;
    mExpanded = true;
    if (mCollapseBtn) mCollapseBtn->setState(1);
}

int ZTCollapsibleBoxView::headerHeight() const {
    // One height for both toggling and the end of the animation.
    return mCollapseBtn ? mCollapseBtn->height() : kHeaderHeightWithoutButton;
}

bool ZTCollapsibleBoxView::isAnimating() const { return mAnimation && mAnimation->isAnimating(); }

void ZTCollapsibleBoxView::setContentHidden(bool hidden) {
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || qobject_cast<QAbstractButton*>(w)) continue;
        w->setVisible(!hidden);
    }
}

void ZTCollapsibleBoxView::toggleState() {
    if (mAnimation) mAnimation->stop();
    const int hb = headerHeight();
    int target;
    // The direction follows the state last asked for, so a toggle during the
    // animation turns it back rather than repeating it.
    if (mExpanded) {
        mExpanded = false;
        if (mCollapseBtn) mCollapseBtn->setState(0);
        setContentHidden(true);
        target = hb;
    } else {
        mExpanded = true;
        if (mCollapseBtn) mCollapseBtn->setState(1);
        target = mOriginalHeight;
    }
    const int from = height();
    mAnimation = std::make_unique<Animation>(kAnimationSeconds, AnimationCurve::EaseInOut);
    mAnimation->setProgressHandler([this, from, target](double t) {
        resize(width(), int(std::lround(from + (target - from) * t)));
    });
    mAnimation->setFinishedHandler([this] { animationDidEnd(); });
    mAnimation->start();
}

void ZTCollapsibleBoxView::animationDidEnd() {
    setContentHidden(headerHeight() == height());
}

void ZTCollapsibleBoxView::setExpandeState(bool expanded) {
    if (mCollapseBtn) mCollapseBtn->setState(expanded ? 1 : 0);
    // Only a change of state toggles: asking a collapsed box to collapse leaves it.
    if (expanded == mExpanded) return;
    toggleState();
}

void ZTCollapsibleBoxView::setDrawBaseLine(bool draw) {
    mDrawBaseLine = draw;
    update();
}

void ZTCollapsibleBoxView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int W = width();
    // Children that follow the box's width, laid out here rather than while painting.
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) continue;
        if (w == mCollapseBtn) w->resize(W, w->height());
        else if (qobject_cast<QAbstractScrollArea*>(w)) w->resize(W - 36, w->height());
        else if (qobject_cast<QComboBox*>(w) || w->inherits("PopUpButton")) w->resize(W - 126, w->height());
    }
    emit frameChanged();
}

void ZTCollapsibleBoxView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Colors::white(0.752));
    if (mDrawBaseLine) p.fillRect(QRect(0, height() - 1, width(), 1), Colors::white(0.235));
}

// ---- ZTCollapsibleListView --------------------------------------------------------

ZTCollapsibleListView::ZTCollapsibleListView(QWidget* parent) : QWidget(parent) {}

ZTCollapsibleListView::~ZTCollapsibleListView() {
    // The boxes die with the list's widget part, after this: they must not call back.
    for (ZTCollapsibleBoxView* b : m_boxes) {
        disconnect(b, nullptr, this, nullptr);
        b->removeEventFilter(this);
    }
    m_boxes.clear();
    m_arranging = true;
}

void ZTCollapsibleListView::addCollapsibleView(ZTCollapsibleBoxView* box) {
    if (!box) return;
    box->setParent(this);
    box->show();
    box->installEventFilter(this);
    m_boxes.insert(m_boxes.begin(), box);
    connect(box, &QObject::destroyed, this, [this, box] {
        m_boxes.erase(std::remove(m_boxes.begin(), m_boxes.end(), box), m_boxes.end());
        rearrangeSubviews();
    });
    rearrangeSubviews();
}

bool ZTCollapsibleListView::eventFilter(QObject* watched, QEvent* event) {
    const auto t = event->type();
    if ((t == QEvent::Resize || t == QEvent::Show || t == QEvent::Hide) && !m_arranging) rearrangeSubviews();
    return QWidget::eventFilter(watched, event);
}

void ZTCollapsibleListView::collapseAction() {
    for (ZTCollapsibleBoxView* b : m_boxes) b->setExpandeState(false);
    rearrangeSubviews();
}

void ZTCollapsibleListView::expandAction() {
    rearrangeSubviews();
}

void ZTCollapsibleListView::rearrangeSubviews() {
    if (m_arranging) return;
    m_arranging = true;
    int total = 0;
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        if (!m_boxes[i]->isHidden()) total += m_boxes[i]->height();
        m_boxes[i]->setDrawBaseLine(i == 0);
    }
    resize(width(), total);
    // The last box at the top, the first (most recently added) at the bottom; hidden
    // boxes take no place in the stack, as they take no height.
    int y = 0;
    for (size_t k = m_boxes.size(); k-- > 0;) {
        ZTCollapsibleBoxView* b = m_boxes[k];
        if (b->isHidden()) continue;
        b->setGeometry(0, y - 1, width(), b->height());
        y += b->height();
    }
    m_arranging = false;
}
