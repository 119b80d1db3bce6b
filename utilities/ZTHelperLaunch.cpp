#include "utilities/ZTHelperLaunch.h"

#include "platform/HelperChannel.h"
#include "platform/NotificationCenter.h"
#include "platform/TerminationSignal.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTNotifications.h"

#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString kFailed = QStringLiteral("ZTREEL_FAILEDCONVERT");
int g_quitGraceMs = 5000;
ZTHelperLaunch::RunId g_nextRun = 1;

// One running conversion program and what it has said so far. Shared: the
// process's handlers keep it alive while they run, so a run that ends while one of
// its lines is being delivered (a listener may run a nested event loop) is never
// freed under the delivery.
struct HelperRun {
    ZTHelperLaunch::RunId id = 0;
    QPointer<QProcess> process;
    QString source;
    HelperChannel::LineReader reader;
    bool ended = false;      // it sent one of the ending notifications
    bool quitAsked = false;  // we asked it to quit
    bool gone = false;       // its program has ended (or never started)
};
using RunPtr = std::shared_ptr<HelperRun>;

std::vector<RunPtr>& runs() {
    static std::vector<RunPtr> list;
    return list;
}

RunPtr find(ZTHelperLaunch::RunId id) {
    for (const RunPtr& r : runs())
        if (r->id == id) return r;
    return nullptr;
}

Value infoFor(const HelperRun& run) {
    return Value::dict({{QStringLiteral("helperRun"), Value::integer(run.id)}});
}

void postLater(const QString& name, const QString& object, ZTHelperLaunch::RunId id) {
    // Posted from the event loop: the caller may be in the middle of changing state.
    QTimer::singleShot(0, [name, object, id] {
        NotificationCenter::defaultCenter().postNotification(
            name, object.isEmpty() ? Value() : Value(object),
            Value::dict({{QStringLiteral("helperRun"), Value::integer(id)}}));
    });
}

void forget(const RunPtr& run) {
    if (run->gone) return;
    run->gone = true;
    auto& list = runs();
    list.erase(std::remove(list.begin(), list.end(), run), list.end());
    if (run->process) run->process->deleteLater();
}

void deliver(const RunPtr& run) {
    // Every whole line is taken out first: a listener may run an event loop in which
    // more of this run's output (or its end) is handled.
    std::vector<HelperChannel::Message> messages;
    while (run->reader.hasMessage()) messages.push_back(run->reader.takeMessage());
    const QStringList endings = ZTHelperLaunch::endingNotifications();
    for (const HelperChannel::Message& m : messages) {
        // Lines of a run told to quit describe a job nobody waits for any more.
        if (run->quitAsked) return;
        if (endings.contains(m.name)) run->ended = true;
        NotificationCenter::defaultCenter().postNotification(m.name, m.object.isEmpty() ? Value() : Value(m.object),
                                                             infoFor(*run));
    }
}

void announceEnd(const HelperRun& run) {
    NotificationCenter::defaultCenter().postNotification(ZTHelperLaunch::kRunEnded, Value(), infoFor(run));
}

}  // namespace

ZTHelperLaunch::RunId ZTHelperLaunch::start(const QString& executable, const QString& source,
                                            const QString& destination) {
    const QFileInfo program(executable);
    if (!program.isFile() || !program.isExecutable()) {
        postLater(kFailed, source, 0);
        return 0;
    }
    auto run = std::make_shared<HelperRun>();
    run->id = g_nextRun++;
    run->source = source;
    auto* p = new QProcess;
    run->process = p;
    runs().push_back(run);
    // Its diagnostics go where ours go.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // It ends on SIGTERM (the session's end, its parent gone), which this program blocks.
    p->setChildProcessModifier(TerminationSignal::restoreForChild);
    QObject::connect(p, &QProcess::readyReadStandardOutput, p, [run] {
        if (!run->process) return;
        run->reader.feed(run->process->readAllStandardOutput());
        deliver(run);
    });
    QObject::connect(p, &QProcess::finished, p, [run](int, QProcess::ExitStatus) {
        if (run->gone) return;
        if (run->process) run->reader.feed(run->process->readAllStandardOutput());
        deliver(run);
        if (run->gone) return;  // ended during the delivery
        // A program that dies without saying how the job ended would leave the queue
        // converting for ever; tell it the job failed.
        const bool silent = !run->ended && !run->quitAsked;
        forget(run);
        announceEnd(*run);
        if (silent) postLater(kFailed, run->source, run->id);
    });
    QObject::connect(p, &QProcess::errorOccurred, p, [run](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || run->gone) return;
        forget(run);
        announceEnd(*run);
        if (!run->quitAsked) postLater(kFailed, run->source, run->id);
    });
    p->start(executable, {source, destination});
    return run->id;
}

bool ZTHelperLaunch::launch(const QString& executable, const QString& source, const QString& destination) {
    return start(executable, source, destination) != 0;
}

void ZTHelperLaunch::quit(RunId id) {
    const RunPtr run = find(id);
    if (!run || !run->process) return;
    if (!run->quitAsked) {
        run->quitAsked = true;
        run->process->write(HelperChannel::encode(ZTNotification::HelperQuit));
        // Hand the line to the pipe now if it takes it without waiting; the program
        // also ends with us, should we end before the event loop writes it.
        run->process->waitForBytesWritten(0);
        QPointer<QProcess> process = run->process;
        QTimer::singleShot(g_quitGraceMs, process, [process] {
            if (process && process->state() != QProcess::NotRunning) process->kill();
        });
    }
}

int ZTHelperLaunch::runningCount() { return int(runs().size()); }

bool ZTHelperLaunch::isRunning(RunId id) { return id != 0 && find(id) != nullptr; }

ZTHelperLaunch::RunId ZTHelperLaunch::runOf(const Value& userInfo) {
    return userInfo.isDict() ? userInfo.value(QStringLiteral("helperRun")).toInt64() : 0;
}

void ZTHelperLaunch::setQuitGraceMilliseconds(int ms) { g_quitGraceMs = ms; }

QStringList ZTHelperLaunch::endingNotifications() {
    return {QStringLiteral("ZTREEL_ENDOFCONVERT"), QStringLiteral("ZTREEL_FAILEDCONVERT"),
            QStringLiteral("ZTREEL_INVALIDMOVIE"), QStringLiteral("ZTREEL_CANCELCONVERT")};
}

void ZTLaunchHelper(const QString& source, const QString& destination) {
    ZTHelperLaunch::start(ZTHelperExecutablePath(), source, destination);
}

void ZTQuitHelper() {
    std::vector<ZTHelperLaunch::RunId> ids;
    for (const RunPtr& run : runs()) ids.push_back(run->id);
    for (ZTHelperLaunch::RunId id : ids) ZTHelperLaunch::quit(id);
}

int elgatoBuildNumber() { return 0; }
Value ZTMetadataForMovie(const Value& record) {
    Value meta = Value::dict();
    if (!record.isDict()) return meta;
    static const std::pair<const char*, const char*> table[] = {
        {"Artist", "kQTMetaDataCommonKeyArtist"},
        {"Album", "kQTMetaDataCommonKeyAlbum"},
        {"Author", "kQTMetaDataCommonKeyAuthor"},
        {"Comment", "kQTMetaDataCommonKeyComment"},
        {"Copyright", "kQTMetaDataCommonKeyCopyright"},
        {"Description", "kQTMetaDataCommonKeyDescription"},
        {"Director", "kQTMetaDataCommonKeyDirector"},
        {"Genre", "kQTMetaDataCommonKeyGenre"},
        {"Information", "kQTMetaDataCommonKeyInformation"},
        {"Keywords", "kQTMetaDataCommonKeyKeywords"},
        {"Name", "kQTMetaDataCommonKeyDisplayName"},
        {"Producer", "kQTMetaDataCommonKeyProducer"},
    };
    for (const auto& [field, key] : table) {
        const Value v = record.value(QString::fromLatin1(field));
        if (v.isNull()) continue;
        if (QLatin1String(field) == QLatin1String("Keywords") && v.toString().isEmpty()) continue;
        meta.set(QString::fromLatin1(key), v);
    }
    return meta;
}
