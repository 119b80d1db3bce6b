/*
 * Rows are stacked in a vertical layout inside the scroll area's content widget, with a trailing
 * stretch that keeps them packed at the top. Each row reports a press, with its keyboard
 * modifiers, through its pressed signal. The view turns that press into a new list of selected
 * indexes and passes it to setSelectionIndexes, which sets every row's flag and emits
 * selectionChanged only when the selected set differs. Clicks and arrow keys share m_anchor, the
 * row that Shift-click ranges start from. ZTProCollectionView adds Delete/Backspace to the key
 * handler and Escape to clear the selection.
 */
#include "views/ZTCollectionView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

CollectionItemView::CollectionItemView(QWidget* parent) : QWidget(parent) {}

void CollectionItemView::setSelected(bool selected) {
    // Returning early skips a repaint when the state is unchanged.
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

void CollectionItemView::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // The modifiers travel with the signal so the view can tell a plain click from a Ctrl- or
    // Shift-click.
    emit pressed(this, event->modifiers());
}

ZTCollectionView::ZTCollectionView(QWidget* parent) : QScrollArea(parent) {
    // Being resizable makes the content widget follow the viewport's width, so rows take the full
    // width.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    m_content = new QWidget;
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The stretch always stays last, and rows are inserted before it.
    m_layout->addStretch(1);
    setWidget(m_content);
}

void ZTCollectionView::setItems(std::vector<CollectionItemView*> items) {
    clear();
    for (CollectionItemView* item : items) addItem(item);
}

void ZTCollectionView::addItem(CollectionItemView* item) {
    if (!item) return;
    item->setParent(m_content);
    // count() - 1 is the stretch's slot; with two rows the layout holds three items, so the new
    // row goes in at index 2.
    m_layout->insertWidget(m_layout->count() - 1, item);
    m_items.push_back(item);
    connect(item, &CollectionItemView::pressed, this, &ZTCollectionView::itemPressed);
    item->show();
}

void ZTCollectionView::clear() {
    // The selection is read before the rows are deleted, and the signal fires only if something
    // had been selected.
    const bool hadSelection = !selectionIndexes().empty();
    for (CollectionItemView* item : m_items) delete item;
    m_items.clear();
    // Resetting the anchor stops a later Shift-click from ranging from a row that no longer
    // exists.
    m_anchor = -1;
    if (hadSelection) emit selectionChanged();
}

CollectionItemView* ZTCollectionView::itemAt(int index) const {
    return index >= 0 && index < count() ? m_items[size_t(index)] : nullptr;
}

int ZTCollectionView::indexOf(const CollectionItemView* item) const {
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    // This is a linear search that returns -1 for a widget that is not one of this view's rows.
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

std::vector<int> ZTCollectionView::selectionIndexes() const {
    std::vector<int> out;
    for (int i = 0; i < count(); ++i)
        if (m_items[size_t(i)]->isSelected()) out.push_back(i);
    return out;
}

void ZTCollectionView::setSelectionIndexes(const std::vector<int>& indexes) {
    const std::vector<int> before = selectionIndexes();
    for (int i = 0; i < count(); ++i) {
        const bool wanted = std::find(indexes.begin(), indexes.end(), i) != indexes.end();
        // Without multiple selection only the first listed index survives, so {3, 1} selects row 3
        // alone.
        m_items[size_t(i)]->setSelected(wanted && (m_multiple || i == indexes.front()));
    }
    // The view scrolls to the last listed index, with no margin.
    if (!indexes.empty() && itemAt(indexes.back())) ensureWidgetVisible(itemAt(indexes.back()), 0, 0);
    // Both lists are ascending, so reselecting the same rows emits nothing.
    if (selectionIndexes() != before) emit selectionChanged();
}

void ZTCollectionView::itemPressed(CollectionItemView* item, Qt::KeyboardModifiers modifiers) {
    const int index = indexOf(item);
    if (index < 0) return;
    setFocus(Qt::MouseFocusReason);
    std::vector<int> selection = selectionIndexes();
    // Shift replaces the selection with the inclusive range and leaves the anchor where it is.
    // With the anchor at 2, clicking 5 gives {2,3,4,5}, and a further Shift-click on 0 gives
    // {0,1,2}.
    if (m_multiple && (modifiers & Qt::ShiftModifier) && m_anchor >= 0) {
        selection.clear();
        for (int i = std::min(m_anchor, index); i <= std::max(m_anchor, index); ++i) selection.push_back(i);
    } else if (m_multiple && (modifiers & Qt::ControlModifier)) {
        const auto it = std::find(selection.begin(), selection.end(), index);
        if (it != selection.end()) selection.erase(it);
        else selection.push_back(index);
        m_anchor = index;
    } else {
        // A plain click, or any click in single-selection mode, selects just this row.
        selection = {index};
        m_anchor = index;
    }
    setSelectionIndexes(selection);
}

void ZTCollectionView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && count() > 0) {
        const std::vector<int> selection = selectionIndexes();
        // Down moves one past the last selected row and Up one before the first. With nothing
        // selected, Down starts at the first row and Up at the last.
        int index = selection.empty() ? (event->key() == Qt::Key_Down ? 0 : count() - 1)
                                      : (event->key() == Qt::Key_Down ? selection.back() + 1 : selection.front() - 1);
        // Clamping holds the selection at the ends, so Down on the last row stays there.
        index = std::clamp(index, 0, count() - 1);
        m_anchor = index;
        setSelectionIndexes({index});
        return;
    }
    QScrollArea::keyPressEvent(event);
}

void ZTProCollectionView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Backspace and Delete both arrive as kDeleteKeyCode. The event is accepted even when no
        // handler is set.
        if (m_keyHandler) m_keyHandler(this, kDeleteKeyCode);
        event->accept();
        return;
    case Qt::Key_Escape:
        // An empty list deselects every row, and the signal fires only if something had been
        // selected.
        setSelectionIndexes({});
        event->accept();
        return;
    default: ZTCollectionView::keyPressEvent(event);
    }
}
