// Every test program runs with a (headless) application object, so widgets,
// timers and queued main-thread calls work as they do in the programs.
#include "platform/Workers.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {
// A test that quits the program leaves the next test a program that has not quit.
class FreshStartEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { Workers::forgetQuit(); }
};
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStartEachTest);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // As the program's own quit does: workers no object joins (a thumbnail decoder the
    // last test's grid left decoding on a loaded machine) end before the application
    // object and the statics they draw with go.
    Workers::beginQuit();
    Workers::waitForAll(std::chrono::minutes(1));
    return result;
}
