#pragma once
// The library store: owns the library dictionary read from Marquetide.plist for the
// whole run, keeps the node tree of the source list built from its flat node array,
// and performs every change of nodes and node membership.
//
// The dictionary is never replaced during a run, and records are edited in place, so
// the ZTItem handles of the content pane stay valid while the library is edited.
//
// A library file that exists but cannot be read is left alone for the whole run: the
// user is told which file it is, nothing is added to the empty library shown in its
// place, and every save is refused with a message instead of writing over the file.
// A file that could be read only with mending is kept as it was, beside it, before the
// library is first written over it.
//
// Everything here runs on the main thread.

#include "library/NodeType.h"
#include "platform/PathPresence.h"
#include "platform/Plist.h"
#include "platform/Value.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <unordered_map>

struct Notification;
class ImportManagerInterface;
class ItemsDataSourceInterface;
class ZTItem;

class BrowserDataSource {
public:
    // One alert of the shared alert window. Answers whether the user confirmed (OK).
    struct AlertRequest {
        QString title;
        QString message;
        QString okTitle;      // empty: the usual "OK"
        bool showCancel = false;
    };
    using AlertHook = std::function<bool(const AlertRequest&)>;

    // What the source list's outline view and the content pane answer. Every hook is
    // optional; without a window the store works on its own.
    struct Hooks {
        std::function<void()> saveCurrentWorkspace;            // open panes store their state
        std::function<void()> updateMuliSeletionViewContents;  // content pane re-applies its selection
        std::function<void()> reloadData;                      // the tree or a label changed
        std::function<void()> endEditing;                      // end in-place editing in the window
        std::function<void(const Value& node)> beginRenaming;  // open the node's name for editing
        std::function<void(const Value& node)> expandItem;     // show a folder's children
        std::function<void(const Value& node)> selectionDidChange;  // the selected node, null for none
        std::function<void()> arrangeViewsInSplitView;         // re-lay out the main window's split view
        std::function<void(const Value& node)> reloadItem;     // one node's name, label or icon changed
        std::function<void(int label)> showLabel;              // both colour-label pickers show this label
        std::function<void()> showAlertWindowLater;            // showAlertWindow() after 0.3 s
        std::function<bool()> sourceListHasFocus;              // the user works in the source list
    };

    // Reads the library (init). `alert` answers every alert of the store: the windows
    // show them, tests answer them; the store itself shows none.
    explicit BrowserDataSource(AlertHook alert);
    ~BrowserDataSource();
    BrowserDataSource(const BrowserDataSource&) = delete;
    BrowserDataSource& operator=(const BrowserDataSource&) = delete;

    Hooks& hooks() { return m_hooks; }
    // Who answers the alerts from now on.
    void setAlertHook(AlertHook alert) { m_alert = std::move(alert); }

    // The library dictionary and the top-level nodes sorted by name.
    Value libraryDictionary() const { return m_libraryDictionary; }
    void setLibraryDictionary(const Value& dict);
    Value libraryArray() const { return m_libraryArray; }
    void setLibraryArray(const Value& array);

    // Start-up reads the library file once to check it before the window opens; the
    // store opened next takes that reading instead of parsing the file again, as long
    // as the file is still the one that was read (same inode, size and change time).
    static void keepStartupRead(const QString& path, Plist::ReadResult read);

    // False when the library file could not be read; libraryLoadError() says why.
    bool isLibraryUsable() const { return m_usable; }
    QString libraryLoadError() const { return m_loadError; }
    QString libraryPath() const { return m_libraryPath; }

    // Where the file is kept as it was read before the library is first written over
    // it, when reading it took mending or a choice between two readings (a key named
    // twice, a list naming movies that are gone, folders inside one another in a
    // circle, text that could not be kept as written); empty for a sound file.
    QString keptCopyPath() const { return m_keptCopyPath; }
    // Tells the user once what was mended and where the file as it was is kept;
    // nothing for a sound file. The window calls it once it is up.
    void tellAboutMends();

    // Saves, then rebuilds the tree.
    void loadLibrary();
    // Rebuilds the tree from the library in memory without saving (the list's first
    // showing, right after the library was read).
    void rebuildTree();
    // Writes the library property list (without the in-memory Children). False when
    // nothing was written; the user has been told why.
    bool saveLibrary();
    // Writes the library property list as memory holds it, without asking the open
    // panes for their state first: for changes made away from the panes (an import's
    // records), which reach the disk as they are made. A failure is told to the user
    // when `tell` is set. False when nothing could be written.
    bool saveLibraryContents(bool tell);
    // Whether the library file holds what memory holds, as far as this program wrote or
    // read it (the file itself is not looked at).
    bool memoryWritten() const;
    // Value::mutationCount() as the library file was last written from memory (0: not yet):
    // what was in memory at a lower count is in the file.
    unsigned long long writtenAtMutation() const { return m_written.valid ? m_written.mutations : 0; }

    Value rootItems() const;
    Value playlists() const;
    Value movieTrailers() const;
    Value movieBooks() const;
    bool checkExistItem(const Value& node) const;

    // The node that shows a node in the tree (null for a top-level node).
    Value parentForItem(const Value& node) const;

    // Selection, as the outline view reports it.
    Value selectedItem() const { return m_selectedItem; }
    void selectItem(const Value& node);
    void deselectAllItem();
    std::optional<NodeType> currentSelectedType() const {
        return m_selectedItem.isDict() ? std::optional<NodeType>(nodeTypeOrProject(m_selectedItem)) : std::nullopt;
    }
    QString currentSelectedItemPath() const;
    QString currentSelectedItemTitle() const;

    // Node creation. Each answers the new node, or null when the library cannot take one.
    Value createDocument(NodeType type = NodeType::Project);
    Value addRootItem(NodeType type);
    Value addChildItem(NodeType type, const Value& folder);

    static QString generateUntitledItemInArray(const Value& siblings, NodeType type);
    static QString generateUniqueItemInArray(const Value& siblings, const QString& base);

    // Why the contents of a library file cannot be used as the library (not a
    // dictionary, or a list of the wrong type, which would read as empty and be saved
    // over the user's); empty when they can.
    static QString libraryContentProblem(const Value& root);
    static bool createDirectory(const QString& path);
    static bool removeDirectory(const QString& path);

    void renameAction();
    void highlitNameAction();
    // Commits an in-place rename of `node` to `text`, then selects the node again
    // (unless the rename ended because another node is being selected).
    void outlineViewSetObjectValue(const QString& text, Value node, bool reselect = true);

    // Moves a node into a folder, or to the top level.
    void arrangeItemAtIndex(Value node, const Value& folder);
    void arrangeItemAtIndex(Value node);

    // Whole seconds of a movie's attributes: {"QTMovieHasDurationAttribute": bool,
    // "QTMovieDurationAttribute": {"timeValue": integer, "timeScale": integer}}.
    static float convertTimeValueToFloat(const Value& attributes);

    void endEditingField();
    void exportAction() {}

    // Node removal and membership.
    void removeDocument();                 // asks, then removes the selected node
    void deleteItemAction(int tag);        // the removal alert's buttons: 1 removes
    void deleteItemsInSelectedItem(const QStringList& movieIDs);
    void deleteItemInLibrary(const QString& nodeID, const QString& movieID);
    void addPlaylistItem(const QStringList& movieIDs, int index);
    void addMovieTrailerItem(const QStringList& movieIDs, int index);
    void addMovieBookItem(const QStringList& movieIDs, int index);
    // Appends each node and, depth first, its descendants to the scratch list.
    void generateRecursiveData(const Value& nodes);
    Value actionArray() const { return m_actionArray; }

    // Keywords, genres and studios across the library.
    Value keywords();
    void setKeywords(const Value& dict);
    void updateAllKeywords(const Notification& n);
    void updateAllStudios(const Notification& n);
    void updateAllGenre(const Notification& n);
    // The colour-label pickers' report: the selected node takes the label.
    void assignLabel(const Notification& n);

    // ---- The source list ----------------------------------------------------------

    // The content pane the selected node's movies are handed to (not owned; may be null).
    void setItemsDataSource(ItemsDataSourceInterface* pane) { m_itemsDataSource = pane; }
    ItemsDataSourceInterface* itemsDataSource() const { return m_itemsDataSource; }
    // The import that file drops start (not owned; may be null).
    void setImportManager(ImportManagerInterface* manager) { m_importManager = manager; }
    ImportManagerInterface* importManager() const { return m_importManager; }
    bool isImporting() const;

    // The movies a node shows: its KeyList's records, or, for a folder holding nodes,
    // those of all its descendants, each movie once; sorted by name. IDs without a
    // record are reported in `missing`.
    struct NodeItems {
        QList<ZTItem> items;
        QStringList missing;
    };
    NodeItems itemsOfNode(const Value& node) const;
    // Names from the outermost ancestor down to the node.
    QStringList generatePathItem(const Value& node) const;
    // Hands the selected node (or nothing) to the content pane and the label pickers,
    // and drops the selected node's IDs of movies that are gone.
    void outlineViewSelectionDidChange();
    // Reselects the node, handing its movies over anew.
    void updateSelectedItem(const Value& node);
    // The node of the library with this ID; null when none.
    Value nodeWithID(const QString& id) const;

    bool isSourceViewCollapsed() const { return m_sourceViewCollapsed; }
    void setSourceViewCollpased(bool collapsed) { m_sourceViewCollapsed = collapsed; }

    // Drags and drops onto the list. The target is a node, or null for the list itself
    // (the top level). Library and media drags count only when they come from this
    // program's own views; the caller says so in `ownDrag`.
    enum class DragKind { None, Node, Media, Files };
    struct Drop {
        DragKind kind = DragKind::None;
        Value target;                 // null: the top level
        Value media = Value::array(); // movie records of a media drag
        QStringList paths;            // local paths of a file drag
        // What the drives said of `paths`, once they answered: asked on workers, as a drive
        // that stopped answering would hold the window for good.
        std::optional<QHash<QString, PathPresence::Found>> found;
    };
    Value draggedItem() const { return m_draggedItem; }
    void setDraggedItem(const Value& node) { m_draggedItem = node; }
    bool validateDrop(const Drop& drop);
    bool acceptDrop(const Drop& drop);
    // The paths of a file drop that its drives said are folders.
    static QStringList foldersAmong(const Drop& drop);
    // Removes each entry's ID from the KeyList of the project named by its PID, never
    // from `target`.
    void removeItemInOldLibrary(const Value& entries, const Value& target);

    // Menu validation of the library commands, by the command's name
    // ("createDocument", "importAction", "renameAction", "removeDocument",
    // "editSmartFolderAction", ...).
    bool validateMenuItem(const QString& action) const;
    // The alert for movies that already belong to a movie trailer.
    void showAlertWindow();

private:
    bool moveMovieToProject(const Value& record, const Value& project);
    bool runAlert(const AlertRequest& request);
    void readLibrary();
    Value serialisableCopy() const;
    // Writes the library file unless it holds the library already; a failure is told
    // to the user when `tell` is set.
    bool writeLibrary(bool tell = true);
    // Copies the library file as it stands to keptCopyPath() (a free name); false, with
    // the reason in `error`, when it could not be kept.
    bool keepFileAsRead(QString* error);
    Plist::ReadResult readLibraryFile();
    void noteFileCurrent(unsigned long long mutationCount);
    bool fileHoldsMemory() const;
    void buildTree();
    // Runs `repair`, which changes the library in memory only in ways the file need not
    // hold (what is worked out again from the file each time it is read): a file that
    // held the library before it still does, and is written with the next real change.
    void repairInMemory(const std::function<void()>& repair);
    Value childrenOf(const Value& node) const;
    Value siblingsOf(const Value& node) const;
    Value nodesOfType(NodeType type) const;
    bool holds(const Value& node) const;  // this very node record is in Library
    Value newNode(NodeType type, const Value& siblings, const Value& folder);
    void addItems(const QStringList& movieIDs, const Value& node);
    void removeMovieFromListingNode(const Value& node, const QString& movieID);
    bool removeNodeFromLibrary(const Value& node);
    void removeOwnedRecords(const Value& node, const Value& keptNodes);
    void renameAcross(const Notification& n, const QString& key);

    AlertHook m_alert;
    Hooks m_hooks;
    Value m_libraryDictionary;
    Value m_libraryArray = Value::array();
    Value m_actionArray = Value::array();
    Value m_selectedItem;
    Value m_draggedItem;
    ItemsDataSourceInterface* m_itemsDataSource = nullptr;
    ImportManagerInterface* m_importManager = nullptr;
    bool m_sourceViewCollapsed = false;
    bool m_usable = false;
    QString m_loadError;
    QString m_libraryPath;
    QStringList m_mends;     // what reading the file took, for the user
    QString m_keptCopyPath;  // see keptCopyPath()
    bool m_copyPending = false;
    bool m_toldAboutMends = false;
    // The file holds what memory holds while no container has changed since it was
    // read or written (Value::mutationCount) and nobody has replaced the file since.
    struct FileStamp {
        bool valid = false;
        unsigned long long mutations = 0;
        unsigned long long inode = 0;
        long long size = 0;
        long long modifiedNs = 0;
    } m_written;
    // Which node shows which in the tree, by the identity of the node dictionaries.
    std::unordered_map<const void*, Value> m_parentOf;
};
