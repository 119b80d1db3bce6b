/*
 * The Media Browser page of the preferences window: a two-column table of the folders to scan, the
 * name editable and the location read-only, kept in mMediaArray, which SearchFolders reads and
 * writes. Adding, removing and renaming each change mMediaArray first, write it at once with
 * savePreferences() and then rebuild every row from it with reloadTable(), so the model only
 * mirrors the array and row n always stands for mMediaArray[n]. A rename reaches the array through
 * the model's itemChanged signal, deferred to setObjectValue(). Both the alert and the folder
 * chooser can be replaced through static hooks.
 */
#include "app/preferences/MediaBrowserPrefsController.h"
#include "platform/DialogStart.h"
#include "platform/FilePanel.h"

#include "platform/StandardPaths.h"
#include "platform/graphics/Text.h"
#include "controls/TextField.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTFunctions.h"
#include "views/ZTProTableView.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <algorithm>

// One hook for every instance, kept in a function-local static; while it is empty, alert() shows
// the alert window itself.
std::function<bool(const QString&, bool)>& MediaBrowserPrefsController::alertHook() {
    static std::function<bool(const QString&, bool)> hook;
    return hook;
}

// When set, addItemAction() takes its answer in place of the file panel; an empty answer counts as
// a cancel.
std::function<QString(const QString&)>& MediaBrowserPrefsController::chooseFolderHook() {
    static std::function<QString(const QString&)> hook;
    return hook;
}

MediaBrowserPrefsController::MediaBrowserPrefsController(QWidget* parent) : QWidget(parent) {
    MediaBrowserPrefsNib();
    readPreferences();
    mRemoveBtn->setEnabled(false);
}

MediaBrowserPrefsController::~MediaBrowserPrefsController() = default;

void MediaBrowserPrefsController::MediaBrowserPrefsNib() {
    setObjectName(QStringLiteral("MediaBrowserPrefs"));
    // The width of the other pages, so the window keeps its width from tab to tab.
    setMinimumSize(560, 380);
    auto* grid = new QGridLayout(this);
    mTitle = new QLabel(ZTLocalizedString("ScanDir"), this);
    mTitle->setTextFormat(Qt::PlainText);
    mTitle->setFont(Fonts::boldSystem(10));
    mTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    mTitle->setMinimumWidth(0);
    // An ignored horizontal size policy lets a long localized title be cut short instead of
    // widening the page.
    mTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    mTableView = new QTableView(this);
    mTableView->setObjectName(QStringLiteral("mediaFolderTable"));
    // Column 0 holds the folder's name, column 1 its path.
    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({ZTLocalizedString("Name"), ZTLocalizedString("Location")});
    mTableView->setModel(m_model);
    mTableView->setHorizontalHeader(new ZTProTableHeaderView(mTableView));
    mTableView->horizontalHeader()->setStretchLastSection(true);
    mTableView->horizontalHeader()->resizeSection(0, 150);
    mTableView->verticalHeader()->hide();
    mTableView->setItemDelegate(new TextFieldCellDelegate(mTableView));
    mTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mTableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    mTableView->setTextElideMode(Qt::ElideMiddle);
    mTableView->setFont(Fonts::boldSystem(10));

    m_addBtn = new QPushButton(QStringLiteral("+"), this);
    mRemoveBtn = new QPushButton(QStringLiteral("−"), this);
    for (QPushButton* b : {m_addBtn, mRemoveBtn}) b->setFixedSize(26, 22);
    grid->addWidget(mTitle, 0, 0, 1, 3);
    grid->addWidget(mTableView, 1, 0, 1, 3);
    grid->addWidget(m_addBtn, 2, 0);
    grid->addWidget(mRemoveBtn, 2, 1);
    grid->setColumnStretch(2, 1);

    connect(m_addBtn, &QPushButton::clicked, this, &MediaBrowserPrefsController::addItemAction);
    connect(mRemoveBtn, &QPushButton::clicked, this, &MediaBrowserPrefsController::removeItemAction);
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        // Only name edits count, and the changes that reloadTable() itself makes are ignored, so a
        // rebuild is never read as a rename.
        if (m_reloading || item->column() != 0) return;
        // Commit once the editor has closed, so an alert never runs inside it.
        const int row = item->row();
        const QString text = item->text();
        // The row and the text are captured by value, because the item can be gone by the time the
        // call runs; setObjectValue() checks the row against mMediaArray again.
        QTimer::singleShot(0, this, [this, row, text] { setObjectValue(row, text); });
    });
    connect(mTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { mRemoveBtn->setEnabled(mTableView->selectionModel()->hasSelection()); });
}

void MediaBrowserPrefsController::readPreferences() { setMediaArray(SearchFolders::read()); }

void MediaBrowserPrefsController::savePreferences() { SearchFolders::write(mMediaArray); }

void MediaBrowserPrefsController::setMediaArray(QVector<SearchFolders::Folder> folders) {
    mMediaArray = std::move(folders);
    reloadTable();
}

void MediaBrowserPrefsController::reloadTable() {
    // Guards the itemChanged handler while the rows are replaced.
    m_reloading = true;
    m_model->removeRows(0, m_model->rowCount());
    for (const SearchFolders::Folder& f : mMediaArray) {
        auto* name = new QStandardItem(f.name);
        auto* location = new QStandardItem(f.path);
        location->setEditable(false);
        location->setToolTip(f.path);
        m_model->appendRow({name, location});
    }
    m_reloading = false;
    // The rebuild can drop the selected rows, so Remove follows whatever selection is left.
    mRemoveBtn->setEnabled(mTableView->selectionModel()->hasSelection());
}

bool MediaBrowserPrefsController::alert(const QString& message, bool withCancel) {
    if (alertHook()) return alertHook()(message, withCancel);
    return ZTAlertWindow::runQuestion(ZTLocalizedString("Alert"), message, withCancel);
}

void MediaBrowserPrefsController::addItemAction() {
    // With no folders yet the panel opens at home; otherwise DialogStart::folder() picks the start
    // from the last folder's expanded path.
    const QString start = mMediaArray.isEmpty() ? QDir::homePath()
                                                : DialogStart::folder(StandardPaths::expandTilde(mMediaArray.last().path));
    QString chosen;
    if (chooseFolderHook()) {
        chosen = chooseFolderHook()(start);
    } else {
        FilePanel panel(window(), ZTLocalizedString("ChooseMediaDir"), start);
        panel->setFileMode(QFileDialog::Directory);
        panel->setOption(QFileDialog::ShowDirsOnly, true);
        panel->setLabelText(QFileDialog::Accept, ZTLocalizedString("Choose"));
        if (panel.exec() == QDialog::Accepted && !panel->selectedFiles().isEmpty()) chosen = panel->selectedFiles().first();
    }
    // A cancelled choice leaves the list and the defaults as they were.
    if (chosen.isEmpty()) return;
    const SearchFolders::Folder entry = SearchFolders::folderForPath(chosen);
    // Duplicates are found by path, not by name; the alert shows the name that the new entry would
    // have had.
    if (SearchFolders::indexOfFolder(mMediaArray, chosen) >= 0) {
        alert(ZTLocalizedString("DirDupErr").arg(entry.name), false);
        return;
    }
    mMediaArray.push_back(entry);
    savePreferences();
    reloadTable();
    // The new entry is the last row: the table scrolls to it and opens its name for editing at
    // once, with the row made current without being selected.
    const int row = int(mMediaArray.size()) - 1;
    mTableView->scrollToBottom();
    mTableView->clearSelection();
    const QModelIndex name = m_model->index(row, 0);
    mTableView->selectionModel()->setCurrentIndex(name, QItemSelectionModel::NoUpdate);
    mTableView->edit(name);
}

void MediaBrowserPrefsController::removeItemAction() {
    QList<int> rows;
    for (const QModelIndex& i : mTableView->selectionModel()->selectedRows()) rows << i.row();
    if (rows.isEmpty()) return;
    // Nothing is removed unless the user takes the first button of the confirmation.
    if (!alert(ZTLocalizedString("RemoveItemMsg"), true)) return;
    // From the last row up, so each index still names the row that was selected.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // Rows past the end of mMediaArray are skipped, so a stale selection cannot remove the wrong
    // entry.
    for (int row : rows)
        if (row >= 0 && row < mMediaArray.size()) mMediaArray.removeAt(row);
    savePreferences();
    reloadTable();
}

void MediaBrowserPrefsController::setObjectValue(int row, const QString& name) {
    if (row < 0 || row >= mMediaArray.size()) return;
    // An unchanged name writes nothing. A refused one, such as an empty name, alerts and restores
    // the stored name. Only a real rename is saved.
    switch (SearchFolders::checkRename(mMediaArray[row].name, name)) {
    case SearchFolders::NameEdit::Unchanged: return;
    case SearchFolders::NameEdit::Refused:
        alert(ZTLocalizedString("MessageEmptyErr"), false);
        reloadTable();  // the old name comes back
        return;
    case SearchFolders::NameEdit::Rename:
        mMediaArray[row].name = name;
        savePreferences();
        reloadTable();
        return;
    }
}
