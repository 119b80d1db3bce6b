#pragma once
// The strip of tabs across the top of the preferences window. It draws its tabs
// itself (each a quarter of the strip's width, 45 points high), picks the tab under
// the pointer, and on release of the button puts the chosen page into the content
// area below it, resizing the window to the page with its top edge kept.
//
// A press marks the tab under the pointer at once (drawn pressed while the button is
// down); the page changes only when the button is released.
#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

class PrefsTabView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTabHeight = 45;
    // The strip always has room for four tabs.
    static constexpr double kTabFraction = 0.25;

    // `contentView` is the area below the strip that shows the selected page.
    PrefsTabView(QWidget* contentView, QWidget* parent);

    // Appends a tab: its label (a string-table key), its icon (an image name) and its page.
    // The page becomes a child of the content area and stays hidden until its tab is shown.
    int addTab(const QString& labelKey, const QString& iconName, QWidget* page);
    int tabCount() const { return int(mTabs.size()); }
    QWidget* page(int index) const;
    QWidget* currentPage() const { return mShownPage; }
    QWidget* contentView() const { return mContentView; }

    int selectedTab() const { return mSelectedTab; }
    // Marks a tab selected without showing its page or redrawing (updateActiveView shows it).
    void setSelectedTab(int index) { mSelectedTab = index; }
    bool isDragging() const { return mIsDragging; }

    // Shows the page of the selected tab and fits the window to it (top edge kept).
    void updateActiveView();
    // The tab under a strip x position (-1 right of the last tab or left of the strip).
    int tabIndexAt(double x) const;

    QSize sizeHint() const override;

signals:
    // The page of the selected tab is now shown.
    void pageShown(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Tab {
        QString labelKey;
        QString iconName;
        QPointer<QWidget> page;
    };
    double tabWidth() const { return width() * kTabFraction; }

    QVector<Tab> mTabs;
    QWidget* mContentView = nullptr;
    QPointer<QWidget> mShownPage;
    int mSelectedTab = 0;
    bool mIsDragging = false;
};
