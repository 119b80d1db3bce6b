#pragma once
// The preference page of the media browser's search folders: a table of folders (an
// editable name, the location as stored), an add button that picks a folder and a
// remove button. The list is MOVIESEARCHAREA; every add, rename and remove writes it
// at once, so nothing waits for the page or its window to close, and quitting with
// the preferences open loses nothing. The media browser reads the list when its
// window is next made.
#include "app/browsers/SearchFolders.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

class MediaBrowserPrefsController : public QWidget {
    Q_OBJECT
public:
    explicit MediaBrowserPrefsController(QWidget* parent = nullptr);
    ~MediaBrowserPrefsController() override;

    void readPreferences();
    void savePreferences();
    void setMediaArray(QVector<SearchFolders::Folder> folders);
    const QVector<SearchFolders::Folder>& mediaArray() const { return mMediaArray; }

    // The add button: picks a folder and appends it, unless it is already listed.
    void addItemAction();
    // The remove button: asks, then removes every selected row.
    void removeItemAction();
    // Commits a name typed into row `row` (the table's own edits end here too).
    void setObjectValue(int row, const QString& name);

    QTableView* tableView() const { return mTableView; }
    QPushButton* addButton() const { return m_addBtn; }
    QPushButton* removeButton() const { return mRemoveBtn; }
    QLabel* titleField() const { return mTitle; }

    // The alert (answers whether OK ended it) and the folder panel (answers the chosen
    // folder, empty when cancelled); tests answer both.
    static std::function<bool(const QString& message, bool withCancel)>& alertHook();
    static std::function<QString(const QString& startFolder)>& chooseFolderHook();

private:
    void MediaBrowserPrefsNib();
    void reloadTable();
    bool alert(const QString& message, bool withCancel);

    QLabel* mTitle = nullptr;
    QTableView* mTableView = nullptr;
    QPushButton* mRemoveBtn = nullptr;
    QPushButton* m_addBtn = nullptr;
    QStandardItemModel* m_model = nullptr;
    QVector<SearchFolders::Folder> mMediaArray;
    bool m_reloading = false;
};
