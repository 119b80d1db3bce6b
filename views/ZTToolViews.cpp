/*
 * Builds four tool strips of buttons. Each constructor creates its buttons through makeButton,
 * lines them up with placeInRow, and then calls setupUIComponents for tool tips, toggle states and
 * auto-repeat. The export strip sets its button's title before placing it, so the size hint that
 * placeInRow reads is taken after the title is set.
 */
#include "views/ZTToolViews.h"

#include "controls/Button.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"

#include <initializer_list>

namespace {
// A strip's button, named after the outlet the pane reads it through.
Button* makeButton(QWidget* strip, const char* name, bool toggles = false) {
    // Parented to the strip, so Qt deletes the button along with it.
    auto* b = new Button(strip);
    b->setObjectName(QLatin1String(name));
    // With toggles set, the button switches state on each click.
    b->setSwitchButton(toggles);
    return b;
}

// Until the pane places them, the buttons stand in a row from the left at their
// natural sizes, 4 points apart.
void placeInRow(std::initializer_list<QWidget*> buttons) {
    int x = 0;
    for (QWidget* b : buttons) {
        // For example, buttons 20 and 30 wide land at x = 0 and x = 24.
        b->setGeometry(x, 0, b->sizeHint().width(), b->sizeHint().height());
        x += b->width() + 4;
    }
}

void setToolTipKey(QWidget* button, const char* key) { button->setToolTip(ZTLocalizedString(key)); }
}

PlaybackToolView::PlaybackToolView(QWidget* parent)
    : QWidget(parent),
      mShowInfoBtn(makeButton(this, "mShowInfoBtn", true)),
      mShowSubtitleBtn(makeButton(this, "mShowSubtitleBtn", true)),
      mRatingBtn(makeButton(this, "mRatingBtn")),
      mMakePosterBtn(makeButton(this, "mMakePosterBtn")),
      mAdjustBtn(makeButton(this, "mAdjustBtn", true)) {
    placeInRow({mShowInfoBtn, mShowSubtitleBtn, mRatingBtn, mMakePosterBtn, mAdjustBtn});
    setupUIComponents();
}

void PlaybackToolView::setupUIComponents() {
    // The toggles start in state 0.
    mShowInfoBtn->setState(0);
    setToolTipKey(mShowInfoBtn, "ToggleMovieInfo");
    mShowSubtitleBtn->setState(0);
    setToolTipKey(mShowSubtitleBtn, "ToggleSubtitle");
    mAdjustBtn->setState(0);
    setToolTipKey(mAdjustBtn, "ToggleVideoAdjust");
    setToolTipKey(mRatingBtn, "Rating");
    setToolTipKey(mMakePosterBtn, "SetPoster");
}

SubtitleToolView::SubtitleToolView(QWidget* parent)
    : QWidget(parent),
      mAddItemBtn(makeButton(this, "mAddItemBtn")),
      mPrevBtn(makeButton(this, "mPrevBtn")),
      mNextBtn(makeButton(this, "mNextBtn")),
      mToggleSublistBtn(makeButton(this, "mToggleSublistBtn")) {
    placeInRow({mAddItemBtn, mPrevBtn, mNextBtn, mToggleSublistBtn});
    setupUIComponents();
}

void SubtitleToolView::setupUIComponents() {
    setToolTipKey(mAddItemBtn, "AddSubtitle");
    setToolTipKey(mPrevBtn, "StepForwardMsg");
    // The step buttons fire repeatedly while held down.
    mPrevBtn->setAutoRepeat(true);
    setToolTipKey(mNextBtn, "StepBackwardMsg");
    mNextBtn->setAutoRepeat(true);
    setToolTipKey(mToggleSublistBtn, "ShowSubtitleSettings");
}

ChapterToolView::ChapterToolView(QWidget* parent)
    : QWidget(parent),
      mAddChapterBtn(makeButton(this, "mAddChapterBtn")),
      mChapterGearBtn(makeButton(this, "mChapterGearBtn")) {
    placeInRow({mAddChapterBtn, mChapterGearBtn});
    setupUIComponents();
}

void ChapterToolView::setupUIComponents() {
    setToolTipKey(mAddChapterBtn, "AddChapter");
    setToolTipKey(mChapterGearBtn, "PerformAction");
}

ExportToolView::ExportToolView(QWidget* parent) : QWidget(parent), mExportBtn(new ZTMButton(this)) {
    mExportBtn->setObjectName(QStringLiteral("mExportBtn"));
    setupUIComponents();
    placeInRow({mExportBtn});
}

void ExportToolView::setupUIComponents() {
    // Sets the title only after the position.
    mExportBtn->setPosition(3, false);
    mExportBtn->setButtonTitle(ZTLocalizedString("ExportMsg"), true);
}
