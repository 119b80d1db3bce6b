/*
 * Turns a movie file name into query words, builds the service's search address, and reads its XML
 * reply into records and cover addresses. Search runs one lookup. start fetches the reply, and
 * replyArrived parses it into m_parsed. nextCover and coverArrived then alternate, fetching one
 * cover at a time in order and emitting progress for each record as it is reached. m_reply holds
 * the single request in flight and m_running gates every step, so stop or destruction silences the
 * rest, and finish emits finished at most once per run.
 */
#include "library/MovieDBSearch.h"

#include "platform/AtomicFile.h"
#include "utilities/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>

#include <pugixml.hpp>

#include <algorithm>

namespace MovieDB {

// Each rip tag is first swapped, in any case, for a marker so the dots around it can be dropped
// together. Traced on "Heist.2004.DVDRip.XviD", with M for the marker: the tags give
// "Heist.2004.M.M"; removing ".M." leaves "Heist.2004M"; the lone marker becomes a dot and every
// dot a space, giving "Heist 2004 ".
QString filteringMovieName(const QString& name) {
    // An empty name comes back unchanged, but a null one comes back as an empty, non-null string.
    if (name.isEmpty()) return name.isNull() ? QString(QLatin1String("")) : name;
    static const char* const kTags[] = {"BRRip", "bdrip", "XviD", "xvid", "DivX", "divx", "AC3",
                                        "ac3",   "H264",  "h264", "DVDRip", "dvdrip", "5.1ch"};
    const QString marker = QStringLiteral("<!--QUORVANE--!>");
    QString s = name;
    for (const char* tag : kTags) s.replace(QLatin1String(tag), marker, Qt::CaseInsensitive);
    s.replace(QLatin1Char('.') + marker + QLatin1Char('.'), QString(), Qt::CaseInsensitive);
    s.replace(QLatin1Char('.') + marker, QString(), Qt::CaseInsensitive);
    s.replace(marker + QLatin1Char('.'), QString(), Qt::CaseInsensitive);
    s.replace(marker, QStringLiteral("."), Qt::CaseInsensitive);
    s.replace(QLatin1Char('.'), QLatin1Char(' '));
    return s;
}

// Answers an invalid QUrl for a blank address, one that fails strict parsing, one whose scheme is
// not http or https, or one without a host, so callers need only test isValid.
QUrl searchUrl(const QString& serviceAddress, const QString& token, const QString& text) {
    const QString base = serviceAddress.trimmed();
    if (base.isEmpty()) return QUrl();
    QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        url.host().isEmpty())
        return QUrl();
    QStringList words;
    // Splitting at single spaces keeps empty words, so two spaces in a row put an empty word, and
    // with it "++", into the title.
    for (const QString& w : text.split(QLatin1Char(' ')))
        words << QString::fromLatin1(QUrl::toPercentEncoding(w.toLower()));
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path + QStringLiteral("/ape/search.php"));
    // Built by hand: each word is already escaped and the "+" between words must stay literal.
    const QString query = QStringLiteral("token=%1&type=search&title=%2&totalChapters=X")
                              .arg(QString::fromLatin1(QUrl::toPercentEncoding(token)), words.join(QLatin1Char('+')));
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

// Dividing by the larger of total and n caps the result at 100. n=3, total=8 gives 300/8 = 37;
// n=9, total=8 gives 100; total 0 gives 100 for any positive n. The long long product keeps 100*n
// from overflowing.
int progressPercent(int n, int total) {
    if (n <= 0) return 0;
    const long long denominator = std::max<long long>(total, n);
    return int(std::min<long long>(100, 100LL * n / denominator));
}

namespace {

// Only the first node the path selects is read, with inner whitespace runs collapsed to one space;
// no match gives an empty string.
QString textAt(const pugi::xml_node& movie, const char* path) {
    const pugi::xpath_node n = movie.select_node(path);
    return n ? QString::fromUtf8(n.node().text().get()).simplified() : QString();
}

// All names found under `listPath/namePath`, each once, joined with ", ".
QString joinedNames(const pugi::xml_node& movie, const char* path) {
    // Every non-empty text the path selects is kept in document order with whitespace collapsed;
    // none gives an empty string.
    QStringList names;
    for (const pugi::xpath_node& n : movie.select_nodes(path)) {
        const QString t = QString::fromUtf8(n.node().text().get()).simplified();
        if (!t.isEmpty()) names << t;
    }
    return names.join(QStringLiteral(", "));
}

// Anything that is not a strictly parsed http or https address with a host comes back invalid, and
// parseReply then skips it.
QUrl coverUrl(const QString& text) {
    QUrl u(text, QUrl::StrictMode);
    if (!u.isValid() || (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https")) ||
        u.host().isEmpty())
        return QUrl();
    return u;
}

// The extension of the cover's address, from the image types we read; empty for anything else.
QString coverExtension(const QUrl& url) {
    static const QStringList kKnown{"jpg", "jpeg", "png", "gif", "bmp", "tif", "tiff"};
    // The suffix comes from the path alone, lower-cased, so a query does not hide it:
    // ".../a.JPG?x=1" gives "jpg".
    const QString ext = QFileInfo(url.path()).suffix().toLower();
    return kKnown.contains(ext) ? ext : QString();
}

}  // namespace

// There are three outcomes. Unparsable XML or a wrong root leaves readable false. A message result
// or a missing totalResults sets empty. Otherwise each movie child becomes one dictionary of
// strings, and each usable cover becomes a Cover pointing at that dictionary's position.
ParsedReply parseReply(const QByteArray& body) {
    ParsedReply out;
    pugi::xml_document doc;
    // No DOCTYPE or entity processing beyond the five predefined entities (pugixml never
    // expands external or custom entities).
    const pugi::xml_parse_result r =
        doc.load_buffer(body.constData(), size_t(body.size()), pugi::parse_default & ~pugi::parse_doctype);
    if (!r) return out;
    const pugi::xml_node items = doc.child("items");
    if (!items || doc.document_element() != items) return out;
    out.readable = true;
    const pugi::xml_node total = items.child("totalResults");
    if (!items.select_nodes("message/result").empty() || !total) {
        out.empty = true;
        return out;
    }
    // Text that is not a number reads as 0, and a negative count is clamped to 0.
    out.total = std::max(0, QString::fromUtf8(total.text().get()).trimmed().toInt());
    // Record keys paired with the XPath, relative to a movie element, whose first match supplies
    // each one; a key whose path matches nothing is left out rather than set empty.
    static const std::pair<const char*, const char*> kSingle[] = {
        {"tagChimpID", "tagChimpID"},
        {"imdbID", "imdbID"},
        {"kind", "movieTags/info/kind"},
        {"movieTitle", "movieTags/info/movieTitle"},
        {"releaseDate", "movieTags/info/releaseDate"},
        {"genre", "movieTags/info/genre"},
        {"rating", "movieTags/info/rating"},
        {"shortDescription", "movieTags/info/shortDescription"},
        {"longDescription", "movieTags/info/longDescription"},
        {"copyright", "movieTags/info/copyright"},
        {"comments", "movieTags/info/comments"},
        {"showName", "movieTags/television/showName"},
        {"season", "movieTags/television/season"},
        {"episode", "movieTags/television/episode"},
        {"episodeID", "movieTags/television/episodeID"},
    };
    for (const pugi::xml_node& movie : items.children("movie")) {
        Value record = Value::dict();
        for (const auto& [key, path] : kSingle) {
            const pugi::xpath_node n = movie.select_node(path);
            if (n) record.set(QString::fromLatin1(key), Value(QString::fromUtf8(n.node().text().get()).trimmed()));
        }
        const QString director = joinedNames(movie, "movieTags/info/directors/director");
        const QString producer = joinedNames(movie, "movieTags/info/producers/producer");
        QString actor = joinedNames(movie, "movieTags/info/cast/actor");
        const QString artist = joinedNames(movie, "movieTags/info/artist/artistName");
        if (!artist.isEmpty()) actor = actor.isEmpty() ? artist : actor + QStringLiteral(", ") + artist;
        if (!director.isEmpty()) record.set(QStringLiteral("director"), Value(director));
        if (!producer.isEmpty()) record.set(QStringLiteral("producer"), Value(producer));
        if (!actor.isEmpty()) record.set(QStringLiteral("actor"), Value(actor));
        // This is the record's position, taken before it is appended, so each Cover's record
        // indexes the dictionary built in this pass.
        const int index = out.records.size();
        // Large comes before small for each record, which keeps the covers in record order as
        // nextCover needs.
        for (const char* key : {"coverArtLarge", "coverArtSmall"}) {
            const QUrl u = coverUrl(textAt(movie, (QByteArray("movieTags/") + key).constData()));
            if (u.isValid() && !coverExtension(u).isEmpty()) out.covers << Cover{u, QString::fromLatin1(key), index};
        }
        out.records << record;
    }
    return out;
}

// One set of limits is shared by every Search and read as each request is made, so a change
// affects only later requests.
Search::Limits& Search::limits() {
    static Limits l;
    return l;
}

Search::Search(const QUrl& url, const QString& cacheFolder, QObject* parent)
    : QObject(parent), m_url(url), m_cache(cacheFolder), m_net(std::make_unique<QNetworkAccessManager>()) {}

Search::~Search() {
    // Abort before the manager goes, so no reply outlives its search.
    if (m_reply) {
        // Disconnecting first keeps the finished signal that abort emits from reaching
        // replyArrived or coverArrived.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QNetworkReply* Search::get(const QUrl& url, int timeoutMs, qint64 maxBytes) {
    QNetworkRequest request(url);
    // The timeout counts time without data arriving, not the whole transfer.
    request.setTransferTimeout(timeoutMs);
    // Up to three redirects are followed, never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    QNetworkReply* reply = m_net->get(request);
    // A body larger than its limit is abandoned as soon as it says so, or grows past it.
    auto guard = [reply, maxBytes](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes) reply->abort();
    };
    connect(reply, &QNetworkReply::downloadProgress, this, guard);
    return reply;
}

void Search::start() {
    // A second start while running does nothing.
    if (m_running) return;
    if (!m_url.isValid()) {
        // No service configured: say at once that it cannot be reached.
        m_running = true;
        // This is queued so finished comes after start returns. m_running is set first so that
        // finish does not return early.
        QMetaObject::invokeMethod(this, [this] { finish(true); }, Qt::QueuedConnection);
        return;
    }
    m_running = true;
    m_reply = get(m_url, limits().replyTimeoutMs, limits().maxReplyBytes);
    // The size guard and the timeout both end in this signal as aborts, which replyArrived reports
    // as errors.
    connect(m_reply, &QNetworkReply::finished, this, &Search::replyArrived);
}

void Search::stop() {
    if (!m_running) return;
    m_running = false;
    if (m_reply) {
        // Disconnecting before abort keeps the chain from running on; stop emits nothing, and the
        // QPointer clears itself once the reply is deleted.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void Search::replyArrived() {
    // The reply is taken out of m_reply first, so stop or the destructor cannot abort or delete it
    // again; a stopped search ends here.
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply || !m_running) return;
    reply->deleteLater();
    // A reply with no HTTP status reads 0 and fails the 2xx check, as does any other code outside
    // 200 to 299.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        finish(true);
        return;
    }
    m_parsed = parseReply(reply->readAll());
    if (!m_parsed.readable) {
        finish(true);
        return;
    }
    // A message result ends the search without error and with no records.
    if (m_parsed.empty) {
        m_parsed.records.clear();
        finish(false);
        return;
    }
    m_nextCover = 0;
    m_reportedRecord = 0;
    nextCover();
}

// Reports records by m_reportedRecord, the count already reported, and fetches covers by
// m_nextCover. Take records 0 to 2 with covers only for record 1. The first call reports records 1
// and 2 and fetches the large cover. The next reports nothing and fetches the small one. The third
// reports record 3 and finishes.
void Search::nextCover() {
    if (!m_running) return;
    // Report each record as it is reached: those without covers at once, then the one whose
    // covers come next.
    const int upTo = m_nextCover < m_parsed.covers.size() ? m_parsed.covers.at(m_nextCover).record + 1
                                                          : m_parsed.records.size();
    while (m_reportedRecord < upTo) {
        const int n = ++m_reportedRecord;
        const QString title = m_parsed.records.at(n - 1).value(QStringLiteral("movieTitle")).toString();
        emit progress(title, n, m_parsed.total, progressPercent(n, m_parsed.total));
        // A slot connected to progress may have stopped the search.
        if (!m_running) return;
    }
    if (m_nextCover >= m_parsed.covers.size()) {
        finish(false);
        return;
    }
    const Cover& c = m_parsed.covers.at(m_nextCover);
    m_reply = get(c.url, limits().coverTimeoutMs, limits().maxCoverBytes);
    connect(m_reply, &QNetworkReply::finished, this, &Search::coverArrived);
}

void Search::coverArrived() {
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply || !m_running) return;
    reply->deleteLater();
    // The counter moves on before anything can fail, so a failed cover is skipped and the loop
    // continues.
    const Cover c = m_parsed.covers.at(m_nextCover++);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299) {
        const QByteArray bytes = reply->readAll();
        QImage check;
        // Only pictures that decode are kept; the file name is ours, never the server's.
        if (!bytes.isEmpty() && bytes.size() <= limits().maxCoverBytes && check.loadFromData(bytes)) {
            // A name comes from the record's position and the checked extension: record 4's large
            // jpg is "4_large.jpg", and its small one is "thumb_4_small.jpg".
            const bool large = c.key == QLatin1String("coverArtLarge");
            const QString name = large ? QStringLiteral("%1_large.%2").arg(c.record).arg(coverExtension(c.url))
                                       : QStringLiteral("thumb_%1_small.%2").arg(c.record).arg(coverExtension(c.url));
            QDir().mkpath(m_cache);
            const QString path = QDir(m_cache).filePath(name);
            // The record gets the local path under its cover key only when the write succeeds.
            if (AtomicFile::write(path, bytes)) m_parsed.records[c.record].set(c.key, Value(path));
        }
    }
    nextCover();
}

QList<Value> Search::completedRecords() const {
    // The last reported record is left out, since its covers may still be pending: with three
    // reported, records 0 and 1 come back.
    if (m_reportedRecord <= 1) return {};
    return m_parsed.records.mid(0, m_reportedRecord - 1);
}

void Search::finish(bool error) {
    // An error sends an empty list in place of the records.
    if (!m_running) return;
    m_running = false;
    emit finished(error ? QList<Value>() : m_parsed.records, error);
}

}  // namespace MovieDB
