// The project pane's subtitle side: the encoding chooser, picking a subtitle file, and
// importing it into a language's store (plainly, or again with another encoding).
#include "project/MovieProjectViewController.h"
#include "platform/DialogStart.h"
#include "platform/FilePanel.h"

#include "controls/Button.h"
#include "platform/graphics/NamedImage.h"
#include "platform/NotificationCenter.h"
#include "subtitles/editor/SubtitleController.h"
#include "subtitles/editor/SubtitlePrintController.h"
#include "subtitles/SubtitleStore.h"
#include "views/ZTToolViews.h"
#include "subtitles/ZTSubTitle.h"
#include "player/ZTQTMovieView.h"
#include "platform/TextEncoding.h"
#include "platform/UserDefaults.h"
#include "platform/WorkerCall.h"
#include "utilities/ZTFunctions.h"
#include "utilities/PlaybackDefaults.h"
#include "utilities/SettingsKeys.h"
#include "utilities/ZTNotifications.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

// Fills the popup with each subtitle encoding, showing its display name and keeping its IANA name
// as the item data, so findData and currentData work on IANA names. The popup is parented to
// `parent`, which owns it.
QComboBox* MovieProjectViewController::makeEncodingPopup(QWidget* parent, const QString& selected) {
    auto* popup = new QComboBox(parent);
    popup->setObjectName(QStringLiteral("mEncodingPopupButton"));
    for (const TextEncoding::Entry& e : TextEncoding::subtitleEncodings())
        popup->addItem(QString::fromLatin1(e.displayName), QString::fromLatin1(e.ianaName));
    // A recorded name the menu lacks selects UTF-8, never nothing.
    int index = popup->findData(selected);
    if (index < 0) index = popup->findData(QStringLiteral("UTF-8"));
    // When UTF-8 is missing from the list as well, findData gives -1 and std::max turns that into
    // the first entry.
    popup->setCurrentIndex(std::max(0, index));
    return popup;
}

// Returns the chosen path, or an empty string on cancel. `encoding` is read and written: its value
// selects the popup's starting entry, and it is overwritten only when the popup was actually
// built. With a null `encoding` no chooser is shown and only a path comes back.
QString MovieProjectViewController::chooseSubtitleFile(const QString& language, QString* encoding) {
    const QString message = ZTLocalizedString("ChooseSubtitleWithLang").arg(language, mMovieItem.itemName());
    // The movie's folder once its drive has answered: the panel lists it on this thread.
    const QString folder = DialogStart::folder(QFileInfo(mMovieItem.moviePath()).absolutePath());
    // When the environment supplies its own chooser, it answers for both the path and the
    // encoding, and the panel below is never built.
    if (m_environment.chooseSubtitleFile) return m_environment.chooseSubtitleFile(message, folder, encoding);
    FilePanel panel(mMainView ? mMainView->window() : nullptr, message, folder, QStringLiteral("*.smi *.SMI *.srt *.SRT"));
    // The encoding row is added to the dialog's own grid layout, which only the Qt-drawn dialog
    // has.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setLabelText(QFileDialog::Accept, ZTLocalizedString("Choose"));
    QComboBox* popup = nullptr;
    if (encoding) {
        // The encoding chooser below the file list.
        if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) {
            auto* label = new QLabel(ZTLocalizedString("SubtitleEncodingMsg"), panel.panel());
            label->setTextFormat(Qt::PlainText);
            popup = makeEncodingPopup(panel.panel(), *encoding);
            // The proposal follows the file the user points at, until the user picks one.
            QObject::connect(panel.panel(), &QFileDialog::currentChanged, popup, [this, popup](const QString& path) {
                // The dynamic "chosen" property is set once the user picks an entry, and from then
                // on it stops the proposal. Folders and paths that are not files change nothing.
                if (popup->property("chosen").toBool() || !QFileInfo(path).isFile()) return;
                // An encoding the menu lacks gives -1, so the current entry stays.
                const int index = popup->findData(proposedEncoding(path));
                if (index >= 0) popup->setCurrentIndex(index);
            });
            // activated is emitted only for the user's own choice, not for setCurrentIndex, so the
            // proposals made above never mark the popup as chosen.
            QObject::connect(popup, &QComboBox::activated, popup, [popup] { popup->setProperty("chosen", true); });
            // The label and popup go in a new row below every existing row, in columns 0 and 1.
            const int row = grid->rowCount();
            grid->addWidget(label, row, 0);
            grid->addWidget(popup, row, 1);
        }
    }
    // Cancelling, or accepting with nothing selected, returns an empty path and leaves `*encoding`
    // untouched.
    if (panel.exec() != QDialog::Accepted || panel->selectedFiles().isEmpty()) return QString();
    if (encoding && popup) *encoding = popup->currentData().toString();
    return panel->selectedFiles().first();
}

// Picks a file without an encoding chooser and imports it in the recorded encoding. The result is
// false when there is no record, no language, the user declines or cancels, or the import fails.
bool MovieProjectViewController::requestLoadSubtitleFromFile(const QString& language, bool askFirst) {
    if (!m_hasRecord || language.isEmpty()) return false;
    // OK reads "Load", Cancel "Continue": continuing keeps the language's subtitles.
    if (askFirst && !alert(QStringLiteral("Alert"), ZTLocalizedString("LoadExternalSubtitle"), true,
                           QStringLiteral("Load"), QStringLiteral("Continue")))
        return false;
    const QString path = chooseSubtitleFile(language, nullptr);
    if (path.isEmpty()) return false;
    // The editor is closed before the store changes. On failure it stays closed, and on success it
    // is brought back by reopenSubtitleWindowLater.
    hideSubtitleWindow();
    if (!importSubtitleFile(path, language, recordedEncoding(mMovieItem))) {
        alert(QStringLiteral("Alert"), ZTLocalizedString("SubtitleLoadingErr"), false);
        return false;
    }
    reopenSubtitleWindowLater();
    return true;
}

// The encoding guessed for the file at `subtitlePath`, weighed against the movie's encoding type
// and the playback default. When no guess comes back, the recorded encoding is used.
QString MovieProjectViewController::proposedEncoding(const QString& subtitlePath) const {
    return ZTSubTitle::proposedEncoding(subtitlePath, mMovieItem.encodingType(), PlaybackDefaults::subtitleEncoding())
        .value_or(recordedEncoding(mMovieItem));
}

// Lets the user pick a file and its encoding, then imports it. The encoding is stored in the
// record only after a successful import.
bool MovieProjectViewController::requestSubtitleEncoding(const QString& language) {
    if (!m_hasRecord || language.isEmpty()) return false;
    // Proposed at first: the encoding of the subtitle file beside the movie, read on a worker
    // (the movie's drive may sleep); the recorded one when its drive did not answer in time.
    const QString moviePath = mMovieItem.moviePath();
    const QString recorded = mMovieItem.encodingType();
    const QString fallback = PlaybackDefaults::subtitleEncoding();
    const QString kept = recordedEncoding(mMovieItem);
    // The strings are copied into the capture, so the worker reads no member of the pane. The
    // inner value_or covers a file with no proposal, and the outer one covers a worker that has
    // not answered within DialogStart::kAnswerLimit.
    QString encoding = Workers::runAndWait<QString>(
                           [moviePath, recorded, fallback, kept] {
                               return ZTSubTitle::proposedEncoding(ZTSubTitle::fileBesideMovie(moviePath), recorded, fallback)
                                   .value_or(kept);
                           },
                           DialogStart::kAnswerLimit)
                           .value_or(kept);
    const QString path = chooseSubtitleFile(language, &encoding);
    if (path.isEmpty()) return false;
    hideSubtitleWindow();
    if (!importSubtitleFile(path, language, encoding)) {
        // The editor is reopened only when the alert returns true. Otherwise it stays closed.
        if (alert(QStringLiteral("Alert"), ZTLocalizedString("SubtitleReadingErr"), false)) reopenSubtitleWindowLater();
        return false;
    }
    // Written only after a successful parse, so a file that fails to read in the new encoding
    // keeps the old encoding recorded.
    mMovieItem.itemDict().set(QStringLiteral("SubtitleEncoding"), Value(encoding));
    reopenSubtitleWindowLater();
    return true;
}

// After 700 ms the host's showSubtitleWindow is called, if one is set; when it is empty, nothing
// happens.
void MovieProjectViewController::reopenSubtitleWindowLater() {
    // The editor comes back a moment later; with the pane as context the call is dropped
    // when the pane has gone meanwhile.
    QTimer::singleShot(700, this, [this] {
        if (m_hosted.showSubtitleWindow) m_hosted.showSubtitleWindow();
    });
}

// Parses the file in the given encoding and hands the cues to the movie view for `language` in the
// project folder. It then turns subtitles on and records the language. It fails without changing
// anything when there is no record, the language is not valid, or no project folder is set.
bool MovieProjectViewController::importSubtitleFile(const QString& path, const QString& language,
                                                   const QString& encoding) {
    if (!m_hasRecord || !SubtitleStore::isValidLanguage(language) || m_projectFolder.isEmpty()) return false;
    const ZTSubTitle parsed(path, encoding);
    const Value items = parsed.subTitleItems();
    // A parse that yields no cues, for example text read in the wrong encoding, counts as a
    // failure, so the old store is kept.
    if (items.size() == 0) return false;
    // The new store is written whole over the old one (atomically), so a failed write
    // keeps the old subtitles; nothing is deleted first.
    mMovieView->loadSubtitle(items.deepCopy(), false, m_projectFolder, language);
    toggleSubtitleAction(true);
    // The saved LastPlayedFrame is used only when it is stored as a number.
    if (useLastSavedFrame()) {
        const Value last = mMovieItem.itemDict().value(QStringLiteral("LastPlayedFrame"));
        if (last.isNumber()) mMovieView->moveToPlayedFrame(last.toInt64());
    }
    // The volume sliders keep showing the movie's own volume.
    Value record = mMovieItem.itemDict();
    // showSubtitleWindowAction reads SubtitleLang only when HasCaption is true, and this import
    // does not set HasCaption.
    record.set(QStringLiteral("SubtitleLang"), Value(language));
    mMovieItem.setDateModified(QDateTime::currentDateTime());
    return true;
}

// ---- The subtitle editor ----------------------------------------------------------------------

bool MovieProjectViewController::isSubtitleWindowShown() const {
    // Only an editor that exists, is visible and has this pane as its delegate counts, so an
    // editor serving another pane gives false.
    SubtitleController* editor = SubtitleController::existingController();
    return editor && editor->isVisible() && editor->delegate() == this;
}

// Shows the pressed or plain list image. It does nothing when there is no tool view or no toggle
// button.
void MovieProjectViewController::setSubtitleToggleImage(bool open) {
    if (Button* b = mSubtitleToolView ? mSubtitleToolView->toggleSubtitleButton() : nullptr)
        b->setImage(NamedImage::image(open ? QStringLiteral("30-25_sublist_p") : QStringLiteral("30-25_sublist")));
}

// A failed store read gives the editor an empty dictionary instead of leaving it with the previous
// language's lines.
void MovieProjectViewController::loadEditor(SubtitleController* editor, const QString& language) {
    const SubtitleStore::ReadResult store = SubtitleStore::read(m_projectFolder, language);
    editor->loadSubtitleData(store.ok() ? store.store : Value::dict(), mMovieView->currentFps(),
                             mMovieView->currentTime().scale, m_projectFolder, language,
                             mMovieItem.itemDict().value(QStringLiteral("Name")).toString());
}

// Acts as a toggle. When the editor is shown, it is hidden and section play ends. Otherwise the
// shared editor is taken over with this pane as its delegate, and it opens on the recorded
// language if HasCaption is set, or on the default language if not.
void MovieProjectViewController::showSubtitleWindowAction() {
    if (!m_hasRecord || !mMovieView || !mMovieView->isMovieLoaded()) return;
    if (isSubtitleWindowShown()) {
        setSubtitleToggleImage(false);
        hideSubtitleWindow();
        mMovieView->setSectionPlayMode(false);
        return;
    }
    setSubtitleToggleImage(true);
    SubtitleController* editor = SubtitleController::sharedController();
    editor->setDelegate(this);
    const Value record = mMovieItem.itemDict();
    const QString language = record.value(QStringLiteral("HasCaption")).toBool()
                                 ? record.value(QStringLiteral("SubtitleLang")).toString()
                                 : PlaybackDefaults::subtitleLanguage();
    loadEditor(editor, language);
    editor->showWindow(mMainView);
    if (useLastSavedFrame())
        NotificationCenter::defaultCenter().postNotification(
            ZTNotification::UpdatePlayIndexTimeValue,
            Value(static_cast<long long>(record.value(QStringLiteral("LastPlayedFrame")).toInt64())));
}

// Detaches and closes the editor only when it belongs to this pane. The print window is closed
// whoever opened it.
void MovieProjectViewController::hideSubtitleWindow() {
    if (SubtitleController* editor = SubtitleController::existingController(); editor && editor->delegate() == this) {
        editor->setDelegate(nullptr);
        if (editor->isVisible()) editor->closeWindow();
        setSubtitleToggleImage(false);
        if (mMovieView) mMovieView->setSectionPlayMode(false);
    }
    if (SubtitlePrintController* print = SubtitlePrintController::existingController(); print && print->isVisible())
        print->close();
}

// Returns true when the editor is in an edit mode and has taken the play or stop. The caller then
// does not toggle playback itself.
bool MovieProjectViewController::handToggleToSubtitleEditor(bool play) {
    // While the editor edits a span, the play toggle plays that span.
    SubtitleController* editor = isSubtitleWindowShown() ? SubtitleController::existingController() : nullptr;
    if (!editor || !editor->editMode()) return false;
    if (play) editor->playMovieAction();
    else editor->stopMovieAction();
    return true;
}

// Sets a section from `start` that runs as long as the stored default duration. For example, with
// scale 600, start 1000 and the default of 5 s, the end is 1000 + 5 × 600 = 4000, clipped to the
// movie's duration value.
void MovieProjectViewController::startNewLine(int64_t start, int editMode) {
    SubtitleController* editor = SubtitleController::existingController();
    if (!editor || !mMovieView) return;
    const QString key = SettingsKey::ZTSUBTITLEDURATION;
    // The 5-second default applies only when the key is absent. A stored value, even 0, is used as
    // it stands.
    const long long seconds = UserDefaults::standard().objectForKey(key).isNull() ? 5 : UserDefaults::standard().integerForKey(key);
    const MediaTime duration = mMovieView->currentQTTime();
    // The line ends its length later, or at the movie's end.
    const int64_t end = std::min<int64_t>(start + int64_t(seconds) * duration.scale, duration.value);
    mMovieView->setSectionPlayMode(true);
    (void)editMode;
    mMovieView->setSectionStartValue(start);
    mMovieView->setSectionEndValue(end);
    editor->setStartTime(start, end);
    mMovieView->moveToPlayedFrame(start);
}

// Opens the editor if needed. When it has no languages, the alert can lead on to adding one and no
// line is started. Otherwise a line starts at the current time in edit mode 1.
void MovieProjectViewController::addSubtitleAction() {
    if (!mMovieView || !mMovieView->isMovieLoaded()) return;
    if (!isSubtitleWindowShown()) showSubtitleWindowAction();
    SubtitleController* editor = SubtitleController::existingController();
    if (!editor) return;
    if (editor->subtitleList().isEmpty()) {
        if (alert(QStringLiteral("Alert"), ZTLocalizedString("SubtitleAddLangErrMsg"), false)) editor->addLanguageAction();
        return;
    }
    startNewLine(mMovieView->currentTime().value, 1);
}

void MovieProjectViewController::subtitleWillAdd(SubtitleController* editor) {
    if (!mMovieView) return;
    // Edit mode 0 means no line is being edited, so section play ends instead of a new line
    // starting.
    if (editor->editMode() == 0) {
        mMovieView->setSectionPlayMode(false);
        return;
    }
    startNewLine(mMovieView->currentTime().value, editor->editMode());
}

// Called as the section plays. Before the end it only moves the editor's playhead. At or past the
// end it stops playback, then either loops back to the start (repeat mode) or parks at the end.
void MovieProjectViewController::movieSectionDidUpdate(ZTQTMovieView* view) {
    SubtitleController* editor = SubtitleController::existingController();
    if (!view || !view->isSectionPlayMode() || !editor) return;
    const int64_t now = view->currentTime().value;
    const int64_t markIn = view->markInValue(), markOut = view->markOutValue();
    // Marks win over the section; a mark-out of 0 counts as unset.
    const bool marks = markIn >= 0 && markOut > 0;
    const int64_t from = marks ? markIn : view->sectionStartValue();
    const int64_t to = marks ? markOut : view->sectionEndValue();
    if (now < to) {
        editor->updatePlayHeadIndex(now);
        return;
    }
    stopAction(nullptr);
    if (editor->repeatMode()) {
        view->moveToPlayedFrame(from);
        playAction(nullptr);
        editor->updatePlayHeadIndex(from);
    } else {
        view->moveToPlayedFrame(to);
        editor->updatePlayHeadIndex(to);
    }
}

// A nonzero edit mode plays just the edited line's span, starting from its beginning.
void MovieProjectViewController::subtitleDidChangedEditMode(SubtitleController* editor) {
    if (!mMovieView) return;
    if (editor->editMode() == 0) {
        mMovieView->setSectionPlayMode(false);
        return;
    }
    mMovieView->setSectionPlayMode(true);
    mMovieView->setSectionStartValue(editor->subtitleStartTimeValue());
    mMovieView->setSectionEndValue(editor->subtitleEndTimeValue());
    mMovieView->moveToPlayedFrame(editor->subtitleStartTimeValue());
}

// Mirrors the editor's play mode on the movie.
void MovieProjectViewController::subtitlePlaybackDidChange(SubtitleController* editor) {
    if (editor->playMode()) playAction(nullptr);
    else stopAction(nullptr);
}

void MovieProjectViewController::subtitleFrameDidChange(SubtitleController* editor) {
    if (mMovieView) mMovieView->moveToPlayedFrame(editor->currentTimeValue());
}

void MovieProjectViewController::subtitleSelectionDidChange(SubtitleController* editor) {
    if (!mMovieView) return;
    if (mMovieView->playRate()) stopAction(nullptr);
    mMovieView->moveToPlayedFrame(editor->selectedTimeValue());
}

// Both marks go to 0. Since movieSectionDidUpdate treats a mark-out of 0 as unset, the section
// bounds apply again.
void MovieProjectViewController::subtitleResetMarkInAndOut(SubtitleController* editor) {
    if (!mMovieView) return;
    mMovieView->setMarkInValue(0);
    mMovieView->setMarkOutValue(0);
    mMovieView->moveToPlayedFrame(editor->subtitleStartTimeValue());
}

void MovieProjectViewController::subtitleMarkInChanged(SubtitleController* editor) {
    if (mMovieView) mMovieView->setMarkInValue(editor->markInValue());
}

void MovieProjectViewController::subtitleMarkOutChanged(SubtitleController* editor) {
    if (mMovieView) mMovieView->setMarkOutValue(editor->markOutValue());
}

// Reloads the movie and the editor for the editor's current language. When the language has fewer
// than two characters, there is no record, or its store cannot be read, nothing changes, and only
// an added language raises an alert.
void MovieProjectViewController::reloadLanguage(SubtitleController* editor, bool added) {
    const QString language = editor->subtitleLanguage();
    const SubtitleStore::ReadResult store = SubtitleStore::read(m_projectFolder, language);
    if (language.size() < 2 || !m_hasRecord || !store.ok()) {
        if (added) alert(QStringLiteral("Alert"), ZTLocalizedString("SubtitleNotFound"), false);
        return;
    }
    Value record = mMovieItem.itemDict();
    record.set(QStringLiteral("SubtitleLang"), Value(language));
    // Only a newly added language marks the record as captioned and touches its modification date.
    if (added) {
        record.set(QStringLiteral("HasCaption"), Value(true));
        mMovieItem.setDateModified(QDateTime::currentDateTime());
    }
    mMovieView->loadSubtitle(store.store, true, m_projectFolder, language);
    toggleSubtitleAction(true);
    loadEditor(editor, language);
    // Seeks to the time already shown without moving the playhead, so the new language's cue for
    // this frame is displayed.
    mMovieView->moveToPlayedFrame(mMovieView->currentTime().value);
    // A new language with an empty store makes the editor offer to load a file.
    if (added && store.store.isEmpty()) editor->askSubtitleLoadAction();
}

void MovieProjectViewController::subtitleDidChangedLanguage(SubtitleController* editor) { reloadLanguage(editor, false); }

void MovieProjectViewController::subtitleDidAddedLanguage(SubtitleController* editor) { reloadLanguage(editor, true); }

void MovieProjectViewController::subtitleDateModified(SubtitleController*) {
    if (m_hasRecord) mMovieItem.setDateModified(QDateTime::currentDateTime());
}

// Gives focus back to the movie view when it is full screen, or else to the pane's window.
void MovieProjectViewController::subtitleWillClose(SubtitleController*) {
    setSubtitleToggleImage(false);
    if (!mMovieView) return;
    mMovieView->setSectionPlayMode(false);
    if (mMovieView->isInFullScreenMode()) mMovieView->setFocus();
    else if (mMainView && mMainView->window()) mMainView->window()->activateWindow();
}

void MovieProjectViewController::requestAddChapter(SubtitleController*) { addChapterAction(); }

void MovieProjectViewController::requestDetectSubtitleFromFile(SubtitleController* editor) {
    if (!editor->requestSubtitleFromFile() || !m_hasRecord) return;
    // Answers 1 when a subtitle file lies beside the movie and 0 when none does.
    editor->setResponseFromSubtitle(true, currentMovieSubtitlePath(mMovieItem.moviePath()).isEmpty() ? 0 : 1);
}

void MovieProjectViewController::requestLoadSubtitleFromFile(SubtitleController* editor) {
    if (!editor->forceLoadSubtitle() || !m_hasRecord || !editor->isVisible() || editor->subtitleLanguage().isNull()) return;
    // The question before loading is asked exactly when the editor's loadFileSubtitle is false.
    requestLoadSubtitleFromFile(QString(editor->subtitleLanguage()), !editor->loadFileSubtitle());
}

void MovieProjectViewController::requestSubtitleEncoding(SubtitleController* editor) {
    requestSubtitleEncoding(QString(editor->subtitleLanguage()));
}
