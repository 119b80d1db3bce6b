// The editor window driven as a user and its client would: the list and its buttons,
// languages, search, marks and steps, the editing operations against the store on
// disk, the client's callbacks and the file-loading handshake.
#include "tests/subtitles_editor/SubtitleEditorFixture.h"

#include "controls/Button.h"
#include "platform/NotificationCenter.h"
#include "controls/PopUpButton.h"
#include "controls/SearchField.h"
#include "platform/UserDefaults.h"
#include "controls/ZTMButton.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTableView>

using namespace EditorTest;

namespace {

TEST(SubtitleController, ListFollowsTheStoreAndTheSelection) {
    Fixture f;
    SubtitleController* e = f.editor;
    ASSERT_EQ(e->subtitleArray().size(), 4u);
    EXPECT_EQ(e->subtitleArray().at(1)["id"].toString(), "75");
    EXPECT_EQ(e->subtitleArray().at(1)["order"].toInt(), 2);
    EXPECT_EQ(e->totalCountField()->text(), "Total: 4");
    struct Case {
        int row;
        bool previous, next;
    };
    for (const Case c : {Case{0, false, true}, Case{2, true, true}, Case{3, true, false}}) {
        e->selectRow(c.row);
        EXPECT_EQ(e->previousButton()->isEnabled(), c.previous) << c.row;
        EXPECT_EQ(e->nextButton()->isEnabled(), c.next) << c.row;
        EXPECT_TRUE(e->editButton()->isEnabled());
        EXPECT_EQ(e->indexField()->text(), QStringLiteral("%1 / 4").arg(c.row + 1));
        EXPECT_EQ(e->selectedTimeValue(), e->subtitleArray().at(size_t(c.row))["startTimeValue"].toInt64());
    }
    e->selectRows({0, 1});
    EXPECT_FALSE(e->editButton()->isEnabled());
    EXPECT_TRUE(e->deleteButton()->isEnabled());
    EXPECT_EQ(e->selectedTimeValue(), 0);
    EXPECT_TRUE(e->validateCommand(SubtitleController::Command::Merge));
    EXPECT_FALSE(e->validateCommand(SubtitleController::Command::Split));
    // One language: deleting a language is not offered.
    EXPECT_FALSE(e->validateCommand(SubtitleController::Command::DeleteLanguage));
    e->deleteLanguageAction();
    EXPECT_FALSE(e->deleteLanguageButton()->isEnabled());
    e->saveLanguageAction(0);
}

TEST(SubtitleController, ListFollowsThePlayingMovie) {
    Fixture f;
    SubtitleController* e = f.editor;
    Value store = Value::dict();
    for (int i = 0; i < 40; ++i) store.set(QString::number(i * 50), entry(i * 50, i * 50 + 40, "line", f.clock));
    ASSERT_TRUE(SubtitleStore::writeFile(f.path("English"), store));
    f.load("English");
    e->show();
    QScrollBar* bar = e->tableView()->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    auto& center = NotificationCenter::defaultCenter();
    center.postNotification("ZTUpdatePlayIndexFrame", Value(1950LL));
    EXPECT_GT(bar->value(), 0);
    // The same frame again does not scroll a second time.
    bar->setValue(0);
    center.postNotification("ZTUpdatePlayIndexFrame", Value(1950LL));
    EXPECT_EQ(bar->value(), 0);
    // A time value scrolls to the entry that starts there, without selecting it.
    center.postNotification("ZTUpdatePlayIndexTimeValue", Value(static_cast<long long>(f.clock.timeAt(1900))));
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(e->selectedRows().isEmpty());
}

TEST(SubtitleController, SearchPopOverCountsCaseInsensitiveMatches) {
    Fixture f;
    SubtitleController* e = f.editor;
    e->show();
    e->searchField()->setText("three");
    ASSERT_NE(e->searchWindow(), nullptr);
    EXPECT_EQ(e->searchArray().size(), 1u);
    EXPECT_EQ(e->searchCountField()->text(), "1 found");
    e->searchField()->setText("o");
    EXPECT_EQ(e->searchArray().size(), 3u);  // one, Two, four
    // Choosing a result selects its entry in the list.
    e->searchTableView()->selectRow(1);
    EXPECT_EQ(e->selectedRows(), QList<int>{1});
    e->searchField()->setText(QString());
    QApplication::processEvents();
    EXPECT_EQ(e->searchWindow(), nullptr);
    EXPECT_EQ(e->searchArray().size(), 0u);
}

TEST(SubtitleController, LanguagesAreAddedAndDeletedOnDisk) {
    Fixture f(true);
    HalfDelegate d;
    d.fixture = &f;
    SubtitleController* e = f.editor;
    e->setDelegate(&d);
    EXPECT_EQ(e->subtitleList(), (QStringList{"English", "French"}));
    EXPECT_TRUE(e->validateCommand(SubtitleController::Command::DeleteLanguage));
    e->addLanguageAction();
    e->addLanguagePopUp()->selectItemWithTitle("German");
    e->saveLanguageAction(1);
    settle();
    EXPECT_TRUE(QFile::exists(f.path("German")));
    EXPECT_EQ(f.disk("German"), Value::dict());
    // A language the list already holds leaves its file alone.
    e->addLanguageAction();
    e->addLanguagePopUp()->selectItemWithTitle("English");
    e->saveLanguageAction(1);
    settle();
    EXPECT_EQ(f.keys("English").size(), 4u);
    // Delete French: its file goes and the client reloads the first language left.
    f.load("English");
    e->deleteLanguageAction();
    const int french = int(e->subtitleList().indexOf("French"));
    e->deleteLanguageTable()->selectRow(french);
    e->saveLanguageAction(1);
    settle();
    EXPECT_FALSE(QFile::exists(f.path("French")));
    EXPECT_FALSE(e->subtitleList().contains("French"));
    EXPECT_EQ(d.count("Language"), 1u);
    e->setDelegate(nullptr);
}

TEST(SubtitleController, MarksStepsAndTheAlertBubble) {
    Fixture f;
    f.clock = {60.0, 1000};  // Matroska's time scale at 60 frames per second
    SubtitleController* e = f.editor;
    Value store = Value::dict();
    store.set("60", entry(60, 180, "a", f.clock));
    ASSERT_TRUE(SubtitleStore::writeFile(f.path("English"), store));
    f.load("English");
    e->show();
    e->selectRow(0);
    e->editSubtitleAction();
    ASSERT_EQ(e->currentPane(), 1);
    const int64_t start = f.clock.timeAt(60);
    // Every step is exactly one frame.
    for (int i = 1; i <= 5; ++i) {
        e->stepForward();
        EXPECT_EQ(f.clock.frameAt(e->currentTimeValue()), 60 + i);
    }
    e->stepBackward();
    EXPECT_EQ(f.clock.frameAt(e->currentTimeValue()), 64);
    e->markIn();
    EXPECT_EQ(e->markInValue(), f.clock.timeAt(64));
    EXPECT_EQ(e->markInFrame(), 64);  // from the time value, not from the movie
    // Marking out on the same frame shows the bubble and changes nothing.
    e->markOut();
    EXPECT_NE(e->alertWindow(), nullptr);
    EXPECT_EQ(e->markOutValue(), 0);
    e->closeAlertWindow();
    e->stepForward();
    e->stepForward();
    e->markOut();
    EXPECT_EQ(e->markOutFrame(), 66);
    // Marking in after the out mark clears the out mark.
    for (int i = 0; i < 4; ++i) e->stepForward();
    e->markIn();
    EXPECT_EQ(e->markInFrame(), 70);
    EXPECT_EQ(e->markOutValue(), 0);
    EXPECT_TRUE(e->markOutField()->text().endsWith("--:--:--:--"));
    (void)start;
}

TEST(SubtitleController, SpanPlayRestartsAndLoopOffStops) {
    Fixture f;
    SubtitleController* e = f.editor;
    e->selectRow(0);
    e->editSubtitleAction();
    const int64_t start = e->subtitleStartTimeValue();
    // Play from the span's end starts again from its start.
    e->updatePlayHeadIndex(e->subtitleEndTimeValue());
    e->playMovieAction();
    EXPECT_TRUE(e->playMode());
    EXPECT_EQ(e->currentTimeValue(), start);
    // The movie reaching the end stops it.
    e->updatePlayHeadIndex(e->subtitleEndTimeValue());
    EXPECT_FALSE(e->playMode());
    e->repeatAction(true);
    e->playMovieAction();
    EXPECT_TRUE(e->repeatMode());
    e->repeatAction(false);
    EXPECT_FALSE(e->playMode());
    EXPECT_FALSE(e->repeatMode());
}

TEST(SubtitleController, EditSaveNextAndTheStoreOnDisk) {
    Fixture f;
    HalfDelegate d;
    d.fixture = &f;
    SubtitleController* e = f.editor;
    e->setDelegate(&d);
    e->selectRow(1);
    e->editSubtitleAction();
    // Nothing changed: Save keeps the pane open.
    e->saveChangesSubtitleAction(1);
    settle();
    EXPECT_EQ(e->currentPane(), 1);
    // Move the start two frames on and go to the next entry: saved without a
    // callback, and the list is read again.
    e->stepForward();
    e->stepForward();
    e->markIn();
    const size_t languageCalls = d.count("Language");
    e->selectNextItem();
    settle();
    EXPECT_EQ(d.count("Language"), languageCalls);
    EXPECT_EQ(f.keys(), (QStringList{"25", "77", "125", "175"}));
    EXPECT_EQ(e->selectedRows(), QList<int>{2});
    // Back to the moved entry, and an in-place text change: written once, under its key.
    e->selectPreviousItem();
    settle();
    ASSERT_EQ(e->selectedRows(), QList<int>{1});
    e->textView()->setPlainText("Two lines, edited");
    e->saveChangesSubtitleAction(1);
    settle();
    EXPECT_EQ(f.keys(), (QStringList{"25", "77", "125", "175"}));
    EXPECT_EQ(f.disk()["77"]["content"].toString(), "Two lines, edited");
    EXPECT_EQ(e->currentPane(), 0);
    // A start moved onto another entry is refused; the store stays as it was.
    e->selectRow(0);
    e->editSubtitleAction();
    e->setStartTimeValue(e->subtitleStartTimeValue());
    e->updatePlayHeadIndex(f.clock.timeAt(77));
    e->markIn();
    e->saveChangesSubtitleAction(1);
    settle();
    EXPECT_EQ(f.asked.back(), "Another subtitle already starts on this frame.");
    EXPECT_EQ(f.keys(), (QStringList{"25", "77", "125", "175"}));
    EXPECT_EQ(e->currentPane(), 1);
    EXPECT_TRUE(d.allOnMainThread);
    e->setDelegate(nullptr);
}

TEST(SubtitleController, AddDeleteMergeAndSplit) {
    Fixture f;
    HalfDelegate d;
    d.fixture = &f;
    SubtitleController* e = f.editor;
    e->setDelegate(&d);
    // Add: the client answers with a span; in is marked at once, out after four frames.
    d.addStart = f.clock.timeAt(300);
    d.addEnd = f.clock.timeAt(340);
    e->addSubtitleAction();
    EXPECT_EQ(e->currentPane(), 1);
    EXPECT_EQ(e->markInFrame(), 300);
    for (int i = 0; i < 4; ++i) e->stepForward();
    e->markOut();
    e->saveNewSubtitleAction();
    EXPECT_EQ(f.asked.back(), "A new subtitle needs a start, an end and a text.");
    e->textView()->setPlainText("five");
    e->saveNewSubtitleAction();
    settle();
    EXPECT_EQ(f.keys(), (QStringList{"25", "75", "125", "175", "300"}));
    EXPECT_EQ(f.disk()["300"]["endTime"].toInt64(), 304);
    EXPECT_EQ(e->currentPane(), 0);
    // A span of no length is refused.
    d.addStart = d.addEnd = f.clock.timeAt(400);
    e->addSubtitleAction();
    EXPECT_EQ(e->currentPane(), 0);
    // Merge rows 1 and 3 without 2: refused.
    e->selectRows({0, 2});
    e->mergeSubtitleAction();
    settle();
    EXPECT_EQ(f.asked.back(), "Only subtitles that follow each other can be merged.");
    e->selectRows({1, 2});
    e->mergeSubtitleAction();
    settle();
    EXPECT_EQ(f.keys(), (QStringList{"25", "75", "175", "300"}));
    EXPECT_EQ(f.disk()["75"]["content"].toString(), "Two\rlines\nTHREE");
    EXPECT_EQ(e->selectedRows(), QList<int>{1});
    // Split "one" (frames 25..60 at 25 fps: 1 s to 2.4 s) at frame 40.
    e->selectRow(0);
    e->splitSubtitleAction();
    ASSERT_EQ(e->currentPane(), 2);
    e->splitSlider()->setValue(int(f.clock.timeAt(40) - f.clock.timeAt(25)));
    e->split();
    EXPECT_TRUE(e->splitSaveButton()->isEnabled());
    e->saveSplitAction(1);
    settle();
    EXPECT_EQ(f.keys(), (QStringList{"25", "40", "75", "175", "300"}));
    EXPECT_EQ(f.disk()["25"]["endTime"].toInt64(), 39);
    EXPECT_EQ(f.disk()["40"]["content"].toString(), "one");
    // Delete two entries after the question.
    f.answer = false;
    e->selectRows({0, 1});
    e->deleteSubtitleAction();
    settle();
    EXPECT_EQ(f.keys().size(), 5u);
    f.answer = true;
    e->deleteSubtitleAction();
    settle();
    EXPECT_EQ(f.asked.back(), "Delete 2 subtitles?");
    EXPECT_EQ(f.keys(), (QStringList{"75", "175", "300"}));
    EXPECT_TRUE(d.allOnMainThread);
    e->setDelegate(nullptr);
}

TEST(SubtitleController, HalfADelegateHearsOnlyWhatItAnswersOnTheMainThread) {
    Fixture f;
    HalfDelegate d;
    SubtitleController* e = f.editor;
    e->setDelegate(&d);
    e->selectRow(0);        // Selection (ResetMarkInAndOut is not answered)
    e->editSubtitleAction();  // the row selected again (Selection), then EditMode
    e->stepForward();       // Frame
    e->playMovieAction();   // Frame on the jump? none: inside the span; Playback not answered
    e->markIn();            // MarkIn
    e->markOut();           // MarkOut not answered (and the bubble: same frame)
    e->requestChapterAction();
    e->changeEncodingAction();
    e->askSubtitleLoadAction();  // Detect
    e->setResponseFromSubtitle(false, 1);
    EXPECT_FALSE(e->requestSubtitleFromFile());
    EXPECT_EQ(d.calls, (std::vector<std::string>{"Selection", "Selection", "EditMode", "Frame", "Frame", "MarkIn", "Detect"}));
    EXPECT_TRUE(d.allOnMainThread);
    // A merge written on the writer's thread: its callbacks arrive on the main thread.
    e->showSubtitleListView();
    e->selectRows({0, 1});
    e->mergeSubtitleAction();
    settle();
    EXPECT_EQ(d.count("Language"), 1u);
    EXPECT_TRUE(d.allOnMainThread);
    e->close();
    QApplication::processEvents();
    EXPECT_EQ(d.calls.back(), "WillClose");
    EXPECT_EQ(SubtitleController::existingController(), nullptr);
    f.editor = nullptr;
}

TEST(SubtitleController, FileHandshakeAsksBeforeReplacingEntries) {
    Fixture f;
    struct Loader : HalfDelegate {
        void requestLoadSubtitleFromFile(SubtitleController*) override { note("Load"); }
    } d;
    SubtitleController* e = f.editor;
    e->setDelegate(&d);
    // The language has entries: Cancel clears everything and sends nothing.
    f.answer = false;
    e->askSubtitleLoadAction();
    EXPECT_TRUE(e->requestSubtitleFromFile());
    e->setResponseFromSubtitle(true, 1);
    EXPECT_FALSE(e->requestSubtitleFromFile() || e->forceLoadSubtitle() || e->loadFileSubtitle());
    EXPECT_EQ(d.count("Load"), 0u);
    f.answer = true;
    e->askSubtitleLoadAction();
    e->setResponseFromSubtitle(true, 1);
    EXPECT_TRUE(e->forceLoadSubtitle());
    EXPECT_TRUE(e->loadFileSubtitle());
    EXPECT_EQ(d.count("Load"), 1u);
    // Another code loads without replacing.
    e->loadSubtitleData(f.disk(), 25.0, 600, f.project.path(), "English", "The Movie");
    e->askSubtitleLoadAction();
    e->setResponseFromSubtitle(true, 0);
    EXPECT_FALSE(e->requestSubtitleFromFile());
    EXPECT_TRUE(e->forceLoadSubtitle());
    EXPECT_FALSE(e->loadFileSubtitle());
    e->setDelegate(nullptr);
}

TEST(SubtitleController, FrameIsRestoredWhenReopened) {
    Fixture f;
    SubtitleController* e = f.editor;
    e->show();
    e->setGeometry(100, 120, 400, 600);
    e->close();
    QApplication::processEvents();
    f.editor = SubtitleController::sharedController();
    EXPECT_EQ(f.editor->geometry().size(), QSize(400, 600));
    EXPECT_EQ(f.editor->geometry().topLeft(), QPoint(100, 120));
}

}  // namespace
