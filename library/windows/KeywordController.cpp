/*
 * Runs one shared tool window that lists and edits the library's keywords, the keys of the
 * keywords() dictionary. The table always shows mKeywordArray, either the whole store sorted or
 * the hits of the last search, so a row number names its keyword. Adding, renaming and deleting
 * change the store directly, then post ChangedKeywordList for the movies or UpdateKeywordList,
 * which this window also observes in order to reload. An edited cell is committed on a zero-delay
 * timer, and mReloading keeps model rebuilds from being taken as edits. Closing fades the window
 * out and detaches it from the shared pointer before it is deleted.
 */
#include "library/windows/KeywordController.h"

#include "library/BrowserDataSource.h"
#include "library/DragTypes.h"
#include "library/MetadataLists.h"
#include "platform/NotificationCenter.h"
#include "controls/SearchField.h"
#include "platform/WindowFrame.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTFunctions.h"
#include "views/ZTHUDTables.h"
#include "views/ZTScrollViews.h"
#include "utilities/ZTSmallExtensions.h"
#include "utilities/ZTWindowEffects.h"
#include "utilities/SettingsKeys.h"
#include "utilities/ZTNotifications.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The window sharedController() hands out; performClose() clears it before the deferred delete,
// releaseSharedController() deletes it at once.
KeywordController* gShared = nullptr;

// The keyword list's model: rows drag out as the keyword window's payload.
class KeywordModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    QStringList mimeTypes() const override { return {DragTypes::ZTDragAndDropKeyword}; }
    // A row can come once per selected index, so duplicates are dropped and rows sorted: selecting
    // row 4 then row 1 drags [row 1, row 4]. Nothing is dragged when no row is given. Every
    // payload built also posts StartedKeywordDragged.
    QMimeData* mimeData(const QModelIndexList& indexes) const override {
        QList<int> rows;
        for (const QModelIndex& i : indexes)
            if (!rows.contains(i.row())) rows << i.row();
        std::sort(rows.begin(), rows.end());
        if (rows.isEmpty()) return nullptr;
        QStringList words;
        for (int r : rows) words << item(r)->text();
        auto* data = new QMimeData;
        DragTypes::setValue(data, DragTypes::ZTDragAndDropKeyword, Value(words));
        NotificationCenter::defaultCenter().postNotification(ZTNotification::StartedKeywordDragged);
        return data;
    }
};

}  // namespace

// One hook for the whole program; when set, refuse() hands its message to it instead of showing
// the notice.
std::function<void(const QString&)>& KeywordController::alertHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

// `library` only matters when the window is first made; later calls return the existing window and
// ignore it.
KeywordController* KeywordController::sharedController(BrowserDataSource* library) {
    if (!gShared) gShared = new KeywordController(library);
    return gShared;
}

KeywordController* KeywordController::existingController() { return gShared; }

void KeywordController::releaseSharedController() {
    delete gShared;
    gShared = nullptr;
}

// Closing never deletes the window here; performClose() schedules the deletion itself.
KeywordController::KeywordController(BrowserDataSource* library) : QWidget(nullptr, Qt::Tool), mLibrary(library) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    KeywordNib();
    bool restored = false;
    const QRect geometry = WindowFrame::restoredGeometry(QString(SettingsKey::ZTKEYWORDFRAME), QSize(240, 340), QSize(180, 200), &restored);
    if (restored) {
        setGeometry(geometry);
    } else {
        // The top right corner of the screen.
        resize(240, 340);
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            const QRect avail = s->availableGeometry();
            // QRect::right() is left + width - 1, so the + 1 puts the window's right edge on the
            // screen's: an available area 0..1919 and width 240 give x 1680.
            move(avail.right() - width() + 1, avail.top());
        }
    }
    // The window also hears its own posts, so addKeywordAction() has the table reloaded before it
    // selects the new name.
    NotificationCenter::defaultCenter().addObserver(this, ZTNotification::UpdateKeywordList,
                                                    [this](const Notification&) { updateKeywordLists(); });
    updateKeywordLists();
    mKeywordDeleteBtn->setEnabled(false);
}

KeywordController::~KeywordController() { NotificationCenter::defaultCenter().removeObserver(this); }

void KeywordController::KeywordNib() {
    setWindowTitle(ZTLocalizedString("KeywordWindowTitle"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    mSearchField = new ZTHUDSearchField(this);
    layout->addWidget(mSearchField);
    mKeywordTableView = new ZTHUDAlterTableView(this);
    mModel = new KeywordModel(0, 1, this);
    mKeywordTableView->setModel(mModel);
    // The dark table scrolls with the dark scroller, not the system's bar.
    ZTProHUDScrollView::install(mKeywordTableView);
    mKeywordTableView->horizontalHeader()->hide();
    mKeywordTableView->horizontalHeader()->setStretchLastSection(true);
    mKeywordTableView->verticalHeader()->hide();
    mKeywordTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    mKeywordTableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mKeywordTableView->setDragEnabled(true);
    mKeywordTableView->setDragDropMode(QAbstractItemView::DragOnly);
    mKeywordTableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    layout->addWidget(mKeywordTableView, 1);
    auto* buttons = new QHBoxLayout;
    mKeywordAddBtn = new QPushButton(QStringLiteral("+"), this);
    mKeywordDeleteBtn = new QPushButton(QStringLiteral("−"), this);
    for (auto* b : {mKeywordAddBtn, mKeywordDeleteBtn}) {
        b->setFixedSize(26, 22);
        buttons->addWidget(b);
    }
    mKeywordAddBtn->setToolTip(ZTLocalizedString("AddKeyword"));
    mKeywordDeleteBtn->setToolTip(ZTLocalizedString("DeleteKeyword"));
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(mKeywordAddBtn, &QPushButton::clicked, this, [this] { addKeywordAction(); });
    connect(mKeywordDeleteBtn, &QPushButton::clicked, this, [this] { deleteKeywordAction(); });
    // A non-empty text only filters on Return (searchAction()); emptying it brings back the whole
    // store at once.
    connect(mSearchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        mSearchField->setSearchMode(!text.isEmpty());
        mSearchField->update();
        if (text.isEmpty()) setKeywordArray(storeKeywords());
    });
    connect(mSearchField, &QLineEdit::returnPressed, this, [this] { searchAction(); });
    connect(mKeywordTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { mKeywordDeleteBtn->setEnabled(mKeywordTableView->selectionModel()->hasSelection()); });
    // Row and text are copied because setKeywordArray() may rebuild the model before the timer
    // fires.
    connect(mModel, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (mReloading) return;
        const int row = item->row();
        const QString text = item->text();
        // Committed after the editor has closed, so a refusal alert never runs inside it.
        QTimer::singleShot(0, this, [this, row, text] { renameKeyword(row, text); });
    });
    // Delete removes the selected keywords; Escape closes the window the same way as its close
    // button.
    mKeywordTableView->setKeyHandler([this](ZTHUDAlterTableView*, int code) {
        if (code == ZTKeyDelete) deleteKeywordAction();
        else if (code == ZTKeyEscape) performClose();
    });
}

// The names are the store's keys, values ignored; no library or a store that is not a dictionary
// gives an empty list.
QStringList KeywordController::storeKeywords() const {
    const Value store = mLibrary ? mLibrary->keywords() : Value();
    QStringList names;
    if (store.isDict())
        for (const QString& k : store.keys()) names << k;
    return ZTArrayExtension::sortedArray(Value(names), QString()).toStringList();
}

// mReloading is held while the rows are replaced, so the itemChanged handler ignores the rebuild.
void KeywordController::setKeywordArray(const QStringList& list) {
    mKeywordArray = list;
    mReloading = true;
    mModel->removeRows(0, mModel->rowCount());
    for (const QString& k : list) mModel->appendRow(new QStandardItem(k));
    mReloading = false;
    mKeywordDeleteBtn->setEnabled(mKeywordTableView->selectionModel()->hasSelection());
}

void KeywordController::updateKeywordLists() { setKeywordArray(storeKeywords()); }

QString KeywordController::generateUniqueNameInArray(const QStringList& names, const QString& base) {
    // The keyword window names new entries by the same rule as the metadata lists.
    return MetadataLists::generateUniqueItemInArray(names, base);
}

void KeywordController::selectKeyword(const QString& name, bool edit) {
    const int row = mKeywordArray.indexOf(name);
    // A name missing from the shown list, for example one a search hides, selects nothing.
    if (row < 0) return;
    const QModelIndex index = mModel->index(row, 0);
    mKeywordTableView->selectRow(row);
    mKeywordTableView->scrollTo(index);
    if (edit) mKeywordTableView->edit(index);
}

void KeywordController::refuse(const QString& message) {
    if (alertHook()) {
        alertHook()(message);
        return;
    }
    ZTAlertWindow::runNotice(ZTLocalizedString("Alert"), message);
}

// The search is cleared so the new name is listed, and the editor opens on it for naming.
void KeywordController::addKeywordAction() {
    if (!mLibrary || !mLibrary->keywords().isDict()) return;
    // Unique in the whole store, whatever the search shows.
    const QString name = generateUniqueNameInArray(storeKeywords(), ZTLocalizedString("Untitled"));
    mLibrary->keywords().set(name, Value(name));
    mSearchField->clear();
    NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateKeywordList);
    selectKeyword(name, true);
}

// True only when the store changed. Every refusal rebuilds the rows from mKeywordArray, which puts
// the old text back in the edited cell.
bool KeywordController::renameKeyword(int row, const QString& newName) {
    if (row < 0 || row >= mKeywordArray.size() || !mLibrary) return false;
    const QString old = mKeywordArray.at(row);
    const QString typed = newName.trimmed();
    Value store = mLibrary->keywords();
    if (typed == old || typed.isEmpty() || !store.isDict() || !store.contains(old)) {
        setKeywordArray(mKeywordArray);
        return false;
    }
    if (!MetadataLists::isStorableName(typed)) {
        refuse(ZTLocalizedString("KeywordCommaErr"));
        setKeywordArray(mKeywordArray);
        return false;
    }
    // The old key goes first, so the unique name is chosen among the other keywords only; typing
    // the name of another keyword stores a variant of it.
    store.set(old, Value());
    QStringList others = storeKeywords();
    const QString stored = generateUniqueNameInArray(others, typed);
    store.set(stored, Value(stored));
    // The movies take the name the store holds, so their keywords stay checkable.
    NotificationCenter::defaultCenter().postNotification(ZTNotification::ChangedKeywordList,
                                                         Value(QStringList{old, stored}));
    // With a search, the stale list is shown and searchAction() then filters the store again, so
    // the renamed keyword stays only if it still matches.
    setKeywordArray(mSearchField->text().isEmpty() ? storeKeywords() : mKeywordArray);
    if (!mSearchField->text().isEmpty()) searchAction();
    selectKeyword(stored, false);
    return true;
}

// The selected rows index mKeywordArray; names the store no longer holds are skipped. The posted
// payload is a dictionary of the removed names, posted even when it is empty.
void KeywordController::deleteKeywordAction() {
    const QModelIndexList rows = mKeywordTableView->selectionModel()->selectedRows();
    if (rows.isEmpty() || !mLibrary) return;
    Value store = mLibrary->keywords();
    Value removed = Value::dict();
    QList<int> indexes;
    for (const QModelIndex& i : rows) indexes << i.row();
    std::sort(indexes.begin(), indexes.end());
    for (int r : indexes) {
        const QString k = mKeywordArray.value(r);
        if (store.isDict() && store.contains(k)) {
            store.set(k, Value());
            removed.set(k, Value(k));
        }
    }
    NotificationCenter::defaultCenter().postNotification(ZTNotification::ChangedKeywordList, removed);
    mKeywordTableView->clearSelection();
    // With a search active, the list reloads through the search, so only matches stay shown.
    if (mSearchField->text().isEmpty()) updateKeywordLists();
    else searchAction();
}

// A case-insensitive substring match over the whole store; an empty text does nothing here.
void KeywordController::searchAction() {
    const QString text = mSearchField->text();
    if (text.isEmpty()) return;
    // Always the whole store, so editing the search text never loses matches.
    QStringList hits;
    for (const QString& k : storeKeywords())
        if (k.contains(text, Qt::CaseInsensitive)) hits << k;
    setKeywordArray(hits);
    mKeywordTableView->clearSelection();
}

void KeywordController::showWindow() {
    // Only a hidden window fades in; a visible one is just brought forward.
    if (!isVisible()) ZTWindowEffects::fadeInWithDuration(this, 0.3);
    raise();
    activateWindow();
}

void KeywordController::toggle() {
    if (isVisible()) performClose();
    else showWindow();
}

// Saves the frame and fades out. The shared window is also detached, so the next
// sharedController() makes a new one, and it is deleted after 600 ms, past the 0.3 s fade. Any
// other window only fades out.
void KeywordController::performClose() {
    WindowFrame::saveFrame(geometry(), SettingsKey::ZTKEYWORDFRAME);
    ZTWindowEffects::fadeOutWithDuration(this, 0.3);
    // Let go once the fade is over; the next request makes a new window.
    if (gShared == this) {
        gShared = nullptr;
        QTimer::singleShot(600, this, &QObject::deleteLater);
    }
}

void KeywordController::closeEvent(QCloseEvent* event) {
    // The close is refused so that performClose() saves the frame and fades the window instead of
    // hiding it at once.
    event->ignore();
    performClose();
}
