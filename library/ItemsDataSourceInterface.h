#pragma once
// What the source list asks of the content pane. The content pane (ItemsDataSource, in
// app/) implements it; the source list (BrowserDataSource) only knows this interface, so
// the library layer never depends on the application layer.
#include "library/ZTItem.h"

#include <QList>
#include <QStringList>

class BrowserDataSource;

class ItemsDataSourceInterface {
public:
    virtual ~ItemsDataSourceInterface() = default;

    // The source list becomes the pane's delegate (the pane asks it for the selected type).
    virtual void setDelegate(BrowserDataSource* delegate) = 0;
    // The selected node's movies, already sorted by name; an empty list clears the pane.
    virtual void setItemArray(const QList<ZTItem>& items) = 0;
    // Names from the outermost ancestor of the selected node down to the node.
    virtual void setItemPathArray(const QStringList& path) = 0;
    // Whether the pane is editing a name or a field; the source list refuses drops meanwhile.
    virtual bool isEditingMode() const = 0;
    virtual void stopEditing() = 0;
    // The pane's grid of items takes the keyboard focus (after a selection).
    virtual void focusImageBrowser() = 0;
    // Selects the movies of these record IDs among those shown (the first of them scrolled
    // into view), as an import does with the movies it brought. None of them shown: the
    // selection stays. A pane without a selection of its own ignores it.
    virtual void selectItems(const QStringList& movieIDs) { (void)movieIDs; }
};
