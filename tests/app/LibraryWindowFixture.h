#pragma once
// The real main window (offscreen) over a library the test writes: the window before
// it gone, the codec guide kept away, the window shown at 1200 x 800. The ground the
// pane fixtures build on; alerts and confirmations are answered by the test.
#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "app/content/ItemsDataSource.h"
#include "tests/app/MovieAnswers.h"
#include "platform/MainThreadFiles.h"
#include "platform/Plist.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTFunctions.h"
#include "utilities/SettingsKeys.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

class LibraryWindowTest : public ::testing::Test {
protected:
    // As in every test, the main thread's ways into a user's files fail the test (a drive
    // that stopped answering would hold the window there); the test's own reading of its
    // fixtures stands under a MainThreadFiles::Allowed.
    static bool waitFor(const std::function<bool()>& done, int ms = 60000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    // A node of the library's tree holding the movies `keys`.
    static Value node(const QString& id, int type, const QString& name, const QStringList& keys) {
        return Value::dict({{"ID", id}, {"Type", type}, {"Name", name}, {"KeyList", Value(keys)}, {"Label", -1}, {"Index", 0}});
    }

    // An empty library to fill, with no window open and the archive folder made.
    static Value newLibrary() {
        BrowserController::releaseDefaultController();
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        QDir().mkpath(ZTArchiveDataPath());
        return ZTDefaultXML();
    }
    // Writes the library and opens the main window on it.
    void openWindow(const Value& library) {
        ASSERT_TRUE(Plist::writeFile(ZTCurrentWorkingPath(), library));
        browser = BrowserController::defaultController();
        browser->window()->resize(1200, 800);
        browser->window()->show();
        pane = browser->itemsDataSource();
        ds = browser->dataSource();
        ASSERT_NE(pane, nullptr);
    }

    void TearDown() override { BrowserController::releaseDefaultController(); }

    bool waitForMovieAnswers() const { return ::waitForMovieAnswers(pane); }

    TempHome home;
    BrowserController* browser = nullptr;
    ItemsDataSource* pane = nullptr;  // the content pane
    BrowserDataSource* ds = nullptr;
    QStringList alerts;
    bool confirm = true;  // what the test answers a question with
};
