#pragma once
// What the source list asks of the import. The import's windows (ImportManager, in
// library/windows) implement it; the store (BrowserDataSource) only knows this
// interface, so it is built and tested without any window.
#include "platform/Value.h"

#include <QString>
#include <QStringList>

class ImportManagerInterface {
public:
    virtual ~ImportManagerInterface() = default;

    // The import command: an open panel, then a file or folder import into the
    // selected node.
    virtual void importAction() = 0;
    // Files dropped on the content pane: the movies among them, listed on workers, are
    // imported into the selected node; those whose drive did not answer are named.
    virtual void importFromSource(const QStringList& paths) = 0;
    // The two imports the source list's drops start; false, and nothing started, while
    // another import runs, when the library cannot be written, or when the target
    // cannot hold movies.
    virtual bool startFileImport(const Value& node, const QStringList& paths) = 0;
    virtual bool startFolderImport(const QStringList& folders, const Value& parent = Value()) = 0;
    // A file import into `node` of paths dropped from outside, which may lie on a drive
    // that stopped answering: their drives are asked on workers first, those that answered
    // are imported (once a running import has ended), and the others are named as not
    // imported. False, and nothing asked, when `node` cannot hold movies.
    virtual bool importWhenAnswered(const Value& node, const QStringList& paths) = 0;
    virtual bool isImporting() const = 0;
};
