#pragma once
// Shared by the conversion program's tests: a temporary folder for job lists and
// results, a job list writer, and a run of the converter that records every
// notification it posts.
#include "platform/HelperChannel.h"
#include "converter/MarquetideHelperAppDelegate.h"
#include "platform/Plist.h"
#include "platform/Value.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '(' << l.join(", ").toStdString() << ')'; }

struct Recorded {
    std::vector<HelperChannel::Message> messages;
    MarquetideHelperAppDelegate::Outcome outcome = MarquetideHelperAppDelegate::Outcome::Failed;
    QString destination;  // where the run wrote (after the free-name choice)

    QStringList names() const {
        QStringList n;
        for (const auto& m : messages) n << m.name;
        return n;
    }
    // Names without the repeated progress reports, for comparing sequences.
    QStringList steps() const {
        QStringList n;
        for (const auto& m : messages)
            if (m.name != QLatin1String("ZTREEL_CONVERTING") || m.object == QLatin1String("0")) n << m.name;
        return n;
    }
    int count(const QString& name) const { return int(names().count(name)); }
    QString objectOf(const QString& name) const {
        for (const auto& m : messages)
            if (m.name == name) return m.object;
        return QStringLiteral("<none>");
    }
};

class JobFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    // A job list with the given keys (source, exportIndex ... as the caller wants).
    QString writeJob(const QString& name, const Value& job) {
        const QString p = path(name);
        EXPECT_TRUE(Plist::writeFile(p, job));
        return p;
    }
    static Value job(const QString& source, int exportIndex) {
        return Value::dict({{QStringLiteral("source"), source},
                            {QStringLiteral("exportIndex"), exportIndex},
                            {QStringLiteral("meta"), Value::dict()},
                            {QStringLiteral("marginValue"), 20.0},
                            {QStringLiteral("fontSize"), 24.0}});
    }

    // Runs the converter in this process. `onPost` sees every notification as it is
    // posted (to create a cancel marker or ask for a quit at the right moment).
    Recorded run(const QStringList& arguments,
                 const std::function<void(MarquetideHelperAppDelegate&, const HelperChannel::Message&)>& onPost = {}) {
        Recorded r;
        MarquetideHelperAppDelegate* self = nullptr;
        MarquetideHelperAppDelegate delegate(QStringList{QStringLiteral("MarquetideHelper")} + arguments,
                                             [&](const QString& name, const QString& object) {
                                                 r.messages.push_back({name, object});
                                                 if (onPost) onPost(*self, r.messages.back());
                                             });
        self = &delegate;
        r.outcome = delegate.run();
        r.destination = delegate.destMoviePath();
        return r;
    }

    // Files in the temporary folder (hidden ones included), sorted.
    QStringList files(const QString& sub = QString()) const {
        QDir d(sub.isEmpty() ? dir.path() : path(sub));
        QStringList list = d.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        return list;
    }
};
