/*
 * Builds and runs the General preferences page: library location, update check, playback defaults
 * (seek step, default volume, check boxes) and export folder. The constructor lays the widgets
 * out, then styles and connects them, then fills them from UserDefaults. Most controls write their
 * key the moment they change, and savePreferences writes them all again. Moving the library is a
 * state machine (Idle, Copying, Removing, Completed) driven by two worker calls and shown in an
 * application-modal progress window that closes only while Idle. Each outside action goes through
 * its hook in environment() when that hook is set, and through the built-in behaviour otherwise.
 */
#include "app/preferences/GeneralController.h"
#include "platform/DialogStart.h"
#include "platform/FilePanel.h"

#include "app/preferences/DigitFilter.h"
#include "app/preferences/PrefsTextField.h"

#include "app/BrowserController.h"
#include "library/MetadataLists.h"
#include "platform/graphics/NamedImage.h"
#include "controls/Slider.h"
#include "controls/ZTSlider.h"
#include "platform/StandardPaths.h"
#include "platform/graphics/Text.h"
#include "platform/UserDefaults.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTFunctions.h"
#include "utilities/PlaybackDefaults.h"
#include "controls/ZTMButton.h"
#include "utilities/ZTMovieFunctions.h"
#include "controls/ZTProCheckboxButton.h"
#include "controls/ZTRolloverButton.h"
#include "platform/WorkerCall.h"
#include "utilities/SettingsKeys.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using PlaybackDefaults::kSeekMaximum;
using PlaybackDefaults::kSeekMinimum;

// The progress window of the move: it cannot be closed while the move runs or once it
// has completed (Relaunch is the way on then).
class MoveProgressWindow : public QDialog {
public:
    using QDialog::QDialog;
    // Asked on Escape and on closing; when left empty, the window closes like any dialog.
    std::function<bool()> mayClose;

protected:
    // Escape lands here; when mayClose says no, the call is dropped and the window stays.
    void reject() override {
        if (!mayClose || mayClose()) QDialog::reject();
    }
    // The title bar's close lands here; the event is ignored under the same rule as Escape.
    void closeEvent(QCloseEvent* event) override {
        if (mayClose && !mayClose()) event->ignore();
        else QDialog::closeEvent(event);
    }
};

// A null key leaves the box without a title.
ZTProCheckboxButton* makeCheckbox(QWidget* parent, const char* titleKey) {
    auto* box = new ZTProCheckboxButton(parent);
    box->setCheckable(true);
    if (titleKey) box->setText(ZTLocalizedString(titleKey));
    return box;
}

ZTMButton* makeButton(QWidget* parent, const char* titleKey) {
    auto* button = new ZTMButton(parent);
    button->setPosition(3, false);
    button->setTurnOffRollOver(true);
    button->setButtonTitle(ZTLocalizedString(titleKey), true);
    return button;
}

}  // namespace

// One shared set of hooks for every instance, made on first use; each empty hook falls back to the
// built-in behaviour in the methods below.
GeneralController::Environment& GeneralController::environment() {
    static Environment env;
    return env;
}

// Order matters: the widgets must exist before setupUIComponents styles and connects them, and
// those connections are already live while readPreferences fills the widgets, which is why it sets
// mReading.
GeneralController::GeneralController(QWidget* parent) : QWidget(parent) {
    GeneralNib();
    setupUIComponents();
    readPreferences();
}

GeneralController::~GeneralController() = default;

void GeneralController::GeneralNib() {
    // Four columns: labels in column 0 (at least 150 wide) and values in columns 1 to 3, with
    // column 1 taking the spare width.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(20, 14, 20, 16);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, 150);
    setMinimumWidth(620);
    grid->setColumnStretch(1, 1);
    auto field = [this] { return new PrefsTextField(this); };
    int row = 0;
    // Each heading after the first gets a 6-pixel spacer row above it, then spans all four columns
    // on a row of its own; row advances past both.
    auto heading = [&](PrefsTextField*& f) {
        f = field();
        if (row > 0) grid->setRowMinimumHeight(row++, 6);
        grid->addWidget(f, row++, 0, 1, 4);
    };

    heading(mLibraryLocationMsgField);
    mLibraryLocationTitleField = field();
    mLibraryLocationField = field();
    grid->addWidget(mLibraryLocationTitleField, row, 0);
    grid->addWidget(mLibraryLocationField, row++, 1, 1, 3);
    mLibraryLocationChangeBtn = makeButton(this, "ChangeLibraryMsg");
    mLibraryLocationRevealBtn = makeButton(this, "RevealLibraryMsg");
    auto* libraryButtons = new QHBoxLayout;
    libraryButtons->setSpacing(8);
    libraryButtons->addWidget(mLibraryLocationChangeBtn);
    libraryButtons->addWidget(mLibraryLocationRevealBtn);
    libraryButtons->addStretch(1);
    grid->addLayout(libraryButtons, row++, 1, 1, 3);

    heading(mAutoUpdateMsgField);
    mUseAutoUpdatBtn = makeCheckbox(this, "UseAutoUpdate");
    grid->addWidget(mUseAutoUpdatBtn, row++, 1, 1, 3);
    mLastUpdatedMsgField = field();
    mLastUpdateField = field();
    mCheckUpdateBtn = makeButton(this, "CheckNow");
    grid->addWidget(mLastUpdatedMsgField, row, 0);
    grid->addWidget(mLastUpdateField, row, 1, 1, 2);
    grid->addWidget(mCheckUpdateBtn, row++, 3);

    heading(mPlaybackControlMsgField);
    mSaveLastFrameBtn = makeCheckbox(this, "RememberLastFrame");
    grid->addWidget(mSaveLastFrameBtn, row++, 1, 1, 3);
    mFullscreenModeBtn = makeCheckbox(this, "AutoFullScreenWhenPlayed");
    grid->addWidget(mFullscreenModeBtn, row++, 1, 1, 3);
    mSeekTimeMsgField = field();
    mSeekbackwardField = field();
    mSeekforwardField = field();
    mSeekTimeField = new QLineEdit(this);
    mSeekTimeField->setObjectName(QStringLiteral("mSeekTimeField"));
    mSeekTimeField->setFixedWidth(48);
    mSeekTimeField->setAlignment(Qt::AlignRight);
    mSeekDecreBtn = new ZTRolloverButton(this);
    mSeekIncreBtn = new ZTRolloverButton(this);
    auto* seek = new QHBoxLayout;
    seek->setSpacing(2);
    seek->addWidget(mSeekbackwardField, 1);
    seek->addWidget(mSeekDecreBtn);
    seek->addWidget(mSeekTimeField);
    seek->addWidget(mSeekIncreBtn);
    seek->addWidget(mSeekforwardField, 1);
    grid->addWidget(mSeekTimeMsgField, row, 0);
    grid->addLayout(seek, row++, 1, 1, 3);
    mUpdateSystemSoundBtn = makeCheckbox(this, "UpdateSystemVolume");
    grid->addWidget(mUpdateSystemSoundBtn, row++, 1, 1, 3);
    mDefaultSoundVolumeMsgField = field();
    mDefaultSoundVolumeSlider = new ZTSlider(this);
    mDefaultSoundVolumeValueField = field();
    mDefaultSoundVolumeValueField->setFixedWidth(56);
    grid->addWidget(mDefaultSoundVolumeMsgField, row, 0);
    grid->addWidget(mDefaultSoundVolumeSlider, row, 1, 1, 2);
    grid->addWidget(mDefaultSoundVolumeValueField, row++, 3);

    heading(mExportPathTitleField);
    mExportPathMsgField = field();
    mExportPathField = field();
    mExportPathBtn = makeButton(this, "Change");
    grid->addWidget(mExportPathMsgField, row, 0);
    grid->addWidget(mExportPathField, row, 1, 1, 2);
    grid->addWidget(mExportPathBtn, row++, 3);
    mAutoAddiTunesBtn = makeCheckbox(this, "AutoAddToiTunes");
    grid->addWidget(mAutoAddiTunesBtn, row++, 1, 1, 3);
    // The row after the last takes all spare height, so the rows stay packed at the top.
    grid->setRowStretch(row, 1);

    // Built with the page as parent, so the window exists (hidden) from the start and lives as
    // long as the page.
    buildProgressWindow();
}

void GeneralController::buildProgressWindow() {
    auto* window = new MoveProgressWindow(this);
    // Only Idle lets the window close. Through Copying and Removing the move is under way, and
    // once Completed the library in use has changed, so Relaunch is the only way on.
    window->mayClose = [this] { return mMoveState == MoveState::Idle; };
    window->setWindowTitle(ZTLocalizedString("LibraryLocation"));
    // Application-modal: the rest of the program takes no input while the move is shown.
    window->setWindowModality(Qt::ApplicationModal);
    window->setFixedSize(kMoveWindowWidth, kMoveWindowHeight);
    auto* layout = new QVBoxLayout(window);
    mLibraryLocationUpdateStatusField = new PrefsTextField(window);
    mLibraryLocationUpdateProgress = new QProgressBar(window);
    mLibraryLocationUpdateProgress->setTextVisible(false);
    mLibraryLocationUpdateBtn = makeButton(window, "Relaunch");
    layout->addWidget(mLibraryLocationUpdateStatusField);
    layout->addWidget(mLibraryLocationUpdateProgress);
    layout->addWidget(mLibraryLocationUpdateBtn, 0, Qt::AlignRight);
    mLibraryLocationUpdateWindow = window;
    connect(mLibraryLocationUpdateBtn, &QAbstractButton::clicked, this, &GeneralController::relaunchApplicationAction);
}

// The window is as wide as its one status line needs (within the screen), so the line
// is never cut short.
void GeneralController::showMoveStatus(const QString& text) {
    mLibraryLocationUpdateStatusField->setStringValue(text);
    QWidget* window = mLibraryLocationUpdateWindow;
    const QMargins margins = window->layout()->contentsMargins();
    const qreal textWidth = textSize(textForOneLine(text), mLibraryLocationUpdateStatusField->attributes()).width();
    // For example, a 500.3-wide line with margins of 11 on each side gives 501 + 22 + 4 = 527,
    // which is used only when it is wider than kMoveWindowWidth; the height never changes.
    int width = std::max(kMoveWindowWidth, int(std::ceil(textWidth)) + margins.left() + margins.right() + 4);
    // A window with no screen keeps the computed width; otherwise the width never passes the
    // screen's available width.
    if (const QScreen* screen = window->screen()) width = std::min(width, screen->availableGeometry().width());
    window->setFixedSize(width, kMoveWindowHeight);
}

void GeneralController::setupUIComponents() {
    using LB = LineBreakMode;
    using TA = TextAlignment;
    // Section headings: 11 point, bold, left-aligned.
    for (auto [f, key] : {std::pair{mLibraryLocationMsgField, "LibraryLocation"}, {mAutoUpdateMsgField, "AutoUpdate"},
                          {mPlaybackControlMsgField, "PlaybackControl"}, {mExportPathTitleField, "Export"}})
        assignAttributeToTextField(f, ZTLocalizedString(key), 11.0, true, LB::TruncatingTail, TA::Left);
    // Row labels in column 0: 10 point, right-aligned toward their values.
    for (auto [f, key] : {std::pair{mLibraryLocationTitleField, "LocationMsg"}, {mSeekTimeMsgField, "TimeJumpSetting"},
                          {mExportPathMsgField, "SaveFilesTo"}, {mLastUpdatedMsgField, "LastUpdateCheck"}})
        assignAttributeToTextField(f, ZTLocalizedString(key), 10.0, false, LB::TruncatingTail, TA::Right);
    // Cut from the front when too long, so the end of the label stays visible.
    assignAttributeToTextField(mDefaultSoundVolumeMsgField, ZTLocalizedString("DefaultSoundVolume"), 10.0, false,
                               LB::TruncatingHead, TA::Right);
    assignAttributeToTextField(mLibraryLocationField, QString(), 10.0, false, LB::TruncatingTail, TA::Left);
    assignAttributeToTextField(mLastUpdateField, QString(), 10.0, false, LB::TruncatingTail, TA::Left);
    // The export path loses its beginning rather than its end when too long, so the folder's own
    // name stays visible.
    assignAttributeToTextField(mExportPathField, QString(), 10.0, false, LB::TruncatingHead, TA::Left);
    assignAttributeToTextField(mDefaultSoundVolumeValueField, QString(), 10.0, false, LB::TruncatingHead, TA::Left);
    assignAttributeToTextField(mSeekbackwardField, QString(), 10.0, false, LB::TruncatingTail, TA::Right);
    assignAttributeToTextField(mSeekforwardField, QString(), 10.0, false, LB::TruncatingTail, TA::Left);
    // The status starts with the same text the move shows when it begins.
    assignAttributeToTextField(mLibraryLocationUpdateStatusField, ZTLocalizedString("UpdatingLibrary"), 12.0, true,
                               LB::TruncatingTail, TA::Center);

    mSeekDecreBtn->setImage(NamedImage::image(QStringLiteral("stp_normal16")));
    mSeekDecreBtn->setAlternateImage(NamedImage::image(QStringLiteral("stp_click16")));
    mSeekDecreBtn->setRolloverImage(NamedImage::image(QStringLiteral("stp_over16")));
    mSeekIncreBtn->setImage(NamedImage::image(QStringLiteral("stp_normal_r16")));
    mSeekIncreBtn->setAlternateImage(NamedImage::image(QStringLiteral("stp_click_r16")));
    mSeekIncreBtn->setRolloverImage(NamedImage::image(QStringLiteral("stp_over_r16")));
    for (ZTRolloverButton* b : {mSeekDecreBtn, mSeekIncreBtn}) {
        b->setNormalImage(b->image());
        b->setFixedSize(16, 16);
        // Held down, the step repeats.
        b->setAutoRepeat(true);
    }
    // Holds a value only until readPreferences writes the stored step.
    mSeekTimeField->setText(QStringLiteral("0"));
    // The volume runs from 0 to 1, which volumeText shows as 0 % to 100 %; continuous makes the
    // slider report while it is dragged.
    mDefaultSoundVolumeSlider->setMinValue(0.0);
    mDefaultSoundVolumeSlider->setMaxValue(1.0);
    mDefaultSoundVolumeSlider->setContinuous(true);

    connect(mLibraryLocationChangeBtn, &QAbstractButton::clicked, this, &GeneralController::changeLibraryLocationAction);
    connect(mLibraryLocationRevealBtn, &QAbstractButton::clicked, this, &GeneralController::revealLibraryLocationAction);
    connect(mCheckUpdateBtn, &QAbstractButton::clicked, this, &GeneralController::checkUpdatesAction);
    connect(mExportPathBtn, &QAbstractButton::clicked, this, &GeneralController::assignExportPath);
    // Every click, and every auto-repeat while the button is held, moves the step by one second.
    connect(mSeekDecreBtn, &QAbstractButton::clicked, this, [this] { controlSeekTimeAction(-1); });
    connect(mSeekIncreBtn, &QAbstractButton::clicked, this, [this] { controlSeekTimeAction(+1); });
    // textEdited fires only for the user's typing, not for setText, so the filter's own
    // corrections do not come back here.
    connect(mSeekTimeField, &QLineEdit::textEdited, this, &GeneralController::controlTextDidChange);
    connect(mDefaultSoundVolumeSlider, &Slider::action, this, [this] { controlSoundVolumeAction(); });
    // Each check box writes its key at once, so nothing waits for the window to close.
    const std::pair<ZTProCheckboxButton*, QString> boxes[] = {{mUseAutoUpdatBtn, SettingsKey::ZTUSEAUTOUPDATE}, {mSaveLastFrameBtn, SettingsKey::USELASTSAVEDFRAME},
                                                              {mFullscreenModeBtn, SettingsKey::MOVIEPLAYFULLSCREEN}, {mUpdateSystemSoundBtn, SettingsKey::UPDATESYSTEMSOUND},
                                                              {mAutoAddiTunesBtn, SettingsKey::ZTAUTOADDITUNES}};
    for (const auto& [box, key] : boxes)
        connect(box, &QAbstractButton::toggled, this, [this, key = key](bool on) {
            // While readPreferences fills the boxes, their toggled signals must not write the
            // values just read back to the settings.
            if (!mReading) UserDefaults::standard().setBool(key, on);
        });
}

// Finds a control by its member's name with a linear scan; an unknown name gives nullptr.
QWidget* GeneralController::control(const QString& outlet) const {
    const std::pair<const char*, QWidget*> outlets[] = {
        {"mLibraryLocationField", mLibraryLocationField}, {"mLibraryLocationChangeBtn", mLibraryLocationChangeBtn},
        {"mLibraryLocationRevealBtn", mLibraryLocationRevealBtn}, {"mUseAutoUpdatBtn", mUseAutoUpdatBtn},
        {"mLastUpdateField", mLastUpdateField}, {"mCheckUpdateBtn", mCheckUpdateBtn},
        {"mSaveLastFrameBtn", mSaveLastFrameBtn}, {"mFullscreenModeBtn", mFullscreenModeBtn},
        {"mSeekTimeField", mSeekTimeField}, {"mSeekDecreBtn", mSeekDecreBtn}, {"mSeekIncreBtn", mSeekIncreBtn},
        {"mSeekbackwardField", mSeekbackwardField}, {"mSeekforwardField", mSeekforwardField},
        {"mUpdateSystemSoundBtn", mUpdateSystemSoundBtn}, {"mDefaultSoundVolumeSlider", mDefaultSoundVolumeSlider},
        {"mDefaultSoundVolumeValueField", mDefaultSoundVolumeValueField}, {"mExportPathField", mExportPathField},
        {"mExportPathBtn", mExportPathBtn}, {"mAutoAddiTunesBtn", mAutoAddiTunesBtn},
        {"mLibraryLocationUpdateStatusField", mLibraryLocationUpdateStatusField},
        {"mLibraryLocationUpdateBtn", mLibraryLocationUpdateBtn},
    };
    for (const auto& [name, widget] : outlets)
        if (outlet == QLatin1String(name)) return widget;
    return nullptr;
}

// ---- reading and saving ------------------------------------------------------------

void GeneralController::readPreferences() {
    UserDefaults& d = UserDefaults::standard();
    mReading = true;
    mUseAutoUpdatBtn->setChecked(d.boolForKey(SettingsKey::ZTUSEAUTOUPDATE));
    mSaveLastFrameBtn->setChecked(d.boolForKey(SettingsKey::USELASTSAVEDFRAME));
    mFullscreenModeBtn->setChecked(d.boolForKey(SettingsKey::MOVIEPLAYFULLSCREEN));
    mUpdateSystemSoundBtn->setChecked(d.boolForKey(SettingsKey::UPDATESYSTEMSOUND));
    mAutoAddiTunesBtn->setChecked(d.boolForKey(SettingsKey::ZTAUTOADDITUNES));
    const int seek = PlaybackDefaults::seekSeconds();
    mSeekTimeField->setText(QString::number(seek));
    // The labels beside the field follow the stored step at once.
    updateSecsToTime(seek);
    mDefaultSoundVolumeSlider->setDoubleValue(PlaybackDefaults::movieVolume());
    // The text is taken from the slider's value after it is set, so the label and the slider
    // agree.
    mDefaultSoundVolumeValueField->setStringValue(volumeText(mDefaultSoundVolumeSlider->doubleValue()));
    mLibraryLocationField->setStringValue(d.stringForKey(SettingsKey::ArchivePath));
    mExportPathField->setStringValue(d.stringForKey(SettingsKey::MOVIEEXPORTLOCATION));
    showLastCheckDate();
    mReading = false;
}

// Writes every value the page shows, including those already written as they changed.
void GeneralController::savePreferences() {
    UserDefaults& d = UserDefaults::standard();
    d.setBool(SettingsKey::ZTUSEAUTOUPDATE, mUseAutoUpdatBtn->isChecked());
    d.setBool(SettingsKey::USELASTSAVEDFRAME, mSaveLastFrameBtn->isChecked());
    d.setBool(SettingsKey::MOVIEPLAYFULLSCREEN, mFullscreenModeBtn->isChecked());
    d.setBool(SettingsKey::UPDATESYSTEMSOUND, mUpdateSystemSoundBtn->isChecked());
    d.setBool(SettingsKey::ZTAUTOADDITUNES, mAutoAddiTunesBtn->isChecked());
    storeSeekTime();
    d.setFloat(SettingsKey::MOVIEDEFAULTVOLUME, mDefaultSoundVolumeSlider->floatValue());
    const QString exportPath = mExportPathField->stringValue();
    // An emptied export field is stored as the Desktop folder.
    d.setString(SettingsKey::MOVIEEXPORTLOCATION, exportPath.isEmpty() ? QStringLiteral("~/Desktop") : exportPath);
}

void GeneralController::storeSeekTime() {
    // The field's leading digits are stored, held between kSeekMinimum and kSeekMaximum; text with
    // no leading digit counts as 0 and so stores the minimum.
    UserDefaults::standard().setInteger(SettingsKey::MOVIEDEFAULTSEEKTIME, DigitFilter::valueOf(mSeekTimeField->text(), kSeekMinimum, kSeekMaximum));
}

// ---- texts ---------------------------------------------------------------------------

QString GeneralController::lastCheckText(const QDateTime& date, const QLocale& locale) {
    // An invalid date gives empty text, so the field shows nothing.
    if (!date.isValid()) return QString();
    // Shown in local time as weekday name, short month, two-digit day, four-digit year and 12-hour
    // time with AM or PM, in the locale's words.
    return locale.toString(date.toLocalTime(), QStringLiteral("dddd, MMM dd, yyyy hh:mm AP"));
}

QString GeneralController::seekStepText(int seconds) {
    // Past a minute the step is written by ZTConvertSecsToString. At 60 and below it reads as a
    // count: 1 gives '1 Second', 0 also takes the singular, and 30 gives '30 Seconds'.
    if (seconds > 60) return ZTConvertSecsToString(float(seconds));
    return QStringLiteral("%1 %2").arg(QString::number(seconds), ZTLocalizedString(seconds < 2 ? "Second" : "Seconds"));
}

// For example 0.5 gives '50 %', with a space before the sign.
QString GeneralController::volumeText(double volume) {
    // Truncated toward zero; the small allowance keeps 0.29 from showing 28.
    return QStringLiteral("%1 %").arg(int(volume * 100.0 + 1e-4));
}

void GeneralController::showLastCheckDate() {
    // The stored date goes through lastCheckText, so an invalid one leaves the field empty.
    mLastUpdateField->setStringValue(lastCheckText(UserDefaults::standard().objectForKey(SettingsKey::ZTLATESTUPDATEDATE).toDate(), QLocale()));
}

void GeneralController::updateSecsToTime(int seconds) {
    const QString step = seekStepText(seconds);
    // The localized templates take the step text in place of %1.
    mSeekbackwardField->setStringValue(ZTLocalizedString("TimeJumpBackward").arg(step));
    mSeekforwardField->setStringValue(ZTLocalizedString("TimeJumpForward").arg(step));
}

// ---- controls --------------------------------------------------------------------------

void GeneralController::controlSoundVolumeAction() {
    const double v = mDefaultSoundVolumeSlider->doubleValue();
    // Stored on every report, not only when the drag ends.
    UserDefaults::standard().setFloat(SettingsKey::MOVIEDEFAULTVOLUME, float(v));
    mDefaultSoundVolumeValueField->setStringValue(volumeText(v));
}

void GeneralController::controlSeekTimeAction(int step) {
    mSeekTimeField->selectAll();
    const int value = DigitFilter::valueOf(mSeekTimeField->text(), kSeekMinimum, kSeekMaximum);
    // Only the sign of step counts: any positive step adds one, and anything else takes one away.
    // The result stays in range, so a step past either end leaves the value where it is.
    const int next = std::clamp(value + (step > 0 ? 1 : -1), kSeekMinimum, kSeekMaximum);
    mSeekTimeField->setText(QString::number(next));
    // Selected again because setText drops the selection, so the next typed digits replace the
    // whole value.
    mSeekTimeField->selectAll();
    updateSecsToTime(next);
    // Stored at once, as each check box is.
    storeSeekTime();
}

void GeneralController::controlTextDidChange(const QString& text) {
    // An emptied field falls back to the stored step.
    const int stored = PlaybackDefaults::seekSeconds();
    const QString shown = DigitFilter::filteredText(text, kSeekMinimum, kSeekMaximum, stored);
    // The text is set only when the filter changed it, so plain typing keeps the user's caret.
    if (shown != text) mSeekTimeField->setText(shown);
    // Example: typing '12x' shows '12' and stores 12 when 12 is in range; an emptied field shows
    // and stores the stored value again.
    const int value = DigitFilter::valueOf(shown, kSeekMinimum, kSeekMaximum);
    updateSecsToTime(value);
    storeSeekTime();
}

bool GeneralController::alert(const QString& message, bool withCancel, const QString& ok, const QString& cancel) {
    // A set hook answers instead of the window, so no dialog opens.
    if (environment().alert) return environment().alert(message, withCancel, ok, cancel);
    return ZTAlertWindow::runQuestion(ZTLocalizedString("Alert"), message, withCancel, ok, cancel);
}

void GeneralController::checkUpdatesAction() {
    // The date is stamped by the check itself once it has read an answer: a check that
    // could not reach anything leaves the last real date in place.
    if (mCheckRunning) return;
    if (!environment().checkUpdate) {
        // With no checker set, the user is told the check failed.
        alert(ZTLocalizedString("UpdateCheckFailed"));
        return;
    }
    // mCheckRunning and the disabled button keep a second check from starting until the first one
    // answers.
    mCheckRunning = true;
    mCheckUpdateBtn->setEnabled(false);
    // The check may answer after the page is gone; the QPointer makes the callback do nothing
    // then.
    QPointer<GeneralController> self = this;
    environment().checkUpdate([self] {
        if (!self) return;
        self->mCheckRunning = false;
        self->mCheckUpdateBtn->setEnabled(true);
        self->showLastCheckDate();
    });
}

void GeneralController::relaunchApplicationAction() {
    // A hook that returns true has relaunched; one that returns false leaves things as they are
    // with no message. Only a missing hook shows the error.
    if (environment().relaunch && environment().relaunch()) return;
    if (!environment().relaunch) alert(ZTLocalizedString("RelaunchErr"));
}

void GeneralController::revealLibraryLocationAction() {
    const QString library = ZTCurrentArchivePath();
    if (environment().reveal) environment().reveal(library);
    else RevealSelectedItemsInFinder({library});
}

void GeneralController::assignExportPath() {
    // The chooser starts from the stored export folder, with its ~ expanded.
    const QString start =
        DialogStart::folder(StandardPaths::expandTilde(UserDefaults::standard().stringForKey(SettingsKey::MOVIEEXPORTLOCATION)));
    QString chosen;
    if (environment().chooseFolder) chosen = environment().chooseFolder(ZTLocalizedString("ChooseExportDir"), start);
    else chosen = FilePanel::existingFolder(this, ZTLocalizedString("ChooseExportDir"), start);
    // An empty answer changes nothing.
    if (chosen.isEmpty()) return;
    // Stored as an absolute path with the home folder written as ~, the same form the field shows.
    const QString tilde = StandardPaths::abbreviateWithTilde(QFileInfo(chosen).absoluteFilePath());
    mExportPathField->setStringValue(tilde);
    UserDefaults::standard().setString(SettingsKey::MOVIEEXPORTLOCATION, tilde);
}

// ---- moving the library -------------------------------------------------------------------

void GeneralController::changeLibraryLocationAction() {
    // A move that is already under way or has completed ignores the button.
    if (mMoveState != MoveState::Idle) return;
    const bool importing = environment().isMovieImporting
                               ? environment().isMovieImporting()
                               : BrowserController::defaultController()->isMovieImporting();
    // A movie import in progress blocks the move before any folder is chosen.
    if (importing) {
        alert(ZTLocalizedString("CannotUpdateLibraryMsg"));
        return;
    }
    const QString oldLibrary = ZTCurrentArchivePath();
    // The chooser starts in the folder that holds the library.
    const QString start = DialogStart::folder(QFileInfo(oldLibrary).absolutePath());
    const QString chosen = environment().chooseFolder
                               ? environment().chooseFolder(ZTLocalizedString("SelectNewLocationMsg"), start)
                               : FilePanel::existingFolder(this, ZTLocalizedString("SelectNewLocationMsg"), start);
    if (chosen.isEmpty()) return;
    // plan works out the new library's path and any reason to refuse before anything on disk is
    // touched.
    const LibraryMove::Plan plan = LibraryMove::plan(oldLibrary, chosen);
    switch (plan.refusal) {
    case LibraryMove::Refusal::None: break;
    case LibraryMove::Refusal::DestinationMissing:
        alert(ZTLocalizedString("LibraryDestinationMissing").arg(chosen));
        return;
    case LibraryMove::Refusal::SameFolder:
        alert(ZTLocalizedString("DupLibraryErrMsg"));
        return;
    case LibraryMove::Refusal::InsideLibrary:
    // Either way round, one library inside the other is refused with the same message.
    case LibraryMove::Refusal::ContainsLibrary:
        alert(ZTLocalizedString("LibraryInsideErrMsg"));
        return;
    case LibraryMove::Refusal::NotWritable:
        alert(ZTLocalizedString("LibraryNotWritableErr").arg(chosen));
        return;
    }
    // A library already at the destination is replaced only after the user agrees; Cancel ends
    // here with nothing changed.
    if (plan.destinationExists &&
        !alert(ZTLocalizedString("ReplaceLibraryMsg").arg(QFileInfo(plan.newLibrary).fileName()), true,
               ZTLocalizedString("Replace"), ZTLocalizedString("Cancel")))
        return;

    // The window is up before the worker starts, so its end can never come before it.
    mMoveState = MoveState::Copying;
    showMoveStatus(ZTLocalizedString("UpdatingLibrary"));
    // A range of 0 to 0 makes the bar an endless busy bar, because the copy reports no progress.
    mLibraryLocationUpdateProgress->setRange(0, 0);
    // Relaunch stays off until the move has completed.
    mLibraryLocationUpdateBtn->setEnabled(false);
    mLibraryLocationUpdateWindow->open();

    // The library in memory is saved first, so the copy holds its latest state; if the save fails,
    // nothing is copied.
    const bool saved = environment().saveAllLibraryData ? environment().saveAllLibraryData()
                                                        : BrowserController::defaultController()->saveLibraryAction();
    if (!saved) {
        // failMove returns to Idle and closes the window.
        failMove(ZTLocalizedString("LibraryNotSavedForMove"));
        return;
    }
    const bool replace = plan.destinationExists;
    // The copy runs on a worker, and copyFinished gets its result together with the same plan.
    Workers::runThen<LibraryMove::Result>(
        this, [plan, replace] { return LibraryMove::copyLibrary(plan, replace); },
        [this, plan](const LibraryMove::Result& r) { copyFinished(plan, r); });
}

void GeneralController::copyFinished(const LibraryMove::Plan& plan, const LibraryMove::Result& result) {
    // A failed copy leaves the old library untouched and in use.
    if (!result.ok) {
        failMove(result.error);
        return;
    }
    UserDefaults& defaults = UserDefaults::standard();
    const QString key = SettingsKey::ArchivePath;
    // The previous value is kept so that a failed write can be undone.
    const Value before = defaults.objectForKey(key);
    defaults.setString(key, StandardPaths::abbreviateWithTilde(plan.newLibrary));
    // The new path must reach the settings file before the old library is removed; otherwise
    // start-up, which reads that file, would still point at the folder being taken away.
    if (!defaults.synchronize()) {
        // The old library stays the one in use; the complete copy is left where it is.
        const QString error = defaults.lastError();
        defaults.setObject(key, before);
        failMove(error);
        return;
    }
    // From here the library in memory describes a folder that is going away.
    if (environment().libraryMoved) environment().libraryMoved();
    MetadataLists::resetShared();
    // The field shows the path as stored, with ~.
    mLibraryLocationField->setStringValue(defaults.stringForKey(key));
    // From here a failure no longer returns to Idle: trouble removing the old library is only
    // reported.
    mMoveState = MoveState::Removing;
    const QString old = plan.oldLibrary;
    Workers::runThen<LibraryMove::Result>(
        this, [old] { return LibraryMove::removeLibrary(old); },
        [this, plan](const LibraryMove::Result& r) { removeFinished(plan, r); });
}

void GeneralController::removeFinished(const LibraryMove::Plan& plan, const LibraryMove::Result& result) {
    // Completed whatever the removal's result: the new library is already the one in use, so the
    // window stays open with Relaunch as the way on.
    mMoveState = MoveState::Completed;
    // A range of 0 to 1 at value 1 turns the busy bar into a full one.
    mLibraryLocationUpdateProgress->setRange(0, 1);
    mLibraryLocationUpdateProgress->setValue(1);
    showMoveStatus(ZTLocalizedString("UpdatingCompleted"));
    mLibraryLocationUpdateBtn->setEnabled(true);
    mLibraryLocationUpdateWindow->activateWindow();
    // A leftover old library is reported with its path and the worker's reason, but the move still
    // counts as done.
    if (!result.ok) alert(ZTLocalizedString("OldLibraryNotRemoved").arg(plan.oldLibrary, result.error));
    // true: the library now lives at the new place.
    emit libraryMoveEnded(true);
}

void GeneralController::failMove(const QString& reason) {
    // Idle must come before close(), because mayClose refuses every other state and the window
    // would not close.
    mMoveState = MoveState::Idle;
    // Ends the busy bar before the window goes.
    mLibraryLocationUpdateProgress->setRange(0, 1);
    mLibraryLocationUpdateWindow->close();
    alert(ZTLocalizedString("LibraryMoveFailed").arg(reason));
    emit libraryMoveEnded(false);
}
