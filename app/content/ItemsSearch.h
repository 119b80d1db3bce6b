// The content pane's search: the field's words matched against the shown movies' names,
// the results listed in a tool window below the field, a result chosen selects its movie.
// It works on its content pane's state; the pane forwards its own calls here.
#pragma once

class ItemsDataSource;

class ItemsSearch {
public:
    explicit ItemsSearch(ItemsDataSource& pane) : m_pane(pane) {}

    void searchAction();
    void showToolWindow();
    void hideToolWindow();

private:
    ItemsDataSource& m_pane;
};
