// The editor's window, its list pane, the languages, the search pop-over, the alert
// bubble, following the movie and the client's side of the protocol. The timing
// controls and the editing operations are in SubtitleControllerTiming.cpp and
// SubtitleControllerEditing.cpp.
#include "subtitles/editor/SubtitleController.h"

#include "subtitles/editor/SubtitleControllerDelegate.h"
#include "subtitles/editor/SubtitleControllerParts.h"
#include "subtitles/editor/SubtitlePrintController.h"
#include "subtitles/editor/ZTProHUDSubtitleCell.h"

#include "controls/Button.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "controls/PopUpButton.h"
#include "controls/SearchField.h"
#include "platform/UserDefaults.h"
#include "platform/WindowFrame.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/PlaybackDefaults.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"
#include "views/ZTProToolTipWindow.h"
#include "controls/ZTRolloverButton.h"
#include "utilities/ZTNotifications.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>

namespace {
SubtitleController* gShared = nullptr;
// When set, ask and showInformation call this instead of running the ZTAlertWindow dialogs; while
// it is empty, the dialogs run.
SubtitleController::AskFunction gAsk;

// Entry keys: "content" is the text the search matches, and "id" ties together a list entry, a
// search result and the play index.
const QString kContent = QStringLiteral("content");
const QString kId = QStringLiteral("id");
}  // namespace

// ---- Shared instance ------------------------------------------------------------------

SubtitleController* SubtitleController::sharedController() {
    // The one shared editor: sharedController makes it, and both the destructor and
    // windowShouldClose clear it, so the next sharedController call builds a fresh window instead
    // of returning a dying one.
    if (!gShared) gShared = new SubtitleController();
    return gShared;
}

SubtitleController* SubtitleController::existingController() { return gShared; }

void SubtitleController::setAskFunction(AskFunction ask) { gAsk = std::move(ask); }

// Qt::Tool makes the editor a floating utility window. The arrays are set before
// SubtitleControllerNib builds the widgets and models that read them. awakeFromNib runs last
// because it calls showSubtitleListView, which uses the play button and table view built by the
// nib step.
SubtitleController::SubtitleController() : QWidget(nullptr, Qt::Tool) {
    mSubtitleArray = Value::array();
    mSearchArray = Value();
    SubtitleControllerNib();
    auto& center = NotificationCenter::defaultCenter();
    // The movie's notifications arrive as int64 objects. The played frame is only stored; the
    // play-index frame and the time value each scroll the list to the matching entry.
    center.addObserver(this, ZTNotification::UpdateCurrentFrameNumber,
                       [this](const Notification& n) { updateFrameNumberInSubtitle(n.object.toInt64()); });
    center.addObserver(this, ZTNotification::UpdatePlayIndexFrame,
                       [this](const Notification& n) { udpatePlayIndexFrameInSubtitle(n.object.toInt64()); });
    center.addObserver(this, ZTNotification::UpdatePlayIndexTimeValue,
                       [this](const Notification& n) { updatePlayIndexTimeValueInSubtitle(n.object.toInt64()); });
    awakeFromNib();
}

SubtitleController::~SubtitleController() {
    // Only the shared instance clears gShared, so deleting any other instance leaves the shared
    // editor alone. Observers are removed first so that no notification reaches an object being
    // destroyed.
    if (gShared == this) gShared = nullptr;
    auto& center = NotificationCenter::defaultCenter();
    center.removeObserver(this);
    hideSearchWindow();
    closeAlertWindow();
    center.postNotification(ZTNotification::UpdateKeyWindow);
}

void SubtitleController::awakeFromNib() {
    setWindowTitle(ZTLocalizedString("SubtitleControl"));
    // The 360 by 560 size is used only when no saved frame exists; restoredGeometry reports
    // through `restored` whether it found one.
    const QSize size(360, 560);
    setMinimumSize(330, 480);
    bool restored = false;
    const QRect frame = WindowFrame::restoredGeometry(QString::fromLatin1(kFrameKey), size, minimumSize(), &restored);
    setGeometry(frame);
    // Without a place of the user's, showWindow() places it beside the window it edits for.
    m_needsPlace = !restored;
    showSubtitleListView();
}

void SubtitleController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Fills the whole widget with a dark grey on every paint, behind all the panes.
    p.fillRect(rect(), QColor::fromRgbF(0.12f, 0.12f, 0.12f));
}

void SubtitleController::showWindow(QWidget* pane) {
    // The editor floats over the window it edits for, as a palette: a click in that window
    // must not bury the editor, or a language sheet open in it, behind the window.
    QWidget* over = pane ? pane->window() : QApplication::activeWindow();
    // The editor cannot be transient for itself, which happens when no pane is given and the
    // editor is the active window.
    if (over == this) over = nullptr;
    // create() makes the native window so windowHandle() exists before the first show. This runs
    // only while the editor is hidden, so a visible editor keeps its current transient parent.
    if (over && !isVisible()) {
        create();
        if (QWindow* handle = windowHandle(); handle && over->windowHandle()) handle->setTransientParent(over->windowHandle());
    }
    if (m_needsPlace && over) {
        // First shown: beside that window, clear of the pane whose tabs and subtitle buttons
        // the editor would otherwise hide. (A window's position is its frame's, title bar
        // included; before the first showing its height is the style's.)
        m_needsPlace = false;
        // Falls back to the primary screen, and then to a fixed 1280 by 800 area when no screen is
        // known.
        const QScreen* screen = over->screen() ? over->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
        const QRect clear = pane ? QRect(pane->mapToGlobal(QPoint(0, 0)), pane->size()) : over->frameGeometry();
        // The frame size minus the client size: a frame of 360 by 588 over a geometry of 360 by
        // 560 gives 0 by 28. Before the first show the two sizes are equal, so only the style's
        // title-bar height is assumed.
        QSize border = frameGeometry().size() - geometry().size();
        if (border.isNull()) border = QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
        // besideWindow places the outer size, frame included. The result is a frame rectangle, so
        // resize takes the size with the border removed, while move takes the frame's top-left.
        const QRect place = WindowFrame::besideWindow(size() + border, over->frameGeometry(), area, {clear});
        resize(place.size() - border);
        move(place.topLeft());
    }
    // Runs on every call, so showing an editor that is already visible still brings it to the
    // front and gives it the keyboard.
    show();
    raise();
    activateWindow();
}

void SubtitleController::closeWindow() { close(); }

void SubtitleController::closeEvent(QCloseEvent* event) {
    // Accepting lets the widget close; windowShouldClose then saves its state and deletes it.
    event->accept();
    windowShouldClose();
}

void SubtitleController::windowShouldClose() {
    // Only the shared editor tears itself down. Once gShared has been cleared, any further close
    // does nothing here.
    if (gShared != this) return;
    // Emptying the list first runs the selection handler, which switches off Edit and Delete and
    // zeroes the selected time before the client hears subtitleWillClose.
    setSubtitleArray(Value::array());
    resetSearchField();
    closeAlertWindow();
    // The frame is saved under kFrameKey and synced to disk, so the next editor's awakeFromNib can
    // restore it.
    WindowFrame::saveFrame(geometry(), QString::fromLatin1(kFrameKey));
    UserDefaults::standard().synchronize();
    send(&SubtitleControllerDelegate::subtitleWillClose);
    // gShared is cleared before deleteLater, so a sharedController call made before the deletion
    // makes a new editor rather than returning this one.
    gShared = nullptr;
    hide();
    deleteLater();
}

void SubtitleController::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Only activation changes matter here. On becoming active, the play and mark buttons are
    // enabled again and the alert bubble closes; the bubble itself shows without taking the
    // keyboard, so it does not trigger this.
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) {
        for (QAbstractButton* b : {static_cast<QAbstractButton*>(mSubtitlePlayBtn), mSubtitleMarkInBtn, mSubtitleMarkOutBtn}) b->setEnabled(true);
        closeAlertWindow();
    } else if (!mSubtitlePlayBtn->isEnabled()) {
        mSubtitlePlayBtn->setEnabled(true);
    }
}

// ---- Delegate -------------------------------------------------------------------------

void SubtitleController::setDelegate(SubtitleControllerDelegate* delegate) {
    mDelegate = delegate;
    // dynamic_cast gives null for a delegate that is not a QObject. The flag records that a
    // QObject was given, so send can tell a destroyed client (the QPointer is null) apart from a
    // plain delegate.
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

void SubtitleController::send(void (SubtitleControllerDelegate::*callback)(SubtitleController*)) {
    // The QObject client has been destroyed, so the dangling raw pointer is dropped instead of
    // called.
    if (m_delegateIsObject && !m_delegateObject) mDelegate = nullptr;
    if (!mDelegate) return;
    // Every callback reaches the client on the main thread; one asked for elsewhere is
    // handed over, with the delegate looked up again when it runs.
    if (!MainThread::isMainThread()) {
        QPointer<SubtitleController> self(this);
        // The QPointer skips the call if the editor is deleted before the posted task runs.
        // Re-entering send checks the delegate again on the main thread.
        MainThread::post([self, callback] {
            if (self) self->send(callback);
        });
        return;
    }
    (mDelegate->*callback)(this);
}

// ---- Loading ----------------------------------------------------------------------------

void SubtitleController::loadSubtitleData(const Value& store, double fps, int32_t timeScale, const QString& path,
                                          const QString& language, const QString& title) {
    // The handshake flags are reset so that a file request made for the previous language does not
    // carry over into this load.
    ++m_loadGeneration;
    mFps = fps;
    mTimeScale = timeScale;
    mRequestSubtitle = mForceLoadSubtitle = mloadFileSubtitle = false;
    // A store that is not a dictionary is treated as an empty one. The list is replaced before the
    // path and language change, and updateLanguageMenu runs after mSubtitlePath is set, so the
    // languages are read from the new folder.
    setSubtitleArray(SubtitleEditing::listEntries(store.isDict() ? store : Value::dict()));
    mSubtitlePath = path;
    mSubtitleLanguage = language;
    updateLanguageMenu(path, language);
    mSubtitleMovieTitle = title;
    updateButtons();
}

void SubtitleController::updateLanguageMenu(const QString& path, const QString& language) {
    mSubtitleLangPopupBtn->removeAllItems();
    mSubtitleList.clear();
    // With no path or no language, both the menu and the list stay empty, and setSubtitleList then
    // disables the delete-language button.
    if (path.isEmpty() || language.isEmpty()) {
        mSubtitleTableView->clearSelection();
        setSubtitleList(mSubtitleList);
        return;
    }
    // The language names are read from the project folder synchronously.
    mSubtitleList = SubtitleStore::languages(path);
    mSubtitleLangPopupBtn->addItemsWithTitles(mSubtitleList);
    setSubtitleList(mSubtitleList);
    mSubtitleLangPopupBtn->selectItemWithTitle(language);
    mSubtitleTableView->clearSelection();
}

void SubtitleController::setSubtitleArray(const Value& entries) {
    // Non-array input becomes an empty array, so entryAt, the count and the search always work on
    // an array.
    mSubtitleArray = entries.isArray() ? entries : Value::array();
    // A model reset clears the view's selection. The explicit call at the end brings the buttons
    // and the selected time in line with a list that has nothing selected.
    m_entryModel->reset();
    const int count = int(mSubtitleArray.size());
    mSubtitleTotalCount->setText(ZTLocalizedString("TotalCount").arg(count));
    // An empty list clears the index field; otherwise the field is left until a row is selected.
    if (count == 0) mSubtitleIndexField->clear();
    tableViewSelectionDidChange();
}

void SubtitleController::setSubtitleList(const QStringList& languages) {
    mSubtitleList = languages;
    m_languageModel->reset();
    // Deleting a language needs at least two, so the last language cannot be removed;
    // validateCommand's DeleteLanguage follows the same rule.
    mSubtitleListDeleteBtn->setEnabled(mSubtitleList.size() > 1);
}

void SubtitleController::setSearchArray(const Value& entries) {
    mSearchArray = entries;
    // The search model and count field exist only while the pop-over is built. The null checks let
    // results be stored while it is hidden, and showSearchWindow applies them again once it is
    // built.
    if (m_searchModel) m_searchModel->reset();
    if (mSearchCountField)
        mSearchCountField->setText(ZTLocalizedString("SubtitleFoundCount").arg(int(mSearchArray.size())));
}

void SubtitleController::updateButtons() {
    // Add needs entries or at least one language. Edit and Delete are only forced off when the
    // list is empty; otherwise the selection handler decides them.
    const bool any = mSubtitleArray.size() > 0;
    mSubtitleAddBtn->setEnabled(any || !mSubtitleList.isEmpty());
    if (!any) {
        mSubtitleEditBtn->setEnabled(false);
        mSubtitleDeleteBtn->setEnabled(false);
    }
}

Value SubtitleController::entryAt(int row) const {
    // A row outside the list gives an empty Value, so callers reading its fields get default
    // values.
    if (row < 0 || size_t(row) >= mSubtitleArray.size()) return Value();
    return mSubtitleArray.at(size_t(row));
}

// ---- Selection ----------------------------------------------------------------------------

QList<int> SubtitleController::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : mSubtitleTableView->selectionModel()->selectedRows()) rows << i.row();
    // The selection model returns rows in the order they were picked. Sorting them makes last()
    // the highest selected row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int SubtitleController::singleSelectedRow() const {
    const QList<int> rows = selectedRows();
    // Gives -1 for no selection, for several selected rows, or for a stale row past the end of the
    // list.
    return rows.size() == 1 && size_t(rows.first()) < mSubtitleArray.size() ? rows.first() : -1;
}

void SubtitleController::selectRow(int row) {
    // An out-of-range row clears the selection rather than leaving the old one in place.
    if (row < 0 || size_t(row) >= mSubtitleArray.size()) {
        mSubtitleTableView->clearSelection();
        return;
    }
    selectRows({row});
}

void SubtitleController::selectRows(const QList<int>& rows) {
    QItemSelection selection;
    // Invalid rows are skipped, and ClearAndSelect replaces the whole selection. The scroll goes
    // to the last row as passed, not as sorted; scrollToRow ignores it if that row is invalid.
    for (int row : rows)
        if (row >= 0 && size_t(row) < mSubtitleArray.size())
            selection.select(m_entryModel->index(row, 0), m_entryModel->index(row, 0));
    mSubtitleTableView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!rows.isEmpty()) scrollToRow(rows.last());
}

void SubtitleController::scrollToRow(int row) {
    if (row >= 0 && size_t(row) < mSubtitleArray.size()) mSubtitleTableView->scrollTo(m_entryModel->index(row, 0));
}

void SubtitleController::tableViewSelectionDidChange() {
    const QList<int> rows = selectedRows();
    const int row = singleSelectedRow();
    // Anything other than one row: Edit goes off, and Delete stays on only for a multi-selection.
    // For example, rows {2, 5} enable Delete but not Edit; no rows disable both.
    if (row < 0) {
        mSelectedTimeValue = 0;
        mSubtitleEditBtn->setEnabled(false);
        mSubtitleDeleteBtn->setEnabled(rows.size() > 1);
        return;
    }
    const Value entry = entryAt(row);
    mSelectedTimeValue = entry.value(QStringLiteral("startTimeValue")).toInt64();
    // A selected search result is kept only if it has the same id as the list entry; otherwise it
    // is cleared, so the pop-over never highlights a different entry.
    if (mSearchWindow && mSearchTableView) {
        const QModelIndexList found = mSearchTableView->selectionModel()->selectedRows();
        if (!found.isEmpty() &&
            mSearchArray.at(size_t(found.first().row())).value(kId).toString() != entry.value(kId).toString())
            mSearchTableView->clearSelection();
    }
    // The marks are reset before the client is told, so during both callbacks markInValue and
    // markOutValue read 0.
    resetMarkInAndOutValues();
    send(&SubtitleControllerDelegate::subtitleResetMarkInAndOut);
    send(&SubtitleControllerDelegate::subtitleSelectionDidChange);
    // The client may have reloaded the list in answer: look the row up again.
    const int now = singleSelectedRow();
    if (now < 0) return;
    updateIndexField(now);
    mSubtitleEditBtn->setEnabled(true);
    mSubtitleDeleteBtn->setEnabled(true);
    // With 3 rows, row 0 enables Next only (1 < 3). Row 2 disables Next, because 3 < 3 is false.
    mSubtitlePrevIdxBtn->setEnabled(now > 0);
    mSubtitleNextIdxBtn->setEnabled(size_t(now) + 1 < mSubtitleArray.size());
    fillEditPane(entryAt(now));
}

void SubtitleController::updateIndexField(int row) {
    // Shown one-based: row 0 of 12 reads "1 / 12".
    mSubtitleIndexField->setText(QStringLiteral("%1 / %2").arg(QString::number(row + 1), QString::number(mSubtitleArray.size())));
}

// ---- Panes ------------------------------------------------------------------------------

int SubtitleController::currentPane() const { return mSubtitleContentView->currentIndex(); }

void SubtitleController::changeContentView(int pane) { mSubtitleContentView->setCurrentIndex(pane); }

void SubtitleController::showSubtitleListView() {
    // Returning to the list clears the span, the play head, the modes and the marks, and resets
    // the play button and the title, so the next edit starts from nothing.
    mSubtitleStartTimeValue = mSubtitleEndTimeValue = mSubtitleCurrentTimeValue = 0;
    mSubtitleStartFrame = mSubtitleEndFrame = 0;
    mCurrentPlayedFrame = 0;
    mPlayMode = mEditMode = mRepeatMode = false;
    resetMarkInAndOutValues();
    mSubtitlePlayBtn->setState(0);
    mSubtitlePlayBtn->setImage(NamedImage::image(QStringLiteral("blk_25_play")));
    setWindowTitle(ZTLocalizedString("SubtitleControl"));
    changeContentView(0);
    // A pending "save adds a new entry" no longer applies once the list is shown.
    m_saveAddsNewEntry = false;
    const QList<int> rows = selectedRows();
    // A multi-selection collapses to its highest row, which is then scrolled into view.
    if (!rows.isEmpty()) selectRow(rows.last());
    send(&SubtitleControllerDelegate::subtitleDidChangedEditMode);
}

// ---- Languages ----------------------------------------------------------------------------

void SubtitleController::changeLanguageAction() {
    // Without a client, nothing changes, not even the stored language.
    if (!mDelegate) return;
    mSubtitleLanguage = mSubtitleLangPopupBtn->titleOfSelectedItem();
    send(&SubtitleControllerDelegate::subtitleDidChangedLanguage);
}

void SubtitleController::addLanguageAction() {
    QString current = mSubtitleLangPopupBtn->titleOfSelectedItem();
    // When the pop-up is empty because no language exists yet, the sheet preselects the program's
    // default subtitle language.
    if (current.isEmpty()) current = PlaybackDefaults::subtitleLanguage();
    mSubtitleDefaultLangPopupBtn->selectItemWithTitle(current);
    mSubtitleLangWindow->adjustSize();
    // Centers the sheet on the editor: the editor's center minus half the sheet's size.
    mSubtitleLangWindow->move(geometry().center() - QPoint(mSubtitleLangWindow->width() / 2, mSubtitleLangWindow->height() / 2));
    // open() shows the dialog and returns at once; the sheet's buttons then come back through
    // saveLanguageAction.
    static_cast<QDialog*>(mSubtitleLangWindow)->open();
}

void SubtitleController::deleteLanguageAction() {
    // Applying the current list again resets the sheet's model. The selection is cleared, so
    // nothing is deleted until the user picks a row.
    setSubtitleList(mSubtitleList);
    mSubtitleListTableView->clearSelection();
    mSubtitleListWindow->adjustSize();
    mSubtitleListWindow->move(geometry().center() - QPoint(mSubtitleListWindow->width() / 2, mSubtitleListWindow->height() / 2));
    static_cast<QDialog*>(mSubtitleListWindow)->open();
}

void SubtitleController::saveLanguageAction(int tag) {
    // The visible sheet decides between adding and deleting. Tag 0, or neither sheet open, only
    // closes both.
    const bool adding = mSubtitleLangWindow->isVisible();
    const bool deleting = mSubtitleListWindow->isVisible();
    if (tag == 1 && adding) {
        const QString name = mSubtitleDefaultLangPopupBtn->titleOfSelectedItem();
        // An empty name, or one already listed, adds nothing; the sheets still close.
        if (!name.isEmpty() && !mSubtitleList.contains(name)) {
            // The language is set before the write completes, so subtitleDidAddedLanguage sees the
            // new name.
            mSubtitleLanguage = name;
            QPointer<SubtitleController> self(this);
            // An existing file of that name is left as it is.
            SubtitleStore::submit(
                mSubtitlePath, name,
                [](const SubtitleStore::ReadResult& r) {
                    // An empty dictionary is written only when the file is missing; any other read
                    // status changes nothing. After a successful write, the list is read again
                    // from the folder unless it already holds the name.
                    return r.status == SubtitleStore::Status::Missing ? SubtitleStore::Change::write(Value::dict())
                                                                       : SubtitleStore::Change::nothing();
                },
                [self, name](bool ok) {
                    if (!self || !ok) return;
                    if (!self->mSubtitleList.contains(name)) self->mSubtitleList = SubtitleStore::languages(self->mSubtitlePath);
                    self->send(&SubtitleControllerDelegate::subtitleDidAddedLanguage);
                });
            // Add is enabled at once, without waiting for the write.
            mSubtitleAddBtn->setEnabled(true);
        }
    } else if (tag == 1 && deleting) {
        const QModelIndexList rows = mSubtitleListTableView->selectionModel()->selectedRows();
        // Only the first selected row is used, and a row index past the end of the list is
        // ignored.
        if (!rows.isEmpty() && rows.first().row() < mSubtitleList.size()) {
            const QString name = mSubtitleList.at(rows.first().row());
            QPointer<SubtitleController> self(this);
            SubtitleStore::submit(
                mSubtitlePath, name,
                [](const SubtitleStore::ReadResult& r) {
                    // A missing file needs no change; any other status removes it.
                    return r.status == SubtitleStore::Status::Missing ? SubtitleStore::Change::nothing()
                                                                       : SubtitleStore::Change::remove();
                },
                [self, name](bool ok) {
                    // Unlike adding, this also needs a delegate. The language falls back to the
                    // first one left, or to an empty string when none remain; deleting "en" from
                    // {en, fr} selects "fr".
                    if (!self || !ok || !self->mDelegate) return;
                    self->mSubtitleList.removeAll(name);
                    self->setSubtitleList(self->mSubtitleList);
                    self->mSubtitleLanguage = self->mSubtitleList.value(0);
                    self->send(&SubtitleControllerDelegate::subtitleDidChangedLanguage);
                });
        }
    }
    // Both sheets close at once, whatever was chosen; any write completes later.
    static_cast<QDialog*>(mSubtitleLangWindow)->close();
    static_cast<QDialog*>(mSubtitleListWindow)->close();
}

// ---- Search ------------------------------------------------------------------------------

void SubtitleController::searchTextDidChange() {
    // Empty text hides the pop-over and clears the results. Otherwise the pop-over is built first,
    // so searchAction's results fill its model and count.
    if (mSubtitleSearchField->text().isEmpty()) {
        hideSearchWindow();
        mSubtitleSearchField->setSearchMode(false);
        setSearchArray(Value());
        return;
    }
    mSubtitleSearchField->setSearchMode(true);
    showSearchWindow();
    searchAction();
}

void SubtitleController::searchAction() {
    const QString text = mSubtitleSearchField->text();
    if (text.isEmpty()) {
        setSearchArray(Value());
    } else {
        Value found = Value::array();
        // A case-insensitive substring match on "content": "hello" matches "Say HELLO". Results
        // are entries in list order, and an empty array means no match.
        for (size_t i = 0; i < mSubtitleArray.size(); ++i)
            if (mSubtitleArray.at(i).value(kContent).toString().contains(text, Qt::CaseInsensitive))
                found.append(mSubtitleArray.at(i));
        setSearchArray(found);
    }
    // The results have changed, so any old row selection is cleared.
    if (mSearchTableView) mSearchTableView->clearSelection();
}

void SubtitleController::showSearchWindow() {
    // When the pop-over already exists, the results are updated only by the callers.
    if (mSearchWindow) return;
    buildSearchView();
    const QRect field = mSubtitleSearchField->geometry();
    // The arrow points just inside the field's right edge, halfway down, in the editor's
    // coordinates.
    const QPoint inWindow = mSubtitleSearchField->parentWidget()->mapTo(this, QPoint(field.right() - 1, field.center().y()));
    mSearchWindow = ZTProToolTipWindow::create(mSearchView, inWindow, this, 2, 0.0);
    // If the pop-over cannot be made, the search view stays built but nothing is shown.
    if (!mSearchWindow) return;
    mSearchWindow->setViewMargin(1);
    mSearchWindow->setBorderWidth(2);
    mSearchWindow->setArrowBaseWidth(10);
    mSearchWindow->setArrowHeight(9);
    mSearchWindow->setCornerRadius(5);
    mSearchWindow->setBorderColor(QColor::fromRgbF(0.31f, 0.31f, 0.31f, 1.0f));
    mSearchWindow->setBackgroundColor(QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.95f));
    // The pop-over must not take the keyboard: typing goes on in the search field.
    mSearchWindow->setAttribute(Qt::WA_ShowWithoutActivating);
    mSearchWindow->fadeIn();
    // Fills the new model and count with the results already held.
    setSearchArray(mSearchArray);
}

void SubtitleController::hideSearchWindow() {
    if (mSearchWindow) {
        // The pop-over owns the view: both go together.
        mSearchWindow->close();
        mSearchWindow->deleteLater();
    }
    // The pointers are cleared even when no pop-over exists, because they refer to widgets the
    // pop-over's deletion destroys; later null checks depend on this.
    mSearchWindow = nullptr;
    mSearchView = nullptr;
    mSearchTableView = nullptr;
    mSearchCountField = nullptr;
}

void SubtitleController::resetSearchField() {
    mSubtitleSearchField->setText(QString());
    setSearchArray(Value());
    mSubtitleSearchField->setSearchMode(false);
    hideSearchWindow();
}

void SubtitleController::searchSelectionDidChange() {
    if (!mSearchTableView) return;
    const QModelIndexList rows = mSearchTableView->selectionModel()->selectedRows();
    // No selection, or a stale one, is ignored. The list entry with the same id is selected (the
    // first match only), and the focus goes back to the field so typing continues.
    if (rows.isEmpty() || size_t(rows.first().row()) >= mSearchArray.size()) return;
    const QString id = mSearchArray.at(size_t(rows.first().row())).value(kId).toString();
    for (size_t i = 0; i < mSubtitleArray.size(); ++i)
        if (mSubtitleArray.at(i).value(kId).toString() == id) {
            selectRow(int(i));
            break;
        }
    mSubtitleSearchField->setFocus();
}

// ---- Alert bubble ----------------------------------------------------------------------------

void SubtitleController::showAlertWindow() {
    // If the bubble is already shown, only its text is reset.
    if (mAlertWindow) {
        mAlertTextField->setText(ZTLocalizedString("SubtitleAssgingErr"));
        return;
    }
    buildAlertView();
    mAlertTextField->setText(ZTLocalizedString("SubtitleAssgingErr"));
    const QRect s = mSubtitleScrubberView->geometry();
    // The bubble points at 15 pixels below the scrubber's center.
    const QPoint at = mSubtitleScrubberView->parentWidget()->mapTo(this, QPoint(s.center().x(), s.center().y() + 15));
    mAlertWindow = ZTProToolTipWindow::create(mAlertContentView, at, this, 1, 0.0);
    if (!mAlertWindow) return;
    mAlertWindow->setViewMargin(3);
    mAlertWindow->setBorderWidth(1.5);
    mAlertWindow->setArrowBaseWidth(15);
    mAlertWindow->setArrowHeight(10);
    mAlertWindow->setCornerRadius(9);
    mAlertWindow->setBorderColor(QColor::fromRgbF(0.59f, 0.59f, 0.59f));
    mAlertWindow->setBackgroundColor(QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.95f));
    // Shown without taking the keyboard: the editor closes the bubble when it becomes
    // the active window again, which must not happen as the bubble appears.
    mAlertWindow->setAttribute(Qt::WA_ShowWithoutActivating);
    mAlertWindow->fadeIn();
}

void SubtitleController::closeAlertWindow() {
    if (mAlertWindow) {
        mAlertWindow->close();
        mAlertWindow->deleteLater();
    }
    // Cleared in every case, as for the search pop-over, because these widgets belong to the
    // bubble.
    mAlertWindow = nullptr;
    mAlertContentView = nullptr;
    mAlertTextField = nullptr;
}

// ---- Following the movie ------------------------------------------------------------------------

void SubtitleController::updateFrameNumberInSubtitle(int64_t frame) { mCurrentPlayedFrame = frame; }

void SubtitleController::udpatePlayIndexFrameInSubtitle(int64_t frame) {
    // The frame last scrolled to is skipped. An entry matches when its id, read as an integer,
    // equals the frame. mFoundIndex changes only on a match, so an unmatched frame is searched
    // again on each notification.
    if (frame == mFoundIndex) return;
    for (size_t i = 0; i < mSubtitleArray.size(); ++i)
        if (mSubtitleArray.at(i).value(kId).toString().toLongLong() == frame) {
            scrollToRow(int(i));
            mFoundIndex = frame;
            return;
        }
}

void SubtitleController::updatePlayIndexTimeValueInSubtitle(int64_t timeValue) {
    // Only an exact start time matches; the first such entry is scrolled to, and a time between
    // entries scrolls nowhere.
    for (size_t i = 0; i < mSubtitleArray.size(); ++i)
        if (mSubtitleArray.at(i).value(QStringLiteral("startTimeValue")).toInt64() == timeValue) {
            scrollToRow(int(i));
            return;
        }
}

// ---- Menu and requests ------------------------------------------------------------------------------

bool SubtitleController::validateCommand(Command command) const {
    // Counts every selected row, so Split asks for exactly one while Merge needs two or more;
    // Print and encoding need at least one entry.
    const int selected = int(selectedRows().size());
    switch (command) {
    case Command::AddEntry: return !mSubtitleList.isEmpty();
    case Command::Edit:
    case Command::Split:
    case Command::AddChapter: return selected == 1;
    case Command::Delete: return selected >= 1;
    case Command::Merge: return selected >= 2;
    case Command::DeleteLanguage: return mSubtitleList.size() >= 2;
    case Command::Print:
    case Command::ChangeEncoding: return mSubtitleArray.size() > 0;
    }
    return true;
}

void SubtitleController::printSubtitleAction() {
    // Nothing happens with no entries. The print window is shown first and then given a snapshot
    // of the list together with the title, language, fps and time scale.
    if (mSubtitleArray.size() == 0) return;
    SubtitlePrintController* print = SubtitlePrintController::sharedController();
    print->showWindow();
    print->setSubtitleArray(mSubtitleArray, mSubtitleMovieTitle, mSubtitleLanguage, mFps, mTimeScale);
}

void SubtitleController::changeEncodingAction() { send(&SubtitleControllerDelegate::requestSubtitleEncoding); }
void SubtitleController::requestChapterAction() { send(&SubtitleControllerDelegate::requestAddChapter); }

// ---- Loading the file beside the movie ------------------------------------------------------------------

void SubtitleController::askSubtitleLoadAction() { loadSubtitleFileAction(); }

void SubtitleController::loadSubtitleFileAction() {
    // Handshake step 1: with a client and a language, the request flag is set and the client is
    // asked to look for the file. With no language, a notice and the add-language sheet follow
    // instead; a language without a client does nothing.
    if (mDelegate && !mSubtitleList.isEmpty()) {
        mRequestSubtitle = true;
        send(&SubtitleControllerDelegate::requestDetectSubtitleFromFile);
        return;
    }
    if (mSubtitleList.isEmpty()) {
        showInformation(QStringLiteral("SubtitleAddLangErrMsg"));
        addLanguageAction();
    }
}

void SubtitleController::setResponseFromSubtitle(bool found, int returnCode) {
    // Not found clears the request and sends nothing. A returnCode other than 1 forces the load
    // without asking. An empty list forces the load with the file flag off. Otherwise the user is
    // asked: No clears all flags and sends nothing, and Yes sets force and file. The client reads
    // these flags during requestLoadSubtitleFromFile.
    mRequestSubtitle = found;
    if (!found) return;
    if (returnCode != 1) {
        mRequestSubtitle = false;
        if (mDelegate) mForceLoadSubtitle = true;
    } else if (mSubtitleArray.size() == 0) {
        if (mDelegate) {
            mForceLoadSubtitle = true;
            mloadFileSubtitle = false;
        }
    } else {
        if (!ask(ZTLocalizedString("SubtitlesLoadCaution").arg(mSubtitleLanguage))) {
            mRequestSubtitle = mForceLoadSubtitle = mloadFileSubtitle = false;
            return;
        }
        if (mDelegate) mForceLoadSubtitle = mloadFileSubtitle = true;
    }
    send(&SubtitleControllerDelegate::requestLoadSubtitleFromFile);
}

// ---- Alerts ------------------------------------------------------------------------------------------

bool SubtitleController::ask(const QString& message) {
    const QString title = ZTLocalizedString("Alert");
    bool ok = false;
    // Runs the replacement when one is set. The editor takes the keyboard back afterwards, because
    // the dialog had it.
    if (gAsk) {
        ok = gAsk(title, message, true);
    } else {
        ok = ZTAlertWindow::runQuestion(title, message);
    }
    activateWindow();
    return ok;
}

void SubtitleController::showInformation(const QString& key) {
    const QString title = ZTLocalizedString("Alert");
    if (gAsk)
        gAsk(title, ZTLocalizedString(key), false);
    else
        ZTAlertWindow::runNotice(title, ZTLocalizedString(key));
    activateWindow();
}

// ---- The store ------------------------------------------------------------------------------------------

void SubtitleController::runStoreChange(std::function<SubtitleEditing::Outcome(const SubtitleStore::ReadResult&)> op,
                                        std::function<void(const SubtitleEditing::Outcome&, bool written)> then) {
    // The outcome is shared between op, which runs in the writer and fills it, and the completion
    // on the main thread. Written is true only for a successful Write: an op that returns nothing
    // reports false even when the writer succeeded.
    auto outcome = std::make_shared<SubtitleEditing::Outcome>();
    QPointer<SubtitleController> self(this);
    SubtitleStore::submit(
        mSubtitlePath, mSubtitleLanguage,
        [op = std::move(op), outcome](const SubtitleStore::ReadResult& current) {
            *outcome = op(current);
            return outcome->change;
        },
        [self, outcome, then = std::move(then)](bool ok) {
            // Once the editor is gone, `then` is not run.
            if (!self) return;
            then(*outcome, ok && outcome->change.action == SubtitleStore::Change::Action::Write);
        });
}

void SubtitleController::reloadFromStore(std::function<void()> then) {
    // The list shows what the store holds now, so nothing later works from entries the
    // write has changed; the selection stays on the same entries.
    QStringList selectedIds;
    // The ids are noted first so the rows can be found again: an entry with id "7" that moves from
    // row 3 to row 4 stays selected. The store is read synchronously, and a failed read shows an
    // empty list.
    for (int row : selectedRows()) selectedIds << entryAt(row).value(kId).toString();
    const SubtitleStore::ReadResult current = SubtitleStore::read(mSubtitlePath, mSubtitleLanguage);
    // Blocking the selection model's signals keeps the intermediate clear and reselect from
    // reaching its listeners. setSubtitleArray still calls tableViewSelectionDidChange directly,
    // and updateButtons and `then` run only after unblocking.
    QSignalBlocker block(mSubtitleTableView->selectionModel());
    setSubtitleArray(SubtitleEditing::listEntries(current.ok() ? current.store : Value::dict()));
    QList<int> rows;
    for (size_t i = 0; i < mSubtitleArray.size(); ++i)
        if (selectedIds.contains(mSubtitleArray.at(i).value(kId).toString())) rows << int(i);
    selectRows(rows);
    block.unblock();
    updateButtons();
    if (then) then();
}
