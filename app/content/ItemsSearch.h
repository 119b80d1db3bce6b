// The content pane's search: the field's words matched against the shown movies' names,
// the results listed in a tool window below the field, a result chosen selects its movie.
// It works on its content pane's state; the pane forwards its own calls here.
#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>

class ItemsDataSource;
class QLabel;
class QListWidget;

class ItemsSearch {
public:
    explicit ItemsSearch(ItemsDataSource& pane) : m_pane(pane) {}
    ~ItemsSearch() = default;
    ItemsSearch(const ItemsSearch&) = delete;
    ItemsSearch& operator=(const ItemsSearch&) = delete;

    void searchAction();
    void showToolWindow();
    void hideToolWindow();
    // The tool window and its list of results (null until the first search).
    QWidget* toolWindow() const { return m_toolWindow; }
    QListWidget* results() const { return m_searchTable; }

private:
    ItemsDataSource& m_pane;
    QPointer<QFrame> m_toolWindow;
    QListWidget* m_searchTable = nullptr;
    QLabel* m_searchCountField = nullptr;
    QList<int> m_searchRows;
};
