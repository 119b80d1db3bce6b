#include "ZTHelperLaunch.h"

#include "HelperChannel.h"
#include "NotificationCenter.h"
#include "ZTFunctions.h"

#include <QObject>
#include <QProcess>

#include <algorithm>
#include <vector>

namespace {

const QString kQuit = QStringLiteral("ZTREEL_HELPERQUIT");
const QString kFailed = QStringLiteral("ZTREEL_FAILEDCONVERT");

// One running conversion program and what it has said so far.
struct HelperRun {
    QProcess* process = nullptr;
    QString source;
    HelperChannel::LineReader reader;
    bool ended = false;      // it sent one of the ending notifications
    bool quitAsked = false;  // we asked it to quit
};

std::vector<HelperRun*>& runs() {
    static std::vector<HelperRun*> list;
    return list;
}

void forget(HelperRun* run) {
    auto& list = runs();
    list.erase(std::remove(list.begin(), list.end(), run), list.end());
    run->process->deleteLater();
    delete run;
}

void deliver(HelperRun* run) {
    const QStringList endings = ZTHelperLaunch::endingNotifications();
    while (run->reader.hasMessage()) {
        const HelperChannel::Message m = run->reader.takeMessage();
        if (endings.contains(m.name)) run->ended = true;
        NotificationCenter::defaultCenter().postNotification(m.name, m.object.isEmpty() ? Value() : Value(m.object));
    }
}

}  // namespace

bool ZTHelperLaunch::launch(const QString& executable, const QString& source, const QString& destination) {
    auto* run = new HelperRun;
    run->source = source;
    run->process = new QProcess;
    runs().push_back(run);
    QProcess* p = run->process;
    // Its diagnostics go where ours go.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(p, &QProcess::readyReadStandardOutput, p, [run] {
        run->reader.feed(run->process->readAllStandardOutput());
        deliver(run);
    });
    QObject::connect(p, &QProcess::finished, p, [run](int, QProcess::ExitStatus) {
        run->reader.feed(run->process->readAllStandardOutput());
        deliver(run);
        // A program that dies without saying how the job ended would leave the queue
        // converting for ever; tell it the job failed.
        const bool silent = !run->ended && !run->quitAsked;
        const QString source = run->source;
        forget(run);
        if (silent) NotificationCenter::defaultCenter().postNotification(kFailed, Value(source));
    });
    p->start(executable, {source, destination});
    if (!p->waitForStarted(10000)) {
        forget(run);
        NotificationCenter::defaultCenter().postNotification(kFailed, Value(source));
        return false;
    }
    return true;
}

int ZTHelperLaunch::runningCount() { return int(runs().size()); }

QStringList ZTHelperLaunch::endingNotifications() {
    return {QStringLiteral("ZTREEL_ENDOFCONVERT"), QStringLiteral("ZTREEL_FAILEDCONVERT"),
            QStringLiteral("ZTREEL_INVALIDMOVIE"), QStringLiteral("ZTREEL_CANCELCONVERT")};
}

void ZTLaunchHelper(const QString& source, const QString& destination) {
    ZTHelperLaunch::launch(ZTHelperExecutablePath(), source, destination);
}

void ZTQuitHelper() {
    const QByteArray line = HelperChannel::encode(kQuit);
    for (HelperRun* run : runs()) {
        run->quitAsked = true;
        run->process->write(line);
        // Delivered now: this is also called right before the program ends.
        run->process->waitForBytesWritten(1000);
    }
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
