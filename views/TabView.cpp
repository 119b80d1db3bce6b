/*
 * Keeps the items in order in a vector and their views as pages of a stacked layout, with one
 * shared item pointer marking the selection. Adding, removing and selecting all change the
 * selection through show(), which only switches the stack's current page. The delegate is told
 * after the item count changes, and is asked and told around user selections.
 */
#include "views/TabView.h"

#include <QStackedLayout>

#include <algorithm>

TabViewItem::TabViewItem(const QString& label, QObject* identifier, QWidget* view)
    : m_label(label), m_identifier(identifier), m_view(view) {}

// Zero margins make the current page fill the whole tab view.
TabView::TabView(QWidget* parent) : QWidget(parent), m_stack(new QStackedLayout(this)) {
    m_stack->setContentsMargins(0, 0, 0, 0);
}

TabView::~TabView() {
    // The delegate is told nothing while we go away.
    m_delegate = nullptr;
}

void TabView::addTabViewItem(const TabViewItemPtr& item) {
    // An item that already belongs to a tab view, this one included, is refused.
    if (!item || item->m_tabView || indexOfTabViewItem(item) >= 0) return;
    item->m_tabView = this;
    m_items.push_back(item);
    if (item->view()) m_stack->addWidget(item->view());
    // The first item is selected without asking the delegate.
    if (!m_selected) {
        m_selected = item;
        show(item);
    }
    if (m_delegate) m_delegate->tabViewDidChangeNumberOfTabViewItems(this);
}

void TabView::removeTabViewItem(const TabViewItemPtr& item) {
    const int index = indexOfTabViewItem(item);
    if (index < 0) return;
    // Keeps the item alive through the delegate's calls even when we held its last reference.
    const TabViewItemPtr keep = item;
    m_items.erase(m_items.begin() + index);
    if (item->view()) m_stack->removeWidget(item->view());
    item->m_tabView = nullptr;
    const bool selectionMoves = m_selected == keep;
    if (selectionMoves) {
        m_selected.reset();
        if (!m_items.empty()) {
            // For example, removing index 2 of three items leaves two, so min(2, 1) picks index 1,
            // the previous item; removing index 0 picks the old next item, now at index 0.
            m_selected = m_items[std::min<size_t>(size_t(index), m_items.size() - 1)];
            show(m_selected);
        }
    }
    if (m_delegate) m_delegate->tabViewDidChangeNumberOfTabViewItems(this);
    // The neighbour is selected without asking the delegate, which is told only after the count
    // change.
    if (selectionMoves && m_selected && m_delegate) m_delegate->tabViewDidSelectTabViewItem(this, m_selected);
}

void TabView::selectTabViewItem(const TabViewItemPtr& item) {
    if (!item || indexOfTabViewItem(item) < 0 || item == m_selected) return;
    if (m_delegate && !m_delegate->tabViewShouldSelectTabViewItem(this, item)) return;
    if (m_delegate) m_delegate->tabViewWillSelectTabViewItem(this, item);
    m_selected = item;
    show(item);
    if (m_delegate) m_delegate->tabViewDidSelectTabViewItem(this, item);
}

void TabView::selectTabViewItemAtIndex(int index) { selectTabViewItem(tabViewItemAtIndex(index)); }

int TabView::indexOfTabViewItem(const TabViewItemPtr& item) const {
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

TabViewItemPtr TabView::tabViewItemAtIndex(int index) const {
    if (index < 0 || index >= numberOfTabViewItems()) return nullptr;
    return m_items[size_t(index)];
}

void TabView::show(const TabViewItemPtr& item) {
    // An item without a view leaves the previous page showing.
    if (item && item->view()) m_stack->setCurrentWidget(item->view());
}
