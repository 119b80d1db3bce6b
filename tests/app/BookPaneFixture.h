#pragma once
// The book pane in the real main window (offscreen): a library with a movie book node
// "B" holding movie M1, the window shown, the book node selected and its Edit button
// clicked, the way a user opens a book. Alerts and the save panel are answered by the
// test.
#include "BookPaneHost.h"
#include "BrowserController.h"
#include "BrowserDataSource.h"
#include "ItemsDataSource.h"
#include "MovieBookViewController.h"
#include "Plist.h"
#include "StandardPaths.h"
#include "TempHome.h"
#include "UserDefaults.h"
#include "ZTCodecGuide.h"
#include "ZTFunctions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>

class BookPaneTest : public ::testing::Test {
protected:
    static bool waitFor(const std::function<bool()>& done, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    void openLibrary(const QString& moviePath = QString()) {
        BrowserController::releaseDefaultController();
        UserDefaults::standard().setBool(QString::fromLatin1(ZTShowGuideKey), false);
        QDir().mkpath(ZTArchiveDataPath());
        Value lib = ZTDefaultXML();
        auto node = [](const QString& id, int type, const QString& name, const QStringList& keys) {
            return Value::dict({{"ID", id}, {"Type", type}, {"Name", name}, {"KeyList", Value(keys)}, {"Label", -1}, {"Index", 0}});
        };
        lib["Library"].append(node("P", 0, "Project", {"M1"}));
        lib["Library"].append(node("B", 5, "Book", {"M1"}));
        const QString project = ZTArchiveDataPath() + QStringLiteral("/P/M1.mqprj");
        QDir().mkpath(project);
        lib["MasterList"].set("M1", Value::dict({{"ID", "M1"}, {"PID", "P"}, {"Type", 0}, {"Name", "Movie One"},
                                                 {"MoviePath", moviePath.isEmpty() ? home.file("none.mov") : moviePath},
                                                 {"Duration", 3.0},
                                                 {"ProjectPath", StandardPaths::abbreviateWithTilde(project)}}));
        ASSERT_TRUE(Plist::writeFile(ZTCurrentWorkingPath(), lib));
        browser = BrowserController::defaultController();
        browser->window()->resize(1200, 800);
        browser->window()->show();
        items = browser->itemsDataSource();
        ds = browser->dataSource();
        ASSERT_NE(items, nullptr);
    }

    // Selects the book node and presses its Edit button; answers the pane.
    MovieBookViewController* openBook() {
        ds->selectItem(ds->nodeWithID(QStringLiteral("B")));
        QApplication::processEvents();
        QWidget* w = items->currentWorkspaceView();
        auto* edit = w ? w->findChild<QAbstractButton*>(QStringLiteral("movieBookEditButton")) : nullptr;
        EXPECT_NE(edit, nullptr);
        if (!edit) return nullptr;
        EXPECT_TRUE(edit->isEnabled());
        edit->click();
        auto* host = dynamic_cast<BookPaneHost*>(items->openPane());
        EXPECT_NE(host, nullptr);
        if (!host) return nullptr;
        MovieBookViewController* c = host->controller();
        MovieBookViewController::Environment env = c->environment();
        env.alert = [this](const QString& title, const QString& message, bool) {
            alerts << title + QStringLiteral(": ") + message;
            return confirm;
        };
        env.chooseSavePath = [this](const QString&, const QString& folder, const QString& name) {
            proposed = QDir(folder).filePath(name);
            return savePath;
        };
        c->setEnvironment(env);
        return c;
    }
    QString bookFolder() const { return ZTArchiveDataPath() + QStringLiteral("/B"); }

    void TearDown() override { BrowserController::releaseDefaultController(); }

    TempHome home;
    BrowserController* browser = nullptr;
    ItemsDataSource* items = nullptr;
    BrowserDataSource* ds = nullptr;
    QStringList alerts;
    bool confirm = true;
    QString savePath;   // what the save panel answers
    QString proposed;   // what it was offered
};
