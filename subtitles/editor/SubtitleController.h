#pragma once
// The subtitle editor: one floating window, shared by the whole program, in which the
// subtitles of one language of one movie project are listed, searched, selected,
// opened for editing, timed against the movie, added, deleted, merged, split and
// printed.
//
// The editor owns no movie. Its client (the project pane) loads a language into it
// (loadSubtitleData), sets itself as the delegate and answers the callbacks of
// SubtitleControllerDelegate: it moves and plays the movie, and reloads the editor
// when the store was written. The editor keeps its own play head
// (currentTimeValue()) and computes frames from time values itself, with the frame
// arithmetic of the movie (fps and time scale), so marks never carry a frame that
// the movie reported for an earlier position.
//
// Every change of a store goes through the subtitle store's serial writer (read,
// change, write whole); the editor's list is refreshed from the written store, on the
// main thread, and the delegate is told then.
//
// Panes: the list (with the language pop-up, search field and count), the edit pane
// (entry text, timing controls, Previous/Next) and the split pane, shown one at a
// time in the content area.
#include "subtitles/editor/SubtitleEditing.h"
#include "platform/Value.h"
#include "player/ZTProScrubberView.h"
#include "views/ZTProToolTipWindow.h"
#include "utilities/SettingsKeys.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>

class QAbstractButton;
class QLabel;
class QSlider;
class QStackedWidget;
class QTableView;
class QPlainTextEdit;
class Button;
class PopUpButton;
class SubtitleControllerDelegate;
class SubtitleListModel;
class ZTHUDSearchField;
class ZTMButton;
class ZTProScrubberView;

class SubtitleController : public QWidget, private ZTProScrubberViewDelegate {
    Q_OBJECT
public:
    // The shared editor, made on first use. Closing the window ends it; the next call
    // makes a fresh one.
    static SubtitleController* sharedController();
    // The shared editor when one exists, else nullptr (does not make one).
    static SubtitleController* existingController();

    ~SubtitleController() override;

    // ---- Client side ----------------------------------------------------------------
    // Not owned. The client clears it (or the editor notices when a QObject client
    // goes away) before it goes.
    void setDelegate(SubtitleControllerDelegate* delegate);
    SubtitleControllerDelegate* delegate() const { return mDelegate; }

    // Fills the editor with a language's store (the root dictionary as read), the
    // movie's frame rate and time scale, the project folder, the language and the
    // movie title.
    void loadSubtitleData(const Value& store, double fps, int32_t timeScale, const QString& path,
                          const QString& language, const QString& title);
    // Rebuilds the language list from the project folder and selects `language`.
    void updateLanguageMenu(const QString& path, const QString& language);

    // Shows the editor over the window of `pane` (the view it edits for; the active window
    // when null), the first time beside that window and clear of the pane.
    void showWindow(QWidget* pane = nullptr);
    void closeWindow();

    // A new entry's span, in answer to subtitleWillAdd.
    void setStartTime(int64_t startTimeValue, int64_t endTimeValue);
    // The movie's position while it plays the span.
    void updatePlayHeadIndex(int64_t timeValue);
    // Press or release the editor's play button.
    void playMovieAction();
    void stopMovieAction();
    // Loading the subtitle file beside the movie: starts the handshake.
    void askSubtitleLoadAction();
    void loadSubtitleFileAction();
    // Handshake step 2: whether the file was found, and the returnCode (1 = the user
    // asked for it).
    void setResponseFromSubtitle(bool found, int returnCode);

    // ---- Read-outs ------------------------------------------------------------------
    bool playMode() const { return mPlayMode; }
    bool editMode() const { return mEditMode; }
    bool repeatMode() const { return mRepeatMode; }
    int64_t selectedTimeValue() const { return mSelectedTimeValue; }
    int64_t currentTimeValue() const { return mSubtitleCurrentTimeValue; }
    int64_t subtitleStartTimeValue() const { return mSubtitleStartTimeValue; }
    int64_t subtitleEndTimeValue() const { return mSubtitleEndTimeValue; }
    void setStartTimeValue(int64_t v) { mSubtitleStartTimeValue = v; }
    void setEndTimeValue(int64_t v) { mSubtitleEndTimeValue = v; }
    void setStartFrame(int64_t f) { mSubtitleStartFrame = f; }
    void setEndFrame(int64_t f) { mSubtitleEndFrame = f; }
    int64_t markInValue() const { return mIsChangedMarkIn ? mNewMarkInTimeValue : 0; }
    int64_t markOutValue() const { return mIsChangedMarkOut ? mNewmarkOutTimeValue : 0; }
    int64_t markInFrame() const { return mIsChangedMarkIn ? mNewMarkInFrame : 0; }
    int64_t markOutFrame() const { return mIsChangedMarkOut ? mNewMarkOutFrame : 0; }
    // The loaded entries in list order (each with "id" and "order"), the language
    // names, the search results, the project folder and the current language.
    Value subtitleArray() const { return mSubtitleArray; }
    QStringList subtitleList() const { return mSubtitleList; }
    Value searchArray() const { return mSearchArray; }
    QString subtitlePath() const { return mSubtitlePath; }
    QString subtitleLanguage() const { return mSubtitleLanguage; }
    QString subtitleMovieTitle() const { return mSubtitleMovieTitle; }
    double fps() const { return mFps; }
    int32_t timeScale() const { return mTimeScale; }
    bool requestSubtitleFromFile() const { return mRequestSubtitle; }
    bool forceLoadSubtitle() const { return mForceLoadSubtitle; }
    bool loadFileSubtitle() const { return mloadFileSubtitle; }

    // ---- List pane ------------------------------------------------------------------
    void setSubtitleArray(const Value& entries);
    void setSubtitleList(const QStringList& languages);
    void setSearchArray(const Value& entries);
    void setSubtitlePath(const QString& path) { mSubtitlePath = path; }
    void setSubtitleLanguage(const QString& language) { mSubtitleLanguage = language; }
    void setSubtitleMovieTitle(const QString& title) { mSubtitleMovieTitle = title; }
    // Selects one row of the entry list (-1: none), as a click does.
    void selectRow(int row);
    void selectRows(const QList<int>& rows);
    QList<int> selectedRows() const;

    void changeLanguageAction();
    void addLanguageAction();
    void deleteLanguageAction();
    // The sheets' buttons: tag 1 adds / deletes, tag 0 cancels.
    void saveLanguageAction(int tag);
    void showSubtitleListView();
    void searchAction();
    void searchTextDidChange();
    void showSearchWindow();
    void hideSearchWindow();
    void resetSearchField();
    void printSubtitleAction();
    void changeEncodingAction();
    void requestChapterAction();
    // Whether a menu command is available now (the editor's menu and its buttons).
    enum class Command { AddEntry, Edit, Split, AddChapter, Delete, Merge, DeleteLanguage, Print, ChangeEncoding };
    bool validateCommand(Command command) const;

    void showAlertWindow();
    void closeAlertWindow();

    // ---- Edit pane: timing ----------------------------------------------------------
    // The time code of a time value in the movie's time scale, with or without frames.
    QString formatedTimeCode(int64_t timeValue, bool withFrame) const;
    void play(bool on);
    void stepForward();
    void stepBackward();
    void markIn();
    void markOut();
    void resetMarkInAndOutValues();
    // The scrubber's drag (both identical).
    void didDragCurrent();
    void currentChangedDuringDrag();
    void updateSubtitleFrameDidChange(int64_t timeValue);
    void repeatAction(bool on);

    // ---- Editing operations ---------------------------------------------------------
    void editSubtitleAction();
    // Save (tag 1) or Cancel (tag 0) of the edit pane.
    void saveChangesSubtitleAction(int tag);
    void selectNextItem();
    void selectPreviousItem();
    void addSubtitleAction();
    void saveNewSubtitleAction();
    void deleteSubtitleAction();
    void mergeSubtitleAction();
    void splitSubtitleAction();
    void resetSplitAction();
    void scrubbSplitAction(int64_t timeValue);
    void split();
    void playFirstSplitPosition();
    void playSecondSplitPosition();
    void saveSplitAction(int tag);
    void resetAction();

    // ---- Seams for the program and its tests ----------------------------------------
    // An information alert (showCancel false) or a question (true): title, message;
    // answers whether OK ended it. The program's shared alert by default.
    using AskFunction = std::function<bool(const QString& title, const QString& message, bool showCancel)>;
    static void setAskFunction(AskFunction ask);

    // Widgets, for the tests and the pane's layout checks.
    QTableView* tableView() const { return mSubtitleTableView; }
    QPlainTextEdit* textView() const { return mSubtitleTextView; }
    ZTProScrubberView* scrubberView() const { return mSubtitleScrubberView; }
    ZTHUDSearchField* searchField() const { return mSubtitleSearchField; }
    QTableView* searchTableView() const { return mSearchTableView; }
    QLabel* searchCountField() const { return mSearchCountField; }
    QLabel* totalCountField() const { return mSubtitleTotalCount; }
    QLabel* indexField() const { return mSubtitleIndexField; }
    QLabel* markInField() const { return mSubtitleMarkInField; }
    QLabel* markOutField() const { return mSubtitleMarkOutField; }
    QLabel* currentPosField() const { return mSubtitleCurrentPosField; }
    QLabel* textLengthField() const { return mSubtitleTextLengthField; }
    QLabel* splitFirstField() const { return mSubtitleSplitFirstField; }
    QLabel* splitSecondField() const { return mSubtitleSplitSecondField; }
    QSlider* splitSlider() const { return mSubtitleSplitSlider; }
    PopUpButton* languagePopUp() const { return mSubtitleLangPopupBtn; }
    PopUpButton* addLanguagePopUp() const { return mSubtitleDefaultLangPopupBtn; }
    QTableView* deleteLanguageTable() const { return mSubtitleListTableView; }
    QWidget* addLanguageSheet() const { return mSubtitleLangWindow; }
    QWidget* deleteLanguageSheet() const { return mSubtitleListWindow; }
    ZTMButton* deleteLanguageButton() const { return mSubtitleListDeleteBtn; }
    ZTProToolTipWindow* searchWindow() const { return mSearchWindow; }
    ZTProToolTipWindow* alertWindow() const { return mAlertWindow; }
    Button* playButton() const { return mSubtitlePlayBtn; }
    Button* repeatButton() const { return mSubtitleRepeatBtn; }
    QAbstractButton* addButton() const { return mSubtitleAddBtn; }
    QAbstractButton* editButton() const { return mSubtitleEditBtn; }
    QAbstractButton* deleteButton() const { return mSubtitleDeleteBtn; }
    QAbstractButton* previousButton() const { return mSubtitlePrevIdxBtn; }
    QAbstractButton* nextButton() const { return mSubtitleNextIdxBtn; }
    ZTMButton* splitSaveButton() const { return mSubtitleSplitSaveBtn; }
    // The pane shown now: 0 list, 1 edit, 2 split.
    int currentPane() const;

    // The defaults key of the window's frame.
    static constexpr const char* kFrameKey = SettingsKey::WINDOWSUBHUDFRAME;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SubtitleController();
    void SubtitleControllerNib();
    QWidget* buildListPane();
    QWidget* buildEditPane();
    QWidget* buildSplitPane();
    void buildLanguageSheets();
    void buildSearchView();
    void buildAlertView();
    void awakeFromNib();
    void changeContentView(int pane);
    void windowShouldClose();

    // Selection handling of the entry list.
    void tableViewSelectionDidChange();
    void searchSelectionDidChange();
    void updateFrameNumberInSubtitle(int64_t frame);
    void udpatePlayIndexFrameInSubtitle(int64_t frame);
    void updatePlayIndexTimeValueInSubtitle(int64_t timeValue);
    void scrollToRow(int row);
    void updateButtons();

    // Timing helpers.
    int64_t frameForTimeValue(int64_t timeValue) const;
    int64_t timeValueForFrame(int64_t frame) const;
    void fillEditPane(const Value& entry);
    void setSpan(int64_t start, int64_t end);
    void updateNewStartTime(const QString& timeCode);
    void updateNewEndTime(const QString& timeCode);
    void updateCurrentTimeField(const QString& text);
    void updateCurrentTimePosField(const QString& text);
    void updateIndexField(int row);
    void paintMarkField(QLabel* field, const QString& caption, const QString& timeCode, bool set, bool right);
    QString markInText(const QString& timeCode) const;
    QString markOutText(const QString& timeCode) const;
    void moveScrubberTo(double current);

    // Editing helpers.
    void updateEditMode();
    void openRowAfterSaving(int row);
    bool validateEditItem() const;
    SubtitleEditing::PendingEdit pendingEdit() const;
    // Saves the pending edit through the writer; `then` runs on the main thread after
    // the write with whether it was written.
    void saveChangedSubtitleContents(std::function<void(bool written)> then);
    void textDidChange();
    void reloadFromStore(std::function<void()> then = {});
    void updateSplitFields();
    void showInformation(const QString& key);
    bool ask(const QString& message);
    int singleSelectedRow() const;
    Value entryAt(int row) const;

    // The scrubber's callbacks.
    void willDragCurrent(ZTProScrubberView*) override {}
    void currentChangedDuringDrag(ZTProScrubberView*) override { currentChangedDuringDrag(); }
    void didDragCurrent(ZTProScrubberView*) override { didDragCurrent(); }

    // Runs a store change through the writer with the folder and language of now;
    // `then` runs on the main thread afterwards (not when the editor has gone) with
    // the outcome and whether it was written.
    void runStoreChange(std::function<SubtitleEditing::Outcome(const SubtitleStore::ReadResult&)> op,
                        std::function<void(const SubtitleEditing::Outcome&, bool written)> then);
    SubtitleEditing::FrameClock clock() const { return {mFps, mTimeScale}; }

    // Sends a callback to the delegate (main thread only).
    void send(void (SubtitleControllerDelegate::*callback)(SubtitleController*));

    SubtitleControllerDelegate* mDelegate = nullptr;
    // Set when the delegate is also a QObject: a client that goes without clearing
    // the delegate is noticed instead of called.
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    bool m_needsPlace = false;  // no place of the user's yet
    SubtitleListModel* m_searchModel = nullptr;
    SubtitleListModel* m_languageModel = nullptr;
    class QMenu* m_actionMenu = nullptr;

    // List pane.
    QStackedWidget* mSubtitleContentView = nullptr;
    QWidget* mSubtitleListView = nullptr;
    QTableView* mSubtitleTableView = nullptr;
    SubtitleListModel* m_entryModel = nullptr;
    QLabel* mSubtitleTotalCount = nullptr;
    PopUpButton* mSubtitleLangPopupBtn = nullptr;
    QAbstractButton* mSubtitleAddBtn = nullptr;
    QAbstractButton* mSubtitleEditBtn = nullptr;
    QAbstractButton* mSubtitleDeleteBtn = nullptr;
    QAbstractButton* mSubtitleMenuBtn = nullptr;

    // Data.
    Value mSubtitleArray;
    QStringList mSubtitleList;
    QString mSubtitlePath, mSubtitleLanguage, mSubtitleMovieTitle;

    // Edit pane.
    QWidget* mSubtitleEditView = nullptr;
    QLabel* mSubtitleCurrentTimeField = nullptr;
    QLabel* mSubtitleIndexField = nullptr;
    QAbstractButton* mSubtitlePrevIdxBtn = nullptr;
    QAbstractButton* mSubtitleNextIdxBtn = nullptr;
    QAbstractButton* mSubtitleResetBtn = nullptr;
    ZTProScrubberView* mSubtitleScrubberView = nullptr;
    QLabel* mSubtitleCurrentPosField = nullptr;
    QLabel* mSubtitleMarkInField = nullptr;
    QLabel* mSubtitleMarkOutField = nullptr;
    Button* mSubtitlePlayBtn = nullptr;
    QAbstractButton* mSubtitlePrevFrameBtn = nullptr;
    QAbstractButton* mSubtitleNextFrameBtn = nullptr;
    QAbstractButton* mSubtitleMarkInBtn = nullptr;
    QAbstractButton* mSubtitleMarkOutBtn = nullptr;
    Button* mSubtitleRepeatBtn = nullptr;
    QPlainTextEdit* mSubtitleTextView = nullptr;
    QLabel* mSubtitleTextLengthField = nullptr;
    ZTMButton* mSubtitleSaveBtn = nullptr;
    ZTMButton* mSubtitleCancelBtn = nullptr;
    bool m_saveAddsNewEntry = false;

    // Alert bubble.
    QWidget* mAlertContentView = nullptr;
    QLabel* mAlertTextField = nullptr;
    QPointer<ZTProToolTipWindow> mAlertWindow;

    // Marks.
    bool mIsChangedMarkIn = false;
    int64_t mNewMarkInFrame = 0, mNewMarkInTimeValue = 0;
    bool mIsChangedMarkOut = false;
    int64_t mNewMarkOutFrame = 0, mNewmarkOutTimeValue = 0;

    // Language sheets.
    QWidget* mSubtitleLangWindow = nullptr;
    PopUpButton* mSubtitleDefaultLangPopupBtn = nullptr;
    QWidget* mSubtitleListWindow = nullptr;
    QTableView* mSubtitleListTableView = nullptr;
    ZTMButton* mSubtitleListDeleteBtn = nullptr;

    // Search.
    ZTHUDSearchField* mSubtitleSearchField = nullptr;
    QWidget* mSearchView = nullptr;
    QTableView* mSearchTableView = nullptr;
    QLabel* mSearchCountField = nullptr;
    QPointer<ZTProToolTipWindow> mSearchWindow;
    Value mSearchArray;

    // Split pane.
    QWidget* mSubtitleSplitControlView = nullptr;
    QSlider* mSubtitleSplitSlider = nullptr;
    QLabel* mSubtitleSplitStartField = nullptr;
    QLabel* mSubtitleSplitCurrentField = nullptr;
    QLabel* mSubtitleSplitEndField = nullptr;
    QLabel* mSubtitleSplitFirstField = nullptr;
    QLabel* mSubtitleSplitSecondField = nullptr;
    QAbstractButton* mSubtitleSplitFirstPlayBtn = nullptr;
    QAbstractButton* mSubtitleSplitSecondPlayBtn = nullptr;
    QPlainTextEdit* mSubtitleSplitTextView = nullptr;
    ZTMButton* mSubtitleSplitSaveBtn = nullptr;
    int64_t mNewSplitFirstInFrame = 0, mNewSplitFirstInTimeValue = 0;
    int64_t mNewSplitFirstOutFrame = 0, mNewSplitFirstOutTimeValue = 0;
    int64_t mNewSplitSecondInFrame = 0, mNewSplitSecondInTimeValue = 0;
    int64_t mNewSplitSecondOutFrame = 0, mNewSplitSecondOutTimeValue = 0;

    // Movie.
    double mFps = 0.0;
    int32_t mTimeScale = 0;

    // Modes and times.
    bool mPlayMode = false, mEditMode = false, mRepeatMode = false;
    int64_t mSelectedTimeValue = 0;
    int64_t mSubtitleStartTimeValue = 0, mSubtitleCurrentTimeValue = 0, mSubtitleEndTimeValue = 0;
    int64_t mSubtitleStartFrame = 0, mSubtitleEndFrame = 0;
    int64_t mFoundIndex = -1;
    int64_t mCurrentPlayedFrame = 0;
    bool mRequestSubtitle = false, mForceLoadSubtitle = false, mloadFileSubtitle = false;

    // Bumped by every load: work that waits for the writer checks it still applies.
    quint64 m_loadGeneration = 0;
};
