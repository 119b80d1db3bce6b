#pragma once
// The preference page of the studio and genre names the metadata pop-ups offer: two
// tables with add and remove buttons, renamed in place. Every change goes through
// MetadataLists, the owner of Metadata.plist (written first, then announced; a rename
// carries to every movie record through ZTChangedStudio/ZTChangedGenre).
#include "library/MetadataLists.h"

#include <QWidget>

class QPushButton;
class QStandardItemModel;
class QTableView;

class MetaDataController : public QWidget {
    Q_OBJECT
public:
    explicit MetaDataController(QWidget* parent = nullptr);
    ~MetaDataController() override;

    // Fills both tables from the lists and selects their first rows.
    void readAllMetadata();
    // The add buttons: a unique "Untitled" row, edited at once; nothing is stored until the
    // edit is committed.
    void addItemAction(MetadataLists::List which);
    // The remove buttons: asks, then removes the selected rows.
    void removeItemAction(MetadataLists::List which);
    // Commits an edited row (also the table's own edit commit).
    void setObjectValue(MetadataLists::List which, int row, const QString& text);

    // The question asked before removing and the refusal alerts; tests answer them.
    static std::function<bool(const QString& message, bool withCancel)>& alertHook();

    QTableView* tableView(MetadataLists::List which) const;
    QStringList rows(MetadataLists::List which) const;
    QPushButton* removeButton(MetadataLists::List which) const;

private:
    void MetaDataControllerNib();
    QStandardItemModel* model(MetadataLists::List which) const;
    void reload(MetadataLists::List which);
    bool alert(const QString& message, bool withCancel);

    QTableView* mStudioTableView = nullptr;
    QTableView* mGenreTableView = nullptr;
    QStandardItemModel* mStudioModel = nullptr;
    QStandardItemModel* mGenreModel = nullptr;
    QPushButton* mStudioAddBtn = nullptr;
    QPushButton* mStudioRemoveBtn = nullptr;
    QPushButton* mGenreAddBtn = nullptr;
    QPushButton* mGenreRemoveBtn = nullptr;
    // A row added but not yet committed, per table (-1 when none).
    int mPendingStudioRow = -1;
    int mPendingGenreRow = -1;
    bool mReloading = false;
};
