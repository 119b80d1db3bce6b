#pragma once
// The book pane in the real main window (offscreen): a library with a movie book node
// "B" holding movie M1, the window shown, the book node selected and its Edit button
// clicked, the way a user opens a book. Alerts and the save panel are answered by the
// test.
#include "tests/app/LibraryWindowFixture.h"
#include "tests/app/BookPaneOpening.h"

#include "app/content/BookPaneHost.h"
#include "book/MovieBookViewController.h"
#include "platform/StandardPaths.h"

#include <QAbstractButton>

class BookPaneTest : public LibraryWindowTest {
protected:
    void openLibrary(const QString& moviePath = QString()) {
        Value lib = newLibrary();
        lib["Library"].append(node("P", 0, "Project", {"M1"}));
        lib["Library"].append(node("B", 5, "Book", {"M1"}));
        const QString project = ZTArchiveDataPath() + QStringLiteral("/P/M1.mqprj");
        QDir().mkpath(project);
        lib["MasterList"].set("M1", Value::dict({{"ID", "M1"}, {"PID", "P"}, {"Type", 0}, {"Name", "Movie One"},
                                                 {"MoviePath", moviePath.isEmpty() ? home.file("none.mov") : moviePath},
                                                 {"Duration", 3.0},
                                                 {"ProjectPath", StandardPaths::abbreviateWithTilde(project)}}));
        openWindow(lib);
    }

    // Selects the book node and presses its Edit button; answers the pane.
    MovieBookViewController* openBook() {
        MovieBookViewController* c = openBookPane(ds, pane, QStringLiteral("B"), 20000);
        if (!c) return nullptr;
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

    QString savePath;   // what the save panel answers
    QString proposed;   // what it was offered
};
