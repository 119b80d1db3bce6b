#pragma once
// A project folder with subtitle stores and a fresh editor over it, for the editor's
// window tests. Questions and notices are answered by the fixture and recorded.
#include "subtitles/editor/SubtitleController.h"
#include "subtitles/editor/SubtitleControllerDelegate.h"
#include "subtitles/editor/SubtitleEditing.h"
#include "subtitles/SubtitleStore.h"

#include "platform/Plist.h"
#include "tests/support/TempHome.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EditorTest {

inline Value entry(int64_t startFrame, int64_t endFrame, const QString& text, const SubtitleEditing::FrameClock& clock) {
    return Value::dict({{"startTime", Value::integer(startFrame)},
                        {"startTimeValue", Value::integer(clock.timeAt(startFrame))},
                        {"endTime", Value::integer(endFrame)},
                        {"endTimeValue", Value::integer(clock.timeAt(endFrame))},
                        {"rating", Value(0)},
                        {"content", Value(text)}});
}

inline void settle() {
    SubtitleStore::waitForWriter();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

struct Fixture {
    TempHome home;
    QTemporaryDir project;
    SubtitleEditing::FrameClock clock{25.0, 600};
    std::vector<QString> asked;  // every question and notice, by message
    bool answer = true;
    SubtitleController* editor = nullptr;

    // "English" with entries at frames 25, 75, 125 and 175 (one, two, three, four) and,
    // when `second` is set, an empty "French".
    explicit Fixture(bool second = false) {
        Value store = Value::dict();
        store.set("25", entry(25, 60, "one", clock));
        store.set("75", entry(75, 110, "Two\rlines", clock));
        store.set("125", entry(125, 160, "THREE", clock));
        store.set("175", entry(175, 210, "four", clock));
        EXPECT_TRUE(SubtitleStore::writeFile(path("English"), store));
        if (second) EXPECT_TRUE(SubtitleStore::writeFile(path("French"), Value::dict()));
        SubtitleController::setAskFunction([this](const QString&, const QString& message, bool) {
            asked.push_back(message);
            return answer;
        });
        editor = SubtitleController::sharedController();
        load("English");
    }
    ~Fixture() {
        if (SubtitleController* e = SubtitleController::existingController()) {
            e->setDelegate(nullptr);
            delete e;
        }
        SubtitleController::setAskFunction({});
        settle();
    }
    QString path(const QString& language) const { return SubtitleStore::storePath(project.path(), language); }
    Value disk(const QString& language = "English") const { return Plist::readFile(path(language)).value; }
    QStringList keys(const QString& language = "English") const { return SubtitleStore::orderedKeys(disk(language)); }
    void load(const QString& language) {
        editor->loadSubtitleData(SubtitleStore::read(project.path(), language).store, clock.fps, clock.timeScale,
                                 project.path(), language, "The Movie");
    }
};

// A client that answers half of the callbacks, records each one with whether it came
// on the main thread, and reloads the editor the way the project pane does.
struct HalfDelegate : SubtitleControllerDelegate {
    Fixture* fixture = nullptr;
    std::vector<std::string> calls;
    bool allOnMainThread = true;
    int64_t addStart = 0, addEnd = 0;
    void note(const char* name) {
        calls.emplace_back(name);
        allOnMainThread = allOnMainThread && QThread::currentThread() == QApplication::instance()->thread();
    }
    void subtitleDidChangedEditMode(SubtitleController*) override { note("EditMode"); }
    void subtitleFrameDidChange(SubtitleController*) override { note("Frame"); }
    void subtitleSelectionDidChange(SubtitleController*) override { note("Selection"); }
    void subtitleMarkInChanged(SubtitleController*) override { note("MarkIn"); }
    void subtitleWillAdd(SubtitleController* e) override {
        note("WillAdd");
        e->setStartTime(addStart, addEnd);
    }
    void subtitleDidChangedLanguage(SubtitleController* e) override {
        note("Language");
        if (fixture) fixture->load(e->subtitleLanguage());
    }
    void subtitleWillClose(SubtitleController*) override { note("WillClose"); }
    void requestDetectSubtitleFromFile(SubtitleController*) override { note("Detect"); }
    size_t count(const char* name) const { return size_t(std::count(calls.begin(), calls.end(), std::string(name))); }
};

}  // namespace EditorTest
