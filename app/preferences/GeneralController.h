#pragma once
// The General page of the preferences window: where the library lives (and moving it),
// the update check, playback, the default volume and where exports go. Every control
// writes its defaults key as the user changes it; savePreferences() writes them all
// again when the window closes.
//
// Moving the library is one state machine on the main thread:
//   Idle → (folder chosen, every refusal made) → Copying (progress window up,
//   application-modal, Relaunch disabled; the copy runs on a worker) → Removing (the
//   defaults name the new place; the old folder is removed on a worker) → Completed
//   (Relaunch enabled: the only way on, since the library in memory is stale).
// Any failure closes the progress window, tells the user why and leaves the old
// library in use. The worker does file work only; the defaults are written here.
#include "app/preferences/LibraryMove.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>

class PrefsTextField;
class QDialog;
class QLineEdit;
class QProgressBar;
class Slider;
class ZTMButton;
class ZTProCheckboxButton;
class ZTRolloverButton;

class GeneralController : public QWidget {
    Q_OBJECT
public:
    // What the page asks of the rest of the program; the application fills it at start,
    // tests put their own in place. Each may be empty.
    struct Environment {
        // A folder chosen by the user (empty when cancelled).
        std::function<QString(const QString& message, const QString& startFolder)> chooseFolder;
        // An alert; with Cancel it answers whether the first button was chosen.
        std::function<bool(const QString& message, bool withCancel, const QString& okTitle, const QString& cancelTitle)> alert;
        // The update check by hand; `done` runs when it has ended, whatever the answer.
        std::function<void(std::function<void()> done)> checkUpdate;
        std::function<bool()> relaunch;
        // An import or a conversion runs.
        std::function<bool()> isMovieImporting;
        // Saves the library and the window state; false when the library was not saved.
        std::function<bool()> saveAllLibraryData;
        // The library was moved: what is in memory must never be saved again.
        std::function<void()> libraryMoved;
        std::function<void(const QString& folder)> reveal;
    };
    static Environment& environment();

    enum class MoveState { Idle, Copying, Removing, Completed };

    explicit GeneralController(QWidget* parent = nullptr);
    ~GeneralController() override;

    void readPreferences();
    void savePreferences();

    // ---- actions ----
    void changeLibraryLocationAction();
    void revealLibraryLocationAction();
    void checkUpdatesAction();
    void relaunchApplicationAction();
    void assignExportPath();
    void controlSoundVolumeAction();
    // +1 from the increase button, -1 from the decrease button.
    void controlSeekTimeAction(int step);
    void controlTextDidChange(const QString& text);
    void updateSecsToTime(int seconds);

    // ---- texts (plain rules, tested alone) ----
    // "Monday, Jan 05, 2026 03:04 PM" in the given locale, local time.
    static QString lastCheckText(const QDateTime& date, const QLocale& locale);
    // "1 Second", "60 Seconds", "1:01" above a minute.
    static QString seekStepText(int seconds);
    // "55 %" for 0.555.
    static QString volumeText(double volume);

    MoveState moveState() const { return mMoveState; }
    QDialog* progressWindow() const { return mLibraryLocationUpdateWindow; }

    // For tests: the controls by their outlet names.
    QWidget* control(const QString& outlet) const;

signals:
    // The library move ended: moved, or refused / failed (`ok` false).
    void libraryMoveEnded(bool ok);

private:
    void GeneralNib();
    void setupUIComponents();
    void buildProgressWindow();
    void showMoveStatus(const QString& text);
    static constexpr int kMoveWindowWidth = 360, kMoveWindowHeight = 120;
    bool alert(const QString& message, bool withCancel = false, const QString& ok = QString(),
               const QString& cancel = QString());
    void showLastCheckDate();
    void storeSeekTime();
    void copyFinished(const LibraryMove::Plan& plan, const LibraryMove::Result& result);
    void removeFinished(const LibraryMove::Plan& plan, const LibraryMove::Result& result);
    void failMove(const QString& reason);

    PrefsTextField* mLibraryLocationMsgField = nullptr;
    PrefsTextField* mLibraryLocationTitleField = nullptr;
    PrefsTextField* mLibraryLocationField = nullptr;
    ZTMButton* mLibraryLocationChangeBtn = nullptr;
    ZTMButton* mLibraryLocationRevealBtn = nullptr;
    QDialog* mLibraryLocationUpdateWindow = nullptr;
    QProgressBar* mLibraryLocationUpdateProgress = nullptr;
    PrefsTextField* mLibraryLocationUpdateStatusField = nullptr;
    ZTMButton* mLibraryLocationUpdateBtn = nullptr;
    PrefsTextField* mAutoUpdateMsgField = nullptr;
    ZTProCheckboxButton* mUseAutoUpdatBtn = nullptr;
    PrefsTextField* mLastUpdatedMsgField = nullptr;
    PrefsTextField* mLastUpdateField = nullptr;
    ZTMButton* mCheckUpdateBtn = nullptr;
    PrefsTextField* mPlaybackControlMsgField = nullptr;
    ZTProCheckboxButton* mSaveLastFrameBtn = nullptr;
    ZTProCheckboxButton* mFullscreenModeBtn = nullptr;
    PrefsTextField* mSeekTimeMsgField = nullptr;
    QLineEdit* mSeekTimeField = nullptr;
    ZTRolloverButton* mSeekDecreBtn = nullptr;
    ZTRolloverButton* mSeekIncreBtn = nullptr;
    PrefsTextField* mSeekbackwardField = nullptr;
    PrefsTextField* mSeekforwardField = nullptr;
    ZTProCheckboxButton* mUpdateSystemSoundBtn = nullptr;
    PrefsTextField* mDefaultSoundVolumeMsgField = nullptr;
    Slider* mDefaultSoundVolumeSlider = nullptr;
    PrefsTextField* mDefaultSoundVolumeValueField = nullptr;
    PrefsTextField* mExportPathTitleField = nullptr;
    PrefsTextField* mExportPathMsgField = nullptr;
    PrefsTextField* mExportPathField = nullptr;
    ZTMButton* mExportPathBtn = nullptr;
    ZTProCheckboxButton* mAutoAddiTunesBtn = nullptr;

    MoveState mMoveState = MoveState::Idle;
    bool mReading = false;
    bool mCheckRunning = false;
};
