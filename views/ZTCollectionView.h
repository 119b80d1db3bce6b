#pragma once
// A list of item views, one row each, stacked top to bottom in a scroll view: the
// collection of rows that lists of movies, playlist entries and export jobs are
// made of. Each row is a widget of its own (with its own pop-ups and buttons); the
// view lays them out at their preferred heights and the full width, keeps the
// selection (click, Ctrl-click, Shift-click, arrow keys) and tells each row whether
// it is selected.
#include <QScrollArea>

#include <functional>
#include <vector>

class QVBoxLayout;

// One row. Subclasses build their controls and draw their selection.
class CollectionItemView : public QWidget {
    Q_OBJECT
public:
    explicit CollectionItemView(QWidget* parent = nullptr);
    virtual void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

signals:
    void pressed(CollectionItemView* item, Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_selected = false;
};

class ZTCollectionView : public QScrollArea {
    Q_OBJECT
public:
    explicit ZTCollectionView(QWidget* parent = nullptr);

    // The view takes ownership of the rows.
    void setItems(std::vector<CollectionItemView*> items);
    void addItem(CollectionItemView* item);
    void clear();
    const std::vector<CollectionItemView*>& items() const { return m_items; }
    CollectionItemView* itemAt(int index) const;
    int count() const { return int(m_items.size()); }

    void setAllowsMultipleSelection(bool allow) { m_multiple = allow; }
    bool allowsMultipleSelection() const { return m_multiple; }
    std::vector<int> selectionIndexes() const;
    void setSelectionIndexes(const std::vector<int>& indexes);

signals:
    void selectionChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void itemPressed(CollectionItemView* item, Qt::KeyboardModifiers modifiers);
    int indexOf(const CollectionItemView* item) const;

    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
    std::vector<CollectionItemView*> m_items;
    bool m_multiple = true;
    int m_anchor = -1;
};

// A collection view whose Delete key goes to its owner (the key handler, with the
// key code 51) and whose Escape clears the selection. Without a handler Delete does
// nothing; other keys behave as in any collection view.
class ZTProCollectionView : public ZTCollectionView {
    Q_OBJECT
public:
    using ZTCollectionView::ZTCollectionView;
    static constexpr int kDeleteKeyCode = 51;
    void setKeyHandler(std::function<void(ZTProCollectionView*, int keyCode)> handler) {
        m_keyHandler = std::move(handler);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void(ZTProCollectionView*, int)> m_keyHandler;
};
