#pragma once
// The online movie-database lookup without its window: the query text made from a file
// name, the request address, the reply read by path, and one search with its covers.
//
// The service address and token are settings (empty by default: the lookup then says it
// cannot reach the service). Every reply and cover is fetched asynchronously on the main
// thread with a timeout; a stopped or superseded search publishes nothing. Names of local
// files are always ours (never taken from the server), inside the Cache folder.
#include "platform/Value.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace MovieDB {

// A file-style movie name turned into query words ("Heist.2004.DVDRip.XviD" -> "Heist 2004 ").
QString filteringMovieName(const QString& name);

// The search address for the words of `text`, or an invalid URL when no service address is set.
// Each word (split at single spaces) is lower-cased and percent-encoded as UTF-8, joined by "+".
QUrl searchUrl(const QString& serviceAddress, const QString& token, const QString& text);

struct Cover {
    QUrl url;       // http or https only; anything else is left out
    QString key;    // "coverArtLarge" or "coverArtSmall"
    int record = 0;
};

struct ParsedReply {
    bool readable = false;      // an XML document with the root "items"
    bool empty = false;         // a message result, or no totalResults: the list ends empty
    int total = 0;              // totalResults
    QList<Value> records;       // one dictionary of strings per movie
    QList<Cover> covers;        // in record order, large before small
};
ParsedReply parseReply(const QByteArray& body);

// Progress in percent while the n-th (1-based) of `total` records is read.
int progressPercent(int n, int total);

// One search: the reply, then each record's covers. Emits progress per record and
// finished once (unless stopped). Deleting the object or stop() aborts every request.
class Search : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int replyTimeoutMs = 20000;
        int coverTimeoutMs = 10000;
        qint64 maxReplyBytes = 8 * 1024 * 1024;
        qint64 maxCoverBytes = 10 * 1024 * 1024;
    };

    Search(const QUrl& url, const QString& cacheFolder, QObject* parent = nullptr);
    ~Search() override;
    static Limits& limits();  // settable by tests

    void start();
    void stop();  // aborts at once; emits nothing more
    bool isRunning() const { return m_running; }
    // The records whose covers were all fetched before the one in hand (what a stop keeps).
    QList<Value> completedRecords() const;

signals:
    void progress(const QString& title, int n, int total, int percent);
    // error: the service could not be reached or its reply could not be read.
    void finished(const QList<Value>& records, bool error);

private:
    void replyArrived();
    void nextCover();
    void coverArrived();
    void finish(bool error);
    QNetworkReply* get(const QUrl& url, int timeoutMs, qint64 maxBytes);

    QUrl m_url;
    QString m_cache;
    std::unique_ptr<QNetworkAccessManager> m_net;
    QPointer<QNetworkReply> m_reply;
    ParsedReply m_parsed;
    int m_nextCover = 0;
    int m_reportedRecord = 0;
    bool m_running = false;
};

}  // namespace MovieDB
