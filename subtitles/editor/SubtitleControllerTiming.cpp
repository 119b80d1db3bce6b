// The edit pane's timing controls: the span's play head, playing and looping the span,
// frame steps, the in and out marks on the scrubber, and the time-code fields. The
// editor never touches the movie: it moves its own play head and asks the client to
// follow (subtitleFrameDidChange, subtitlePlaybackDidChange).
#include "subtitles/editor/SubtitleController.h"

#include "subtitles/editor/SubtitleControllerDelegate.h"

#include "controls/Button.h"
#include "platform/graphics/Text.h"
#include "utilities/ZTFunctions.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <cmath>

namespace {
// This is the placeholder shown when a mark is cleared. currentChangedDuringDrag checks for it
// with endsWith, so a cleared field keeps it.
const QString kCleared = QStringLiteral("--:--:--:--");
}

// All callers in this file pass withFrame as true, so fields show frames.
QString SubtitleController::formatedTimeCode(int64_t timeValue, bool withFrame) const {
    return SubtitleEditing::timeCode(timeValue, clock(), withFrame);
}

int64_t SubtitleController::frameForTimeValue(int64_t timeValue) const { return clock().frameAt(timeValue); }
int64_t SubtitleController::timeValueForFrame(int64_t frame) const { return clock().timeAt(frame); }

// ---- Fields -------------------------------------------------------------------------------

void SubtitleController::paintMarkField(QLabel* field, const QString& caption, const QString& timeCode, bool set, bool right) {
    // The text is the caption followed by the time code. A set mark is painted light grey and an
    // unset one dim grey; only the horizontal alignment varies.
    field->setText(caption + timeCode);
    QPalette pal = field->palette();
    pal.setColor(QPalette::WindowText, set ? QColor::fromRgbF(0.8f, 0.8f, 0.8f) : QColor::fromRgbF(0.4f, 0.4f, 0.4f));
    field->setPalette(pal);
    field->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

// These build exactly the text paintMarkField writes, so markIn and markOut can compare field text
// to find a mark on the same displayed frame.
QString SubtitleController::markInText(const QString& timeCode) const { return ZTLocalizedString("SubtitleInMsg") + timeCode; }
QString SubtitleController::markOutText(const QString& timeCode) const { return ZTLocalizedString("SubtitleOutMsg") + timeCode; }

void SubtitleController::updateNewStartTime(const QString& timeCode) {
    paintMarkField(mSubtitleMarkInField, ZTLocalizedString("SubtitleInMsg"), timeCode, mIsChangedMarkIn, false);
}

void SubtitleController::updateNewEndTime(const QString& timeCode) {
    paintMarkField(mSubtitleMarkOutField, ZTLocalizedString("SubtitleOutMsg"), timeCode, mIsChangedMarkOut, true);
}

void SubtitleController::updateCurrentTimeField(const QString& text) { mSubtitleCurrentTimeField->setText(text); }
void SubtitleController::updateCurrentTimePosField(const QString& text) { mSubtitleCurrentPosField->setText(text); }

// ---- The span --------------------------------------------------------------------------------

void SubtitleController::setSpan(int64_t start, int64_t end) {
    // Every scrubber position after this is an offset from start. For example, start 2000 and end
    // 6000 give a duration of 4000, with the whole span selected and the play head at 0.
    mSubtitleStartTimeValue = start;
    mSubtitleEndTimeValue = end;
    mSubtitleStartFrame = frameForTimeValue(start);
    mSubtitleEndFrame = frameForTimeValue(end);
    mSubtitleCurrentTimeValue = start;
    // If end comes before start, the length is clamped to 0 instead of going negative.
    const double length = double(std::max<int64_t>(0, end - start));
    mSubtitleScrubberView->setCurrent(0);
    mSubtitleScrubberView->setDuration(length);
    mSubtitleScrubberView->setSelectionStart(0, length);
    updateCurrentTimeField(QStringLiteral("%1 ~ %2").arg(formatedTimeCode(start, true), formatedTimeCode(end, true)));
    updateCurrentTimePosField(formatedTimeCode(start, true));
    updateNewStartTime(formatedTimeCode(start, true));
    updateNewEndTime(formatedTimeCode(end, true));
}

void SubtitleController::fillEditPane(const Value& entry) {
    setSpan(entry.value(QStringLiteral("startTimeValue")).toInt64(), entry.value(QStringLiteral("endTimeValue")).toInt64());
    // Signals are blocked while the text is replaced, so textDidChange runs exactly once, after
    // the font has been reset.
    QSignalBlocker block(mSubtitleTextView);
    mSubtitleTextView->setPlainText(entry.value(QStringLiteral("content")).toString());
    mSubtitleTextView->setFont(Fonts::system(10.0));
    block.unblock();
    textDidChange();
}

void SubtitleController::moveScrubberTo(double current) {
    mSubtitleScrubberView->setCurrent(current);
    // The fractional scrubber position is cut to a whole time value before it is added to the
    // start.
    mSubtitleCurrentTimeValue = mSubtitleStartTimeValue + int64_t(std::trunc(current));
}

// ---- Play and loop ------------------------------------------------------------------------------

void SubtitleController::playMovieAction() {
    mSubtitlePlayBtn->setState(1);
    play(true);
}

void SubtitleController::stopMovieAction() {
    mSubtitlePlayBtn->setState(0);
    play(false);
}

void SubtitleController::play(bool on) {
    if (on) {
        mPlayMode = true;
        const int64_t start = mSubtitleStartTimeValue;
        // a is the absolute play position. An unset mark counts as 0, and a positive value is
        // treated as set.
        const int64_t a = start + int64_t(std::trunc(mSubtitleScrubberView->current()));
        const int64_t in = mIsChangedMarkIn ? mNewMarkInTimeValue : 0;
        const int64_t out = mIsChangedMarkOut ? mNewmarkOutTimeValue : 0;
        int64_t target = -1;
        // With an out mark, starting at or after it jumps back to the in mark, or to the span
        // start if none is set, and starting at or before the in mark jumps to the in mark.
        if (out > 0 && in >= 0) {
            if (a >= out)
                target = in > 0 ? in : start;
            else if (a <= in)
                target = in;
        } else {
            // Without an out mark the span end is the bound. For example, with start 1000, end
            // 5000, in 2000 and the scrubber at 4000, a is 5000, so the target is 2000 and the
            // scrubber moves to 1000.
            if (a >= mSubtitleEndTimeValue)
                target = in > 0 ? in : start;
            else if (a < in)
                target = in;
            else {
                mSubtitleCurrentTimeValue = a;
                send(&SubtitleControllerDelegate::subtitleFrameDidChange);
            }
        }
        // A target of -1 means no jump; otherwise the scrubber and the time value move there and
        // the client is told.
        if (target >= 0) {
            moveScrubberTo(double(target - start));
            mSubtitleCurrentTimeValue = target;
            send(&SubtitleControllerDelegate::subtitleFrameDidChange);
        }
        mSubtitlePlayBtn->setState(1);
        mSubtitlePlayBtn->setImage(NamedImage::image(QStringLiteral("blk_25_pause")));
    } else {
        mPlayMode = false;
        mSubtitlePlayBtn->setState(0);
        mSubtitlePlayBtn->setImage(NamedImage::image(QStringLiteral("blk_25_play")));
    }
    // The client is told on both start and stop.
    send(&SubtitleControllerDelegate::subtitlePlaybackDidChange);
}

// This is called with each new time while the client plays. Playing stops on reaching the out
// mark, or the span end if no out mark is set.
void SubtitleController::updatePlayHeadIndex(int64_t timeValue) {
    mSubtitleScrubberView->setCurrent(double(timeValue - mSubtitleStartTimeValue));
    mSubtitleCurrentTimeValue = timeValue;
    updateCurrentTimePosField(formatedTimeCode(timeValue, true));
    const int64_t out = mIsChangedMarkOut ? mNewmarkOutTimeValue : 0;
    const int64_t stopAt = out > 0 ? out : mSubtitleEndTimeValue;
    if (mPlayMode && timeValue >= stopAt) stopMovieAction();
}

void SubtitleController::repeatAction(bool on) {
    if (on) {
        mRepeatMode = true;
        mSubtitleRepeatBtn->setState(1);
        mSubtitleRepeatBtn->setImage(NamedImage::image(QStringLiteral("blk_25_repeat_p")));
        return;
    }
    mRepeatMode = false;
    mSubtitleRepeatBtn->setState(0);
    mSubtitleRepeatBtn->setImage(NamedImage::image(QStringLiteral("blk_25_repeat")));
    stopMovieAction();
}

// ---- Steps ---------------------------------------------------------------------------------------

void SubtitleController::stepForward() {
    const int64_t start = mSubtitleStartTimeValue;
    // The length caps the step so it never passes the span end.
    const int64_t length = std::max<int64_t>(0, mSubtitleEndTimeValue - start);
    const int64_t now = start + int64_t(std::trunc(mSubtitleScrubberView->current()));
    // One frame, from the frame arithmetic: a step always lands on the next frame,
    // whatever the time scale.
    const int64_t t = std::min(length, clock().nextFrameTime(now) - start);
    updateCurrentTimePosField(formatedTimeCode(start + t, true));
    moveScrubberTo(double(t));
    send(&SubtitleControllerDelegate::subtitleFrameDidChange);
}

void SubtitleController::stepBackward() {
    const int64_t start = mSubtitleStartTimeValue;
    const int64_t now = start + int64_t(std::trunc(mSubtitleScrubberView->current()));
    // A backward step is clamped at 0, so it never goes before the span start.
    const int64_t t = std::max<int64_t>(0, clock().previousFrameTime(now) - start);
    updateCurrentTimePosField(formatedTimeCode(start + t, true));
    moveScrubberTo(double(t));
    send(&SubtitleControllerDelegate::subtitleFrameDidChange);
}

// ---- Marks -----------------------------------------------------------------------------------------

void SubtitleController::markIn() {
    // A mark stops playing first, so it lands on a still frame.
    if (mPlayMode) stopMovieAction();
    const double c = mSubtitleScrubberView->current();
    const int64_t t = int64_t(std::trunc(c));
    const int64_t start = mSubtitleStartTimeValue;
    const QString tc = formatedTimeCode(start + t, true);
    // Both marks on one displayed frame would make an entry of no length.
    if (mIsChangedMarkOut && mSubtitleMarkOutField->text() == markOutText(tc)) {
        showAlertWindow();
        return;
    }
    const double selectionEnd = mSubtitleScrubberView->currentEnd();
    // A negative offset, or a position exactly on the selection's end, is refused with the alert.
    if (t < 0 || c == selectionEnd) {
        showAlertWindow();
        return;
    }
    // A mark in beyond the selection end drops the out mark. With the end at 3000 and c at 3500,
    // the out mark is cleared and the selection becomes 3500 to 3500.
    const bool clearsOut = c > selectionEnd;
    mSubtitleScrubberView->setCurrentStart(c);
    mIsChangedMarkIn = true;
    // The frame comes from the time value: a frame the movie reported earlier may
    // belong to another position.
    mNewMarkInFrame = frameForTimeValue(start + t);
    mNewMarkInTimeValue = start + t;
    updateNewStartTime(tc);
    if (clearsOut) {
        mIsChangedMarkOut = false;
        mNewMarkOutFrame = mNewmarkOutTimeValue = 0;
        updateNewEndTime(kCleared);
    }
    // Without an out mark the selection shrinks to the in point; with one it runs from the in mark
    // to the out mark.
    if (!mIsChangedMarkOut)
        mSubtitleScrubberView->setSelectionStart(c, c);
    else
        mSubtitleScrubberView->setSelectionStart(c, double(mNewmarkOutTimeValue - start));
    send(&SubtitleControllerDelegate::subtitleMarkInChanged);
    // The client hears of the out mark only when it was cleared here.
    if (clearsOut) send(&SubtitleControllerDelegate::subtitleMarkOutChanged);
}

void SubtitleController::markOut() {
    if (mPlayMode) stopMovieAction();
    const double c = mSubtitleScrubberView->current();
    const int64_t t = int64_t(std::trunc(c));
    const int64_t start = mSubtitleStartTimeValue;
    const QString tc = formatedTimeCode(start + t, true);
    if (mIsChangedMarkIn && mSubtitleMarkInField->text() == markInText(tc)) {
        showAlertWindow();
        return;
    }
    const double selectionStart = mSubtitleScrubberView->currentStart();
    // With t of 0 or less, marking out at the span start is refused, because nothing would precede
    // it.
    if (t <= 0 || c == selectionStart) {
        showAlertWindow();
        return;
    }
    // A mark out before the selection start drops the in mark, the mirror of markIn.
    const bool clearsIn = c < selectionStart;
    mSubtitleScrubberView->setCurrentEnd(c);
    mIsChangedMarkOut = true;
    mNewMarkOutFrame = frameForTimeValue(start + t);
    mNewmarkOutTimeValue = start + t;
    updateNewEndTime(tc);
    if (clearsIn) {
        mIsChangedMarkIn = false;
        mNewMarkInFrame = mNewMarkInTimeValue = 0;
        updateNewStartTime(kCleared);
    }
    if (!mIsChangedMarkIn)
        mSubtitleScrubberView->setSelectionStart(c, c);
    else
        mSubtitleScrubberView->setSelectionStart(double(mNewMarkInTimeValue - start), c);
    if (clearsIn) send(&SubtitleControllerDelegate::subtitleMarkInChanged);
    send(&SubtitleControllerDelegate::subtitleMarkOutChanged);
}

// This zeroes every mark and split value and clears the load flags. The fields are repainted only
// once the edit pane exists, and they show the placeholder while the span end is 0.
void SubtitleController::resetMarkInAndOutValues() {
    mCurrentPlayedFrame = 0;
    mRequestSubtitle = mForceLoadSubtitle = mloadFileSubtitle = false;
    mIsChangedMarkIn = mIsChangedMarkOut = false;
    mNewMarkInFrame = mNewMarkInTimeValue = mNewMarkOutFrame = mNewmarkOutTimeValue = 0;
    mNewSplitFirstInFrame = mNewSplitFirstInTimeValue = mNewSplitFirstOutFrame = mNewSplitFirstOutTimeValue = 0;
    mNewSplitSecondInFrame = mNewSplitSecondInTimeValue = mNewSplitSecondOutFrame = mNewSplitSecondOutTimeValue = 0;
    if (mSubtitleMarkInField) {
        updateNewStartTime(mSubtitleEndTimeValue > 0 ? formatedTimeCode(mSubtitleStartTimeValue, true) : kCleared);
        updateNewEndTime(mSubtitleEndTimeValue > 0 ? formatedTimeCode(mSubtitleEndTimeValue, true) : kCleared);
    }
}

// ---- Dragging the scrubber ---------------------------------------------------------------------------

void SubtitleController::didDragCurrent() { currentChangedDuringDrag(); }

void SubtitleController::currentChangedDuringDrag() {
    const double current = mSubtitleScrubberView->current();
    const int64_t start = mSubtitleStartTimeValue;
    updateCurrentTimePosField(formatedTimeCode(start + int64_t(std::trunc(current)), true));
    // A field showing the placeholder is left alone, so a cleared mark stays cleared while
    // dragging.
    if (!mSubtitleMarkInField->text().endsWith(kCleared))
        updateNewStartTime(formatedTimeCode(start + int64_t(std::trunc(mSubtitleScrubberView->currentStart())), true));
    if (!mSubtitleMarkOutField->text().endsWith(kCleared))
        updateNewEndTime(formatedTimeCode(start + int64_t(std::trunc(mSubtitleScrubberView->currentEnd())), true));
    mSubtitleCurrentTimeValue = start + int64_t(std::trunc(current));
    send(&SubtitleControllerDelegate::subtitleFrameDidChange);
}

// This records the time and tells the client without moving the scrubber or repainting any field.
void SubtitleController::updateSubtitleFrameDidChange(int64_t timeValue) {
    mSubtitleCurrentTimeValue = timeValue;
    send(&SubtitleControllerDelegate::subtitleFrameDidChange);
}
