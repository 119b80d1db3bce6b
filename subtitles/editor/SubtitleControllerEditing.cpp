// The editing operations of the editor window: edit, Next/Previous, add, delete, merge
// and split. Each one changes the store through the writer (SubtitleEditing holds the
// rules); afterwards the list is read back from the store, so nothing later works
// from entries the write has changed, and the client hears of it.
#include "subtitles/editor/SubtitleController.h"

#include "subtitles/editor/SubtitleControllerDelegate.h"

#include "controls/Button.h"
#include "platform/graphics/Text.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTableView>

#include <cmath>

using SubtitleEditing::Outcome;
using SubtitleStore::ReadResult;

namespace {
// Key under which each entry stores its identity. Delete, merge, split and Next/Previous find
// entries by this key, because row indices can shift once the list is read back from the store.
const QString kId = QStringLiteral("id");
// Shown in both split-half fields until split() computes a complete set of split points.
const QString kUnset = QStringLiteral("--:--:--:-- ~ --:--:--:--");
}  // namespace

// Gathers everything a save of the edit pane needs: the one selected entry, the pane's text, and
// each mark as a set flag with its frame and time value. Both the check in validateEditItem and
// the write in saveChangedSubtitleContents work from this same snapshot.
SubtitleEditing::PendingEdit SubtitleController::pendingEdit() const {
    SubtitleEditing::PendingEdit edit;
    edit.entry = entryAt(singleSelectedRow());
    edit.text = mSubtitleTextView->toPlainText();
    edit.in = {mIsChangedMarkIn, mNewMarkInFrame, mNewMarkInTimeValue};
    edit.out = {mIsChangedMarkOut, mNewMarkOutFrame, mNewmarkOutTimeValue};
    return edit;
}

// Keeps the length counter in step with the text view. The length is the QString size of the plain
// text, and the counter turns red once it passes SubtitleEditing::kMaxTextLength and white
// otherwise.
void SubtitleController::textDidChange() {
    const int length = int(mSubtitleTextView->toPlainText().size());
    mSubtitleTextLengthField->setText(QString::number(length));
    QPalette pal = mSubtitleTextLengthField->palette();
    pal.setColor(QPalette::WindowText, length > SubtitleEditing::kMaxTextLength ? Qt::red : Qt::white);
    mSubtitleTextLengthField->setPalette(pal);
}

// ---- Edit ---------------------------------------------------------------------------------

void SubtitleController::editSubtitleAction() { updateEditMode(); }

// With exactly one row selected, this opens the edit pane for that entry. Otherwise it stays in
// the current pane, restores the span from the stored start and end, and empties the text. It
// clears the marks, turns repeat off and tells the client in both cases, then sets a new in-mark.
void SubtitleController::updateEditMode() {
    const int row = singleSelectedRow();
    if (row >= 0) {
        // Selecting the row again fills the pane from its entry.
        mSubtitleTableView->clearSelection();
        selectRow(row);
        setWindowTitle(ZTLocalizedString("EditSubtitle"));
        changeContentView(1);
        // A later save from this pane rewrites the selected entry instead of adding one;
        // setStartTime sets this to true for the add pane.
        m_saveAddsNewEntry = false;
        mEditMode = true;
        mRepeatMode = false;
        resetMarkInAndOutValues();
        repeatAction(false);
        send(&SubtitleControllerDelegate::subtitleDidChangedEditMode);
        return;
    }
    setSpan(mSubtitleStartTimeValue, mSubtitleEndTimeValue);
    mSubtitleTextView->clear();
    resetMarkInAndOutValues();
    repeatAction(false);
    send(&SubtitleControllerDelegate::subtitleDidChangedEditMode);
    markIn();
}

// With no single selected row there is nothing to check, so this passes. Otherwise
// SubtitleEditing::holdsChange decides from the pending edit.
bool SubtitleController::validateEditItem() const {
    if (singleSelectedRow() < 0) return true;
    return SubtitleEditing::holdsChange(pendingEdit());
}

// The write goes through runStoreChange in two steps. The first closure builds the outcome from
// the store as read, using the edit copied by value, so later typing cannot alter it. The second
// closure gets the outcome and whether the store was written. The caller's `then` receives that
// written flag, or false at once when there is no entry to save.
void SubtitleController::saveChangedSubtitleContents(std::function<void(bool written)> then) {
    const SubtitleEditing::PendingEdit edit = pendingEdit();
    if (!edit.entry.isDict()) {
        if (then) then(false);
        return;
    }
    runStoreChange([edit](const ReadResult& current) { return SubtitleEditing::saveEdit(current, edit); },
                   [this, then](const Outcome& outcome, bool written) {
                       // An alert from the outcome is shown whether or not the store was written.
                       if (!outcome.alertKey.isEmpty()) showInformation(outcome.alertKey);
                       if (written) {
                           // Marks are cleared and the list is read again only after an actual
                           // write.
                           resetMarkInAndOutValues();
                           reloadFromStore();
                       }
                       if (then) then(written);
                   });
}

// Tag 1 saves. Any other tag discards the pane's text and returns to the list without writing.
void SubtitleController::saveChangesSubtitleAction(int tag) {
    if (tag == 1) {
        // An edit that fails the check is dropped silently and the pane stays open.
        if (!validateEditItem()) return;
        saveChangedSubtitleContents([this](bool written) {
            // A refused edit (another entry's frame) keeps the pane open to be mended.
            if (!written) return;
            // The client reloads from the store only after a successful write.
            send(&SubtitleControllerDelegate::subtitleDidChangedLanguage);
            mSubtitleTextView->clear();
            showSubtitleListView();
        });
        return;
    }
    mSubtitleTextView->clear();
    showSubtitleListView();
}

// Refills the pane through updateEditMode, then tells the client that the marks were cleared so it
// can clear its own.
void SubtitleController::resetAction() {
    updateEditMode();
    send(&SubtitleControllerDelegate::subtitleResetMarkInAndOut);
}

// ---- Next / Previous ---------------------------------------------------------------------------

void SubtitleController::selectNextItem() {
    // With nothing selected this starts at row 0. Otherwise it moves one row down, so row 4 leads
    // to row 5.
    const int row = singleSelectedRow();
    openRowAfterSaving(row < 0 ? 0 : row + 1);
}

void SubtitleController::selectPreviousItem() {
    const int row = singleSelectedRow();
    // std::max keeps row 0 at row 0. With nothing selected the target is also row 0.
    openRowAfterSaving(row < 0 ? 0 : std::max(0, row - 1));
}

// Opens the target row in the edit pane, first saving any pending edit of the current row.
void SubtitleController::openRowAfterSaving(int target) {
    // The key is read before any save, while the target index still refers to the list the user
    // saw.
    const QString targetId = entryAt(target).value(kId).toString();
    const auto open = [this, target, targetId] {
        // The save read the list again: find the entry by its key.
        int at = target;
        // If no reloaded entry carries the key, the original index is used. If several carry it,
        // the last one wins.
        for (size_t i = 0; i < mSubtitleArray.size(); ++i)
            if (mSubtitleArray.at(i).value(kId).toString() == targetId) at = int(i);
        selectRow(at);
        resetMarkInAndOutValues();
        // updateEditMode then opens the newly selected row, or resets the span if no single row
        // ended up selected.
        updateEditMode();
    };
    // The pending edit is saved without telling the client; the list is read again
    // after it, so a later save never works from the entry as it was.
    if (singleSelectedRow() >= 0 && validateEditItem())
        saveChangedSubtitleContents([open](bool) { open(); });
    else
        open();
}

// ---- Add ------------------------------------------------------------------------------------------

void SubtitleController::addSubtitleAction() {
    // Only prepares the editor state. The add pane opens when the client answers subtitleWillAdd
    // with setStartTime.
    mEditMode = true;
    mRepeatMode = false;
    resetMarkInAndOutValues();
    repeatAction(false);
    send(&SubtitleControllerDelegate::subtitleWillAdd);
}

void SubtitleController::setStartTime(int64_t startTimeValue, int64_t endTimeValue) {
    // A span of no length has no positions in it (every place on the scrubber would
    // divide by zero): nothing to add there.
    if (endTimeValue <= startTimeValue) {
        showInformation(QStringLiteral("SubtitleSpanErr"));
        return;
    }
    // Called once before the span is replaced and again after the pane switch, so no mark from the
    // old span survives either step.
    resetMarkInAndOutValues();
    setSpan(startTimeValue, endTimeValue);
    mSubtitleTextView->clear();
    mSubtitleTextView->setFont(Fonts::system(10.0));
    setWindowTitle(ZTLocalizedString("AddSubtitle"));
    changeContentView(1);
    mEditMode = true;
    mRepeatMode = false;
    resetMarkInAndOutValues();
    repeatAction(false);
    send(&SubtitleControllerDelegate::subtitleDidChangedEditMode);
    {
        // The selection model's signals are blocked while the selection is cleared, so no
        // selection-change handler runs here.
        QSignalBlocker block(mSubtitleTableView->selectionModel());
        mSubtitleTableView->clearSelection();
    }
    mSelectedTimeValue = 0;
    // From now on a save adds a new entry instead of rewriting a selected one.
    m_saveAddsNewEntry = true;
    markIn();
    activateWindow();
}

// Both marks must be set and the text must be non-empty before anything reaches the store;
// otherwise the user sees SubtitleAddErrMsg.
void SubtitleController::saveNewSubtitleAction() {
    const QString text = mSubtitleTextView->toPlainText();
    const SubtitleEditing::Mark in{mIsChangedMarkIn, mNewMarkInFrame, mNewMarkInTimeValue};
    const SubtitleEditing::Mark out{mIsChangedMarkOut, mNewMarkOutFrame, mNewmarkOutTimeValue};
    if (!in.set || !out.set || text.isEmpty()) {
        showInformation(QStringLiteral("SubtitleAddErrMsg"));
        return;
    }
    runStoreChange([in, out, text](const ReadResult& current) { return SubtitleEditing::addEntry(current, in, out, text); },
                   [this](const Outcome& outcome, bool written) {
                       // When the outcome carries an alert, it is shown and the callback ends
                       // there: no reload, and the add pane stays open.
                       if (!outcome.alertKey.isEmpty()) {
                           showInformation(outcome.alertKey);
                           return;
                       }
                       if (!written) return;
                       reloadFromStore();
                       send(&SubtitleControllerDelegate::subtitleDidChangedLanguage);
                       mSubtitleTextView->clear();
                       showSubtitleListView();
                       activateWindow();
                   });
}

// ---- Delete -----------------------------------------------------------------------------------------

void SubtitleController::deleteSubtitleAction() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) return;
    // The message is singular or plural by the number of selected rows, and that count fills its
    // argument.
    const QString message = ZTLocalizedString(rows.size() == 1 ? "SubtitleDelete" : "SubtitlesDelete").arg(rows.size());
    if (!ask(message)) return;
    // By key: an entry whose key is not its start frame (older or hand-made stores) is
    // deleted too.
    QStringList ids;
    for (int row : rows) ids << entryAt(row).value(kId).toString();
    // Rows whose entries have no key are dropped. If none are left, nothing is written.
    ids.removeAll(QString());
    if (ids.isEmpty()) return;
    // Deleting raises no alert of its own. The list is read again and the client told only after a
    // write.
    runStoreChange([ids](const ReadResult& current) { return SubtitleEditing::deleteEntries(current, ids); },
                   [this](const Outcome&, bool written) {
                       if (!written) return;
                       reloadFromStore();
                       send(&SubtitleControllerDelegate::subtitleDidChangedLanguage);
                   });
}

// ---- Merge ------------------------------------------------------------------------------------------

void SubtitleController::mergeSubtitleAction() {
    resetSearchField();
    const QList<int> rows = selectedRows();
    // A merge needs at least two selected rows, and they must be consecutive according to
    // SubtitleEditing::areConsecutive.
    if (rows.size() < 2) return;
    if (!SubtitleEditing::areConsecutive(rows)) {
        showInformation(QStringLiteral("SubtitleOutOfSequenceErr"));
        return;
    }
    QStringList ids;
    // Keys are collected before the confirmation and passed by value to the store change.
    for (int row : rows) ids << entryAt(row).value(kId).toString();
    if (!ask(ZTLocalizedString("SubtitleMerge").arg(rows.size()))) return;
    // This row index is selected again after the merge, whether or not the store was written.
    const int firstRow = rows.first();
    runStoreChange([ids](const ReadResult& current) { return SubtitleEditing::mergeEntries(current, ids); },
                   [this, firstRow](const Outcome& outcome, bool written) {
                       if (!outcome.alertKey.isEmpty()) showInformation(outcome.alertKey);
                       if (written) {
                           reloadFromStore();
                           // subtitleDateModified goes out before subtitleDidChangedLanguage, the
                           // order the client expects for a merge.
                           send(&SubtitleControllerDelegate::subtitleDateModified);
                           send(&SubtitleControllerDelegate::subtitleDidChangedLanguage);
                       }
                       mSubtitleTableView->clearSelection();
                       selectRow(firstRow);
                       activateWindow();
                   });
}

// ---- Split -------------------------------------------------------------------------------------------

void SubtitleController::updateSplitFields() {
    // Shows the span's start and end. The current-position field starts at the span's start, and
    // both halves show as unset.
    const int64_t start = mSubtitleStartTimeValue, end = mSubtitleEndTimeValue;
    mSubtitleSplitStartField->setText(ZTLocalizedString("SubtitleStartMsg") + formatedTimeCode(start, true));
    mSubtitleSplitCurrentField->setText(formatedTimeCode(start, true));
    mSubtitleSplitEndField->setText(ZTLocalizedString("SubtitleEndMsg") + formatedTimeCode(end, true));
    mSubtitleSplitFirstField->setText(kUnset);
    mSubtitleSplitSecondField->setText(kUnset);
}

// Opens the split pane for the one selected entry. Its stored start and end become the editor's
// span, and entries too short for SubtitleEditing::canSplit at mTimeScale are refused.
void SubtitleController::splitSubtitleAction() {
    const int row = singleSelectedRow();
    if (row < 0) return;
    resetSearchField();
    const Value entry = entryAt(row);
    const int64_t start = entry.value(QStringLiteral("startTimeValue")).toInt64();
    const int64_t end = entry.value(QStringLiteral("endTimeValue")).toInt64();
    if (!SubtitleEditing::canSplit(start, end, mTimeScale)) {
        showInformation(QStringLiteral("SubtitleSplitDurErr"));
        return;
    }
    mEditMode = true;
    mRepeatMode = false;
    resetMarkInAndOutValues();
    // Save stays disabled until split() finds a complete set of split points; the two play buttons
    // are held back the same way.
    mSubtitleSplitSaveBtn->setEnabled(false);
    mSubtitleStartTimeValue = start;
    mSubtitleEndTimeValue = end;
    {
        QSignalBlocker block(mSubtitleSplitSlider);
        // The slider runs over the span, relative to its start.
        mSubtitleSplitSlider->setRange(0, int(std::min<int64_t>(end - start, INT32_MAX)));
        mSubtitleSplitSlider->setValue(0);
    }
    setWindowTitle(ZTLocalizedString("SplitSubtitle"));
    changeContentView(2);
    mSubtitleSplitTextView->setPlainText(entry.value(QStringLiteral("content")).toString());
    mSubtitleSplitFirstPlayBtn->setEnabled(false);
    mSubtitleSplitSecondPlayBtn->setEnabled(false);
    updateSplitFields();
    send(&SubtitleControllerDelegate::subtitleDidChangedEditMode);
}

// Restores the span from the entry, because playing a split half overwrites the start, end and
// current time values. It also puts the slider back to 0 and disables Save and play until split()
// runs again.
void SubtitleController::resetSplitAction() {
    const int row = singleSelectedRow();
    if (row < 0) return;
    const Value entry = entryAt(row);
    mRepeatMode = false;
    resetMarkInAndOutValues();
    mSubtitleSplitSaveBtn->setEnabled(false);
    mSubtitleStartTimeValue = entry.value(QStringLiteral("startTimeValue")).toInt64();
    mSubtitleEndTimeValue = entry.value(QStringLiteral("endTimeValue")).toInt64();
    {
        QSignalBlocker block(mSubtitleSplitSlider);
        mSubtitleSplitSlider->setValue(0);
    }
    mSubtitleSplitFirstPlayBtn->setEnabled(false);
    mSubtitleSplitSecondPlayBtn->setEnabled(false);
    updateSplitFields();
    send(&SubtitleControllerDelegate::subtitleDidChangedEditMode);
}

// Moves the play head to the scrubbed time and echoes that time in the current-position field.
void SubtitleController::scrubbSplitAction(int64_t timeValue) {
    updateSubtitleFrameDidChange(timeValue);
    mSubtitleSplitCurrentField->setText(formatedTimeCode(timeValue, true));
}

void SubtitleController::split() {
    const int row = singleSelectedRow();
    if (row < 0) return;
    const Value entry = entryAt(row);
    const int64_t lo = entry.value(QStringLiteral("startTimeValue")).toInt64();
    const int64_t hi = entry.value(QStringLiteral("endTimeValue")).toInt64();
    // The slider value is relative to the entry's start. With lo 1000 and slider 1500, the split
    // point v is 2500.
    const int64_t v = lo + mSubtitleSplitSlider->value();
    if (!SubtitleEditing::isSplitPointInside(v, lo, hi, clock())) {
        showInformation(QStringLiteral("SubtitleSplitDurErr"));
        mSubtitleSplitSaveBtn->setEnabled(false);
        return;
    }
    const SubtitleEditing::SplitPoints p = SubtitleEditing::splitPoints(lo, hi, v, clock());
    // All eight halves' frames and times are kept in members, because the play actions and
    // saveSplitAction read them later.
    mNewSplitFirstInFrame = p.firstIn.frame;
    mNewSplitFirstInTimeValue = p.firstIn.timeValue;
    mNewSplitFirstOutFrame = p.firstOut.frame;
    mNewSplitFirstOutTimeValue = p.firstOut.timeValue;
    mNewSplitSecondInFrame = p.secondIn.frame;
    mNewSplitSecondInTimeValue = p.secondIn.timeValue;
    mNewSplitSecondOutFrame = p.secondOut.frame;
    mNewSplitSecondOutTimeValue = p.secondOut.timeValue;
    // The play head moves to the split point even when the points turn out incomplete.
    updateSubtitleFrameDidChange(v);
    // Incomplete points leave the half fields and buttons as they already were.
    if (!p.isComplete()) return;
    mSubtitleSplitFirstField->setText(
        QStringLiteral("%1 ~ %2").arg(formatedTimeCode(p.firstIn.timeValue, true), formatedTimeCode(p.firstOut.timeValue, true)));
    mSubtitleSplitSecondField->setText(
        QStringLiteral("%1 ~ %2").arg(formatedTimeCode(p.secondIn.timeValue, true), formatedTimeCode(p.secondOut.timeValue, true)));
    mSubtitleSplitSaveBtn->setEnabled(true);
    mSubtitleSplitFirstPlayBtn->setEnabled(true);
    mSubtitleSplitSecondPlayBtn->setEnabled(true);
}

// Plays the first half. It points the span and play head at the first half, sets play mode, and
// sends the edit-mode change before the playback change. The client then reads the new span when
// it starts playing.
void SubtitleController::playFirstSplitPosition() {
    if (mNewSplitFirstInFrame < 0 || mNewSplitFirstOutFrame <= 0) return;
    mSubtitleStartTimeValue = mNewSplitFirstInTimeValue;
    mSubtitleEndTimeValue = mNewSplitFirstOutTimeValue;
    mSubtitleCurrentTimeValue = mSubtitleStartTimeValue;
    mPlayMode = true;
    send(&SubtitleControllerDelegate::subtitleDidChangedEditMode);
    send(&SubtitleControllerDelegate::subtitlePlaybackDidChange);
}

void SubtitleController::playSecondSplitPosition() {
    // Same as the first half, except the guard looks at the second half's time values, not its
    // frames.
    if (mNewSplitSecondInTimeValue < 0 || mNewSplitSecondOutTimeValue <= 0) return;
    mSubtitleStartTimeValue = mNewSplitSecondInTimeValue;
    mSubtitleEndTimeValue = mNewSplitSecondOutTimeValue;
    mSubtitleCurrentTimeValue = mSubtitleStartTimeValue;
    mPlayMode = true;
    send(&SubtitleControllerDelegate::subtitleDidChangedEditMode);
    send(&SubtitleControllerDelegate::subtitlePlaybackDidChange);
}

// Any tag other than 1 returns to the list without writing.
void SubtitleController::saveSplitAction(int tag) {
    if (tag != 1) {
        showSubtitleListView();
        return;
    }
    const int row = singleSelectedRow();
    // Nothing is saved unless a row is selected and split() has stored positive frames for the
    // first out, second in and second out points.
    if (row < 0 || mNewSplitFirstOutFrame <= 0 || mNewSplitSecondInFrame <= 0 || mNewSplitSecondOutFrame <= 0) return;
    const QString id = entryAt(row).value(kId).toString();
    SubtitleEditing::SplitPoints p;
    // Each point is rebuilt as a set mark from the values split() stored.
    p.firstIn = {true, mNewSplitFirstInFrame, mNewSplitFirstInTimeValue};
    p.firstOut = {true, mNewSplitFirstOutFrame, mNewSplitFirstOutTimeValue};
    p.secondIn = {true, mNewSplitSecondInFrame, mNewSplitSecondInTimeValue};
    p.secondOut = {true, mNewSplitSecondOutFrame, mNewSplitSecondOutTimeValue};
    runStoreChange([id, p](const ReadResult& current) { return SubtitleEditing::saveSplit(current, id, p); },
                   [this](const Outcome& outcome, bool written) {
                       if (!outcome.alertKey.isEmpty()) showInformation(outcome.alertKey);
                       // A refused split shows its alert and keeps the split pane open. A written
                       // one reloads the list, tells the client and returns to the list.
                       if (!written) return;
                       reloadFromStore();
                       send(&SubtitleControllerDelegate::subtitleDidChangedLanguage);
                       showSubtitleListView();
                   });
}
