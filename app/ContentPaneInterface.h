#pragma once
// What the main window asks of the content pane (the items pane and the workspace,
// ItemsDataSource). The content pane implements it and hands itself over with
// BrowserController::setContentPane(); every answer has a harmless default so the
// window runs before the pane exists.
#include <QRect>

class QMenu;
class QWidget;

class ContentPaneInterface {
public:
    virtual ~ContentPaneInterface() = default;
    // The thumbnail size (saved under LASTSAVEDTHUMBVALUE).
    virtual float zoomValue() const { return 0.0f; }
    // The items pane was collapsed (true) or shown again.
    virtual void toggleAccessaryView(bool collapsed) { (void)collapsed; }
    // Places the pane's tool view over `frame` (Qt coordinates of the content view),
    // centred when the items pane is collapsed.
    virtual void arrangeToolViewFrame(const QRect& frame, bool inCenter) {
        (void)frame;
        (void)inCenter;
    }
    // Refreshes the main window's Control menu (BrowserController::controlMenu()).
    virtual void updateControlMenu() {}
    virtual void showAsGridAction() {}
    virtual void showAsListAction() {}
    // The grid of items, which takes the keyboard focus when the window comes back.
    virtual QWidget* imageBrowserView() const { return nullptr; }
    // Open panes store their state (before every library save).
    virtual void saveCurrentWorkspace() {}
    // Library ▸ Export: the open project pane exports its movie.
    virtual void exportAction() {}
};
