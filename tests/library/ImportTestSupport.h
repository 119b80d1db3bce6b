#pragma once
// Import tests: a library in a temporary home with an import manager whose windows
// answer headless, and small damaged or oddly named movie files made on demand.
#include "library/windows/ImportManager.h"
#include "library/windows/ImportProgressSheet.h"
#include "tests/library/LibraryFixture.h"
#include "tests/support/MovieFixtures.h"
#include "platform/StandardPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

class ImportTest : public LibraryTest {
protected:
    struct Shown {
        Value results;
        QString title;
    };

    // Opens the library with these nodes and an import manager on it.
    ImportManager& start(std::initializer_list<Value> nodes) {
        write(library(nodes));
        open();
        importer = std::make_unique<ImportManager>(*source);
        importer->hooks().showImportResult = [this](const Value& results, const QString& title) {
            shown.push_back({results, title});
        };
        importer->hooks().alert = [this](const QString&, const QString& message) { alertMessages << message; };
        return *importer;
    }

    // Runs the event loop until the import has handed over its last step.
    void waitForImport() {
        QElapsedTimer clock;
        clock.start();
        while (importer->isImporting() && clock.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        ASSERT_FALSE(importer->isImporting()) << "the import did not end";
        QCoreApplication::processEvents();  // what the end handed on without waiting
    }

    Value master() const { return source->libraryDictionary()["MasterList"]; }
    QStringList keyList(const QString& nodeID) const { return live(nodeID)["KeyList"].toStringList(); }

    // Project folders on disk under a node's folder.
    QStringList projectFolders(const QString& nodeID) const {
        return QDir(dataPath() + QLatin1Char('/') + nodeID).entryList({QStringLiteral("*.mqprj")}, QDir::Dirs);
    }

    // A file in the test's own folder with these bytes.
    QString fileWith(const QString& name, const QByteArray& bytes) const {
        QDir().mkpath(home.file(QStringLiteral("in")));
        const QString path = home.file(QStringLiteral("in/") + name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }
    QString copyOf(const QString& movie, const QString& name) const {
        QFile f(movie);
        f.open(QIODevice::ReadOnly);
        return fileWith(name, f.readAll());
    }

    std::unique_ptr<ImportManager> importer;
    std::vector<Shown> shown;
    QStringList alertMessages;
};
