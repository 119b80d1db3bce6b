#pragma once
// A library in a temporary home: the defaults point at <home>/Documents/Test.mqlib,
// the test writes Marquetide.plist (or leaves it missing), and the data source it
// opens answers alerts headless, recording each one.
#include "library/BrowserDataSource.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "platform/Value.h"
#include "utilities/ZTFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '(' << l.join(", ").toStdString() << ')'; }

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserDefaults::standard().setString(QStringLiteral("Archive Path"), QStringLiteral("~/Documents/Test.mqlib"));
        QDir().mkpath(dataPath());
    }

    QString libraryFolder() const { return home.file(QStringLiteral("Documents/Test.mqlib")); }
    QString plistPath() const { return libraryFolder() + QStringLiteral("/Marquetide.plist"); }
    QString dataPath() const { return libraryFolder() + QStringLiteral("/Data"); }
    QString nodeFolder(const Value& node) const { return dataPath() + QLatin1Char('/') + node["ID"].toString(); }

    // A library dictionary with these nodes and records (records keyed by their ID).
    static Value library(std::initializer_list<Value> nodes, std::initializer_list<Value> records = {}) {
        Value lib = ZTDefaultXML();
        for (const Value& n : nodes) lib["Library"].append(n);
        for (const Value& r : records) lib["MasterList"].set(r["ID"].toString(), r);
        return lib;
    }

    static Value node(const QString& id, int type, const QString& name, const QString& parent = QString(),
                      QStringList keyList = {}) {
        Value n = Value::dict({{"ID", id}, {"Type", type}, {"Name", name}, {"KeyList", Value(keyList)},
                               {"Label", -1}, {"Index", 0}});
        if (!parent.isEmpty()) n.set(QStringLiteral("Parent"), Value(parent));
        return n;
    }

    // A movie record owned by node `pid`, with its project folder made on disk.
    Value movie(const QString& id, const QString& pid, bool trailer = false) {
        const QString project = dataPath() + QLatin1Char('/') + pid + QLatin1Char('/') + id + QStringLiteral(".mqprj");
        QDir().mkpath(project + QStringLiteral("/Chapters"));
        if (trailer) QDir().mkpath(project + QStringLiteral("/Trailer/Web"));
        return Value::dict({{"ID", id}, {"PID", pid}, {"Type", 0}, {"Name", id},
                            {"ProjectPath", StandardPaths::abbreviateWithTilde(project)},
                            {"ThumbPath", StandardPaths::abbreviateWithTilde(project + "/" + id + ".jpg")},
                            {"MovieTrailer", trailer}, {"Keywords", ""}});
    }

    void write(const Value& lib) { ASSERT_TRUE(Plist::writeFile(plistPath(), lib)); }

    // Opens the library as the program does at start: read, then rebuild.
    BrowserDataSource& open(bool confirm = true) {
        answer = confirm;
        source = std::make_unique<BrowserDataSource>([this](const BrowserDataSource::AlertRequest& r) {
            alerts.push_back(r);
            return answer;
        });
        source->loadLibrary();
        return *source;
    }

    Value saved() const { return Plist::readFile(plistPath()).value; }

    static QStringList names(const Value& nodes) {
        QStringList out;
        for (size_t i = 0; i < nodes.size(); ++i) out << nodes.at(i)["Name"].toString();
        return out;
    }

    // The node of the live library with this ID.
    Value live(const QString& id) const {
        const Value lib = source->libraryDictionary()["Library"];
        for (size_t i = 0; i < lib.size(); ++i)
            if (lib.at(i)["ID"].toString() == id) return lib.at(i);
        return Value();
    }

    TempHome home;
    std::unique_ptr<BrowserDataSource> source;
    std::vector<BrowserDataSource::AlertRequest> alerts;
    bool answer = true;
};
