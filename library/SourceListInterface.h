#pragma once
// What the main window asks of the source list's view (the outline over the library
// tree). The view that takes the main window's left pane implements it and hands
// itself over with BrowserController::setSourceList(); until then the window keeps a
// plain list of the top-level nodes there.
class QWidget;

class SourceListInterface {
public:
    virtual ~SourceListInterface() = default;
    // The view itself, put into the main window's source-view placeholder.
    virtual QWidget* view() = 0;
    // The selected row (-1 for none); saved under LASTSELECTEDINDEX.
    virtual int selectedRow() const = 0;
    // The main window tells the list whether the items pane is collapsed.
    virtual void setSourceViewCollpased(bool collapsed) { (void)collapsed; }
    virtual void collapseAllItemsAction() {}
    virtual void expandAllItemsAction() {}
    // Opens the selected smart folder's criteria for editing.
    virtual void editSmartFolderAction() {}
    // Lays the outline out again (the tree changed width or rows).
    virtual void relayout() {}
};
