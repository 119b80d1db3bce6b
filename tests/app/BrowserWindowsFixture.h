/*
 * Sets up the program as start-up would, inside a temporary home, for tests that reach the media
 * and movie browsers through the main window's Window menu. SetUp runs before each test and makes
 * library alerts return true at once; it also turns off the codec guide and auto-update. start()
 * must then be called to build the AppController. Its environment records each alert and
 * confirmation as "title | message" in alerts and returns true. Version and helper checks pass,
 * while opening a URL or exiting does nothing. start() then shows the main window.
 */
#pragma once
// The program as start-up builds it in a temporary home, for the media and movie
// browsers reached through the main window's Window menu.
#include "app/AppController.h"
#include "app/BrowserController.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTFunctions.h"
#include "utilities/SettingsKeys.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

class BrowserWindowsFixture : public ::testing::Test {
protected:
    TempHome home;
    std::unique_ptr<AppController> app;
    QStringList alerts;

    void SetUp() override {
        // Released first so that the default controller built later belongs to this test's
        // temporary home and not to one left by an earlier test.
        BrowserController::releaseDefaultController();
        BrowserController::setLibraryAlertHook([](const QString&, const QString&, bool) { return true; });
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        UserDefaults::standard().setBool(QStringLiteral("ZTUSEAUTOUPDATE"), false);
    }
    void TearDown() override {
        // The app is destroyed while the browser controller it reached through browser() still
        // exists, and only then is the controller released.
        app.reset();
        BrowserController::releaseDefaultController();
        BrowserController::setLibraryAlertHook({});
    }
    // Starts the program (defaults seeded, main window shown).
    void start() {
        AppController::initialize();
        AppController::Environment env;
        env.runAlert = [this](const QString& t, const QString& m) {
            alerts << t + QStringLiteral(" | ") + m;
            return true;
        };
        env.runConfirm = [this](const QString& t, const QString& m, const QString&, const QString&) {
            alerts << t + QStringLiteral(" | ") + m;
            return true;
        };
        env.checkSystemVersion = [] { return true; };
        env.checkHelper = [] { return true; };
        env.openUrl = [](const QUrl&) {};
        env.exitApp = [](int) {};
        app = std::make_unique<AppController>(env);
        app->awakeFromNib();
        app->browser()->showWindow();
    }
    QAction* windowMenuItem(const char* key) const {
        // Matches the localized title and not an object name. Gives nullptr when no Window-menu
        // action carries that text.
        for (QAction* a : app->browser()->menuNamed(QStringLiteral("Window"))->actions())
            if (a->text() == ZTLocalizedString(key)) return a;
        return nullptr;
    }
    static void writeFile(const QString& path, const QByteArray& bytes = "x") {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // An ASSERT in a void helper ends only this helper, so the calling test goes on after a
        // failed open unless it checks for failures itself.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }
};
