// Every test program runs with a (headless) application object, so widgets,
// timers and queued main-thread calls work as they do in the programs.
#include "platform/MainThreadFiles.h"
#include "platform/Workers.h"
#include "tests/support/MainThreadCheck.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {
// A test that quits the program leaves the next test a program that has not quit.
class FreshStartEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { Workers::forgetQuit(); }
};

// While any test runs, from its fixture's making to its end, the main thread's ways into
// a user's files fail it: a drive that stopped answering would hold the window there. A
// test that calls a worker's function itself on the main thread says so with a
// MainThreadFiles::Allowed around the call (or in its fixture), as does a test's own
// reading of its fixtures; a program of unit tests of the workers' functions says it once
// (MainThreadCheck.h).
class MainThreadFilesCheck : public ::testing::EmptyTestEventListener {
    static void failOnMainThread(const char* wayIn, const QString& path) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        ADD_FAILURE() << wayIn << " on the main thread, for " << path.toStdString() << ", in "
                      << (test ? std::string(test->test_suite_name()) + '.' + test->name() : std::string("no test"));
    }
    void OnTestStart(const ::testing::TestInfo&) override {
        if (!MainThreadCheck::workersCalledDirectly()) MainThreadFiles::setWatcher(&failOnMainThread);
    }
    void OnTestEnd(const ::testing::TestInfo&) override { MainThreadFiles::setWatcher(nullptr); }
};

bool g_workersCalledDirectly = false;
}  // namespace

MainThreadCheck::WorkersCalledDirectly::WorkersCalledDirectly(const char*) { g_workersCalledDirectly = true; }

bool MainThreadCheck::workersCalledDirectly() { return g_workersCalledDirectly; }

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStartEachTest);
    ::testing::UnitTest::GetInstance()->listeners().Append(new MainThreadFilesCheck);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // As the program's own quit does: workers no object joins (a thumbnail decoder the
    // last test's grid left decoding on a loaded machine) end before the application
    // object and the statics they draw with go.
    Workers::beginQuit();
    Workers::waitForAll(std::chrono::minutes(1));
    return result;
}
