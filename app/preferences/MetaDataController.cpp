/*
 * Edits the studio and genre lists in two single-column tables whose rows mirror
 * MetadataLists::shared(). Construction builds both tables and their buttons, then fills them. An
 * add appends an uncommitted row, remembered as pending, and opens its editor. Each edit reaches
 * setObjectValue after the editor closes; it checks the name against the stored list, then appends
 * or renames through MetadataLists. Commits and refusals end in reload, which rebuilds the table
 * from the stored list and drops any pending row.
 */
#include "app/preferences/MetaDataController.h"

#include "controls/TextField.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTFunctions.h"
#include "views/ZTProTableView.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

using List = MetadataLists::List;

// Empty until a test assigns it; while it holds a function, alert() calls it instead of showing
// the alert window.
std::function<bool(const QString&, bool)>& MetaDataController::alertHook() {
    static std::function<bool(const QString&, bool)> hook;
    return hook;
}

// The widgets must exist before readAllMetadata, because reload and selectRow use the models,
// views and remove buttons.
MetaDataController::MetaDataController(QWidget* parent) : QWidget(parent) {
    MetaDataControllerNib();
    readAllMetadata();
}

MetaDataController::~MetaDataController() = default;

void MetaDataController::MetaDataControllerNib() {
    auto* grid = new QGridLayout(this);
    // Builds one table whose model is owned by this page; the model is handed back through the
    // reference, so model(which) finds it later.
    auto makeTable = [this](const char* headerKey, QStandardItemModel*& model) {
        auto* view = new QTableView(this);
        model = new QStandardItemModel(0, 1, this);
        model->setHorizontalHeaderLabels({ZTLocalizedString(headerKey)});
        view->setModel(model);
        view->setHorizontalHeader(new ZTProTableHeaderView(view));
        view->horizontalHeader()->setStretchLastSection(true);
        view->verticalHeader()->hide();
        view->setItemDelegate(new TextFieldCellDelegate(view));
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        QFont f = view->font();
        f.setPointSize(10);
        f.setBold(true);
        view->setFont(f);
        return view;
    };
    mStudioTableView = makeTable("StudioLabel", mStudioModel);
    mGenreTableView = makeTable("GenreLabel", mGenreModel);
    mStudioAddBtn = new QPushButton(QStringLiteral("+"), this);
    mStudioRemoveBtn = new QPushButton(QStringLiteral("−"), this);
    mGenreAddBtn = new QPushButton(QStringLiteral("+"), this);
    mGenreRemoveBtn = new QPushButton(QStringLiteral("−"), this);
    for (auto* b : {mStudioAddBtn, mStudioRemoveBtn, mGenreAddBtn, mGenreRemoveBtn}) b->setFixedSize(26, 22);
    grid->addWidget(mStudioTableView, 0, 0, 1, 3);
    grid->addWidget(mStudioAddBtn, 1, 0);
    grid->addWidget(mStudioRemoveBtn, 1, 1);
    grid->addWidget(mGenreTableView, 0, 3, 1, 3);
    grid->addWidget(mGenreAddBtn, 1, 3);
    grid->addWidget(mGenreRemoveBtn, 1, 4);
    // Columns 2 and 5 take the spare width, so each pair of buttons stays packed at the left edge
    // of its table.
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(5, 1);

    connect(mStudioAddBtn, &QPushButton::clicked, this, [this] { addItemAction(List::Studio); });
    connect(mGenreAddBtn, &QPushButton::clicked, this, [this] { addItemAction(List::Genre); });
    connect(mStudioRemoveBtn, &QPushButton::clicked, this, [this] { removeItemAction(List::Studio); });
    connect(mGenreRemoveBtn, &QPushButton::clicked, this, [this] { removeItemAction(List::Genre); });
    for (List which : {List::Studio, List::Genre}) {
        QStandardItemModel* m = model(which);
        connect(m, &QStandardItemModel::itemChanged, this, [this, which](QStandardItem* item) {
            // Reload and addItemAction change the model themselves; this flag keeps those changes
            // from being committed as user edits.
            if (mReloading) return;
            // Commit after the editor has closed, so an alert never runs inside it.
            const int row = item->row();
            // The row and text are copied rather than the item, because a reload deletes the
            // model's items before the timer could use them.
            const QString text = item->text();
            QTimer::singleShot(0, this, [this, which, row, text] { setObjectValue(which, row, text); });
        });
        QTableView* view = tableView(which);
        QPushButton* remove = removeButton(which);
        // The remove button is usable only while its table has a selection.
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [view, remove] { remove->setEnabled(view->selectionModel()->hasSelection()); });
    }
}

QTableView* MetaDataController::tableView(List which) const {
    return which == List::Studio ? mStudioTableView : mGenreTableView;
}
QStandardItemModel* MetaDataController::model(List which) const {
    return which == List::Studio ? mStudioModel : mGenreModel;
}
QPushButton* MetaDataController::removeButton(List which) const {
    return which == List::Studio ? mStudioRemoveBtn : mGenreRemoveBtn;
}

// Reads the table, not the stored list, so a pending added row counts too; addItemAction relies on
// this to pick a name that no visible row has.
QStringList MetaDataController::rows(List which) const {
    QStringList out;
    QStandardItemModel* m = model(which);
    for (int r = 0; r < m->rowCount(); ++r) out << m->item(r)->text();
    return out;
}

bool MetaDataController::alert(const QString& message, bool withCancel) {
    if (alertHook()) return alertHook()(message, withCancel);
    return ZTAlertWindow::runQuestion(ZTLocalizedString("Alert"), message, withCancel);
}

// Refills the model from the stored list under the mReloading guard and forgets the pending row,
// so an added row that was never committed disappears. The remove button is reset afterwards,
// because the rebuilt rows can leave the selection changed.
void MetaDataController::reload(List which) {
    mReloading = true;
    QStandardItemModel* m = model(which);
    m->removeRows(0, m->rowCount());
    for (const QString& name : MetadataLists::shared().list(which)) m->appendRow(new QStandardItem(name));
    (which == List::Studio ? mPendingStudioRow : mPendingGenreRow) = -1;
    mReloading = false;
    removeButton(which)->setEnabled(tableView(which)->selectionModel()->hasSelection());
}

void MetaDataController::readAllMetadata() {
    for (List which : {List::Studio, List::Genre}) {
        reload(which);
        // An empty list leaves no selection, so its remove button stays disabled.
        if (model(which)->rowCount() > 0) tableView(which)->selectRow(0);
    }
}

void MetaDataController::addItemAction(List which) {
    QStringList current = rows(which);
    // The name is unique among the rows the table shows and is built from the localized
    // "Untitled".
    const QString name = MetadataLists::generateUniqueItemInArray(current, ZTLocalizedString("Untitled"));
    mReloading = true;
    model(which)->appendRow(new QStandardItem(name));
    mReloading = false;
    // Recording the row as pending makes setObjectValue treat an edit of it as an append rather
    // than a rename.
    const int row = model(which)->rowCount() - 1;
    (which == List::Studio ? mPendingStudioRow : mPendingGenreRow) = row;
    QTableView* view = tableView(which);
    // Clearing the selection also disables the remove button until a row is picked again.
    view->clearSelection();
    view->scrollToBottom();
    view->edit(model(which)->index(row, 0));
}

// Chooses between append and rename by comparing row with the pending row, and every path ends in
// reload.
void MetaDataController::setObjectValue(List which, int row, const QString& text) {
    int& pending = which == List::Studio ? mPendingStudioRow : mPendingGenreRow;
    const QStringList stored = MetadataLists::shared().list(which);
    const bool isNew = row == pending;
    // A pending row is compared with the plain localized "Untitled", not with the generated name;
    // when the two differ, accepting the offered name unchanged goes through the full checks
    // below.
    const QString old = isNew ? ZTLocalizedString("Untitled") : stored.value(row);
    // A row that no longer matches the stored list (negative, or past its end for a rename) is
    // dropped by rebuilding the table.
    if (row < 0 || (!isNew && row >= stored.size())) {
        reload(which);
        return;
    }
    const QString t = text.trimmed();
    if (isNew && t == old) {
        // Accepting the offered name as it stands keeps it.
        QString error;
        if (!MetadataLists::shared().append(which, t, &error))
            alert(ZTLocalizedString("FileSaveErr") + QStringLiteral("\n") + error, false);
        reload(which);
        return;
    }
    if (!isNew && t == old) {
        // An entry given its own name again is answered like an empty one.
        alert(ZTLocalizedString("MessageEmptyErr"), false);
        reload(which);
        return;
    }
    // The row being renamed is left out so it is not compared with itself; for example, renaming
    // row 1 of [A, B, C] to C checks C against [A, C].
    QStringList others = stored;
    if (!isNew) others.removeAt(row);
    // A change of case alone is refused like any other duplicate.
    if (!isNew && t.compare(old, Qt::CaseInsensitive) == 0) others << old;
    // Every refusal shows an alert and then reloads, which drops the edit and any pending row.
    switch (MetadataLists::checkName(others, t)) {
    case MetadataLists::NameCheck::Ok: break;
    case MetadataLists::NameCheck::Duplicate:
        alert(ZTLocalizedString("MessageDupErr").arg(t), false);
        reload(which);
        return;
    case MetadataLists::NameCheck::Comma:
        alert(ZTLocalizedString("MessageCommaErr"), false);
        reload(which);
        return;
    case MetadataLists::NameCheck::Empty:
    case MetadataLists::NameCheck::NoValue:
        alert(ZTLocalizedString("MessageEmptyErr"), false);
        reload(which);
        return;
    }
    QString error;
    // A pending row is appended and any other row is renamed at its index; a failed write shows
    // the error, and the reload then shows what is stored.
    const bool ok = isNew ? MetadataLists::shared().append(which, t, &error)
                          : MetadataLists::shared().rename(which, row, t, &error);
    if (!ok) alert(ZTLocalizedString("FileSaveErr") + QStringLiteral("\n") + error, false);
    reload(which);
}

void MetaDataController::removeItemAction(List which) {
    QList<int> selected;
    // The table's row numbers are passed on as list indices; reload keeps the table and the stored
    // list in step.
    for (const QModelIndex& i : tableView(which)->selectionModel()->selectedRows()) selected << i.row();
    // With nothing selected, no question is asked and nothing is written.
    if (selected.isEmpty()) return;
    // Confirmed or not, the lists are written and the menus told: a refused removal
    // writes them as they stand.
    const bool confirmed = alert(ZTLocalizedString("RemoveItemMsg"), true);
    QString error;
    if (!MetadataLists::shared().remove(which, confirmed ? selected : QList<int>(), &error))
        alert(ZTLocalizedString("FileSaveErr") + QStringLiteral("\n") + error, false);
    // A refused removal keeps the rows and their selection as they are.
    if (confirmed) reload(which);
}
