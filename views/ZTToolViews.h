#pragma once
// The tool strips under the project pane's tabs: the player's, the subtitle
// editor's, the chapter list's and the export tab's. Each holds its buttons and
// gives them their tool tips and first states; the pane that places a strip gives
// the buttons their images, positions and actions and reads them through the
// accessors below to enable, toggle and connect them.
#include <QWidget>

class Button;
class ZTMButton;

class PlaybackToolView : public QWidget {
    Q_OBJECT
public:
    explicit PlaybackToolView(QWidget* parent = nullptr);
    // Tool tips and first states (the three toggles start off).
    void setupUIComponents();

    Button* adjustButton() const { return mAdjustBtn; }
    Button* posterButton() const { return mMakePosterBtn; }
    Button* ratingButton() const { return mRatingBtn; }
    Button* showSubtitleButton() const { return mShowSubtitleBtn; }
    Button* showInfoButton() const { return mShowInfoBtn; }

private:
    Button *mShowInfoBtn, *mShowSubtitleBtn, *mRatingBtn, *mMakePosterBtn, *mAdjustBtn;
};

class SubtitleToolView : public QWidget {
    Q_OBJECT
public:
    explicit SubtitleToolView(QWidget* parent = nullptr);
    // Tool tips; the step buttons repeat while held down.
    void setupUIComponents();

    Button* toggleSubtitleButton() const { return mToggleSublistBtn; }
    Button* nextButton() const { return mNextBtn; }
    Button* prevButton() const { return mPrevBtn; }
    Button* addButton() const { return mAddItemBtn; }

private:
    Button *mAddItemBtn, *mPrevBtn, *mNextBtn, *mToggleSublistBtn;
};

class ChapterToolView : public QWidget {
    Q_OBJECT
public:
    explicit ChapterToolView(QWidget* parent = nullptr);
    void setupUIComponents();

    Button* chapterGearButton() const { return mChapterGearBtn; }
    Button* addChapterButton() const { return mAddChapterBtn; }

private:
    Button *mAddChapterBtn, *mChapterGearBtn;
};

class ExportToolView : public QWidget {
    Q_OBJECT
public:
    explicit ExportToolView(QWidget* parent = nullptr);
    // A stand-alone push button titled "Export" in bold.
    void setupUIComponents();

    ZTMButton* exportBtn() const { return mExportBtn; }

private:
    ZTMButton* mExportBtn;
};
