#pragma once
// A tabless stack of pages, one per item, with one page selected at a time. It draws
// no tabs of its own: a tab bar mirrors it and selects through it. Its delegate is
// asked before a selection changes and told after it and after items come and go.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QStackedLayout;
class TabView;

// One page: its label, the widget it shows and an identifier object. An identifier
// that has a bool property "isProcessing" with a change signal tells the tab bar
// when the page is busy, so its tab can show a spinner.
class TabViewItem {
public:
    explicit TabViewItem(const QString& label = QString(), QObject* identifier = nullptr, QWidget* view = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString& label) { m_label = label; }
    QObject* identifier() const { return m_identifier; }
    void setIdentifier(QObject* identifier) { m_identifier = identifier; }
    QWidget* view() const { return m_view; }
    TabView* tabView() const { return m_tabView; }

private:
    friend class TabView;
    QString m_label;
    QPointer<QObject> m_identifier;
    QPointer<QWidget> m_view;
    QPointer<TabView> m_tabView;
};

using TabViewItemPtr = std::shared_ptr<TabViewItem>;

// Every callback has a default, so a delegate overrides only what it answers to.
class TabViewDelegate {
public:
    virtual ~TabViewDelegate() = default;
    virtual void tabViewDidChangeNumberOfTabViewItems(TabView*) {}
    virtual void tabViewWillSelectTabViewItem(TabView*, const TabViewItemPtr&) {}
    virtual bool tabViewShouldSelectTabViewItem(TabView*, const TabViewItemPtr&) { return true; }
    virtual void tabViewDidSelectTabViewItem(TabView*, const TabViewItemPtr&) {}
};

class TabView : public QWidget {
    Q_OBJECT
public:
    explicit TabView(QWidget* parent = nullptr);
    ~TabView() override;

    // Not owned; the delegate must outlive the tab view or be cleared first.
    void setDelegate(TabViewDelegate* delegate) { m_delegate = delegate; }
    TabViewDelegate* delegate() const { return m_delegate; }

    // The first item added is selected. The item's view becomes a child of the tab view.
    void addTabViewItem(const TabViewItemPtr& item);
    // Removing the selected item selects its neighbour (the next one, else the previous).
    void removeTabViewItem(const TabViewItemPtr& item);
    // Selects the item unless the delegate refuses; an item of another tab view is ignored.
    void selectTabViewItem(const TabViewItemPtr& item);
    void selectTabViewItemAtIndex(int index);

    const std::vector<TabViewItemPtr>& tabViewItems() const { return m_items; }
    int numberOfTabViewItems() const { return int(m_items.size()); }
    // -1 when the item is not one of ours.
    int indexOfTabViewItem(const TabViewItemPtr& item) const;
    TabViewItemPtr tabViewItemAtIndex(int index) const;
    TabViewItemPtr selectedTabViewItem() const { return m_selected; }

private:
    void show(const TabViewItemPtr& item);

    std::vector<TabViewItemPtr> m_items;
    TabViewItemPtr m_selected;
    TabViewDelegate* m_delegate = nullptr;
    QStackedLayout* m_stack = nullptr;
};
