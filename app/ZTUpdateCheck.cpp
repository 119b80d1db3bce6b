/*
 * Runs one download of the update document per check and turns it into a Result. start() reads the
 * address from the defaults, bounds the reply in size and idle time, and arms its handlers; the
 * finished handler checks the property list for a version string, strips the release notes of RTF
 * and compares the versions. Every path, a missing address included, ends in finish(), which
 * clears the running reply and hands the result to the callback.
 */
#include "app/ZTUpdateCheck.h"

#include "platform/Plist.h"
#include "platform/UserDefaults.h"
#include "utilities/SettingsKeys.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <QVersionNumber>

namespace ZTUpdateCheck {
// Compares numeric segments in turn, so "1.0.9" against "1.1" meets 0 < 1 at the second and
// answers -1; text after the numbers is ignored, so "2.0b1" equals "2.0".
int compareVersions(const QString& a, const QString& b) {
    qsizetype endA = 0, endB = 0;
    const QVersionNumber va = QVersionNumber::fromString(a.trimmed(), &endA);
    const QVersionNumber vb = QVersionNumber::fromString(b.trimmed(), &endB);
    return QVersionNumber::compare(va, vb) < 0 ? -1 : (QVersionNumber::compare(va, vb) > 0 ? 1 : 0);
}

QString plainTextFromRTF(const QByteArray& rtf) {
    // Text that does not open with {\rtf is handed back as UTF-8, untrimmed.
    if (!rtf.trimmed().startsWith("{\\rtf")) return QString::fromUtf8(rtf);
    QString out;
    QStringDecoder cp1252("windows-1252");
    int depth = 0;
    int skipDepth = -1;  // inside a group that holds no text (fonts, colours, \*)
    const qsizetype n = rtf.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            // Destination groups whose contents are not text.
            static const char* const skipped[] = {"\\*", "\\fonttbl", "\\colortbl", "\\stylesheet", "\\info", "\\pict"};
            // Only the outermost skipped group records its depth; groups nested in it leave
            // skipDepth alone until it closes. For {\rtf1{\fonttbl{\f0 Helvetica;}}Hello\par} the
            // font table opens at depth 2 and is dropped, leaving "Hello".
            if (skipDepth < 0)
                for (const char* s : skipped)
                    if (rtf.mid(i + 1, qsizetype(strlen(s))) == s) skipDepth = depth;
            continue;
        }
        if (c == '}') {
            if (depth == skipDepth) skipDepth = -1;
            --depth;
            continue;
        }
        if (c == '\\') {
            if (i + 1 >= n) break;
            const char d = rtf[i + 1];
            if (d == '\\' || d == '{' || d == '}') {
                if (skipDepth < 0) out += QChar::fromLatin1(d);
                ++i;
                continue;
            }
            if (d == '\'') {
                const QByteArray hex = rtf.mid(i + 2, 2);
                bool ok = false;
                const int v = hex.toInt(&ok, 16);
                if (ok && skipDepth < 0) out += cp1252.decode(QByteArray(1, char(v)));
                // Skips the quote and both hex digits even when they fail to parse, so a bad
                // escape yields nothing.
                i += 3;
                continue;
            }
            // A control word: letters, an optional signed number, an optional space.
            qsizetype j = i + 1;
            while (j < n && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            if (j < n && (rtf[j] == '-' || std::isdigit(static_cast<unsigned char>(rtf[j])))) {
                ++j;
                while (j < n && std::isdigit(static_cast<unsigned char>(rtf[j]))) ++j;
            }
            // The space that ends a control word belongs to it and is not text.
            if (j < n && rtf[j] == ' ') ++j;
            // After \- the number scan above also ran; resetting j consumes only the one symbol
            // character.
            if (word.isEmpty()) j = i + 2;  // a control symbol such as \~ or \-
            if (skipDepth < 0) {
                if (word == "par" || word == "line") out += QLatin1Char('\n');
                else if (word == "tab") out += QLatin1Char('\t');
                else if (word.isEmpty() && d == '~') out += QChar(0xA0);
            }
            i = j - 1;
            continue;
        }
        // Line breaks in the RTF source are formatting only; breaks in the text come from \par and
        // \line.
        if (c == '\r' || c == '\n') continue;
        if (skipDepth < 0) out += QChar::fromLatin1(c);
    }
    return out.trimmed();
}
}

ZTUpdateChecker::ZTUpdateChecker(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

ZTUpdateChecker::~ZTUpdateChecker() {
    if (m_reply) m_reply->abort();
}

bool ZTUpdateChecker::start(const QString& localVersion, std::function<void(const Result&)> done) {
    // A running reply refuses the call before anything is overwritten, so the pending callback
    // stays in place.
    if (m_reply) return false;
    m_localVersion = localVersion;
    m_done = std::move(done);
    const QString address = UserDefaults::standard().stringForKey(SettingsKey::ZTUPDATEADDRESS).trimmed();
    const QUrl url(address);
    if (address.isEmpty() || !url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        // Answered from the event loop all the same, like every other outcome.
        QTimer::singleShot(0, this, [this] { finish({Outcome::NoAddress, {}, {}, {}}); });
        return true;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(m_timeoutMs);
    m_reply = m_network->get(request);
    // Captured locally, so each handler still refers to its own reply after finish() clears
    // m_reply.
    QNetworkReply* reply = m_reply;
    // A document larger than any update document is not read to its end.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        // total is -1 when the server sends no length, so received is checked as well.
        if (received > kMaxDocumentBytes || total > kMaxDocumentBytes) {
            // The mark lets the finished handler report the size instead of the cancellation that
            // abort() causes.
            reply->setProperty("tooLarge", true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        Result r;
        if (reply->property("tooLarge").toBool()) {
            r.error = QStringLiteral("document too large");
        } else if (reply->error() != QNetworkReply::NoError) {
            r.error = reply->errorString();
        } else {
            const Plist::ReadResult doc = Plist::parse(reply->read(kMaxDocumentBytes + 1));
            const Value version = doc.ok() ? doc.value.value(QStringLiteral("version")) : Value();
            // Any of these leaves the outcome at its default, Failed, with the error text set.
            if (!doc.ok() || !doc.value.isDict() || !version.isString() || version.toString().trimmed().isEmpty() ||
                QVersionNumber::fromString(version.toString().trimmed()).isNull()) {
                r.error = QStringLiteral("not an update document");
            } else {
                r.remoteVersion = version.toString().trimmed();
                const Value release = doc.value.value(QStringLiteral("release"));
                if (release.isData()) r.releaseNotes = ZTUpdateCheck::plainTextFromRTF(release.toData());
                else if (release.isString()) r.releaseNotes = ZTUpdateCheck::plainTextFromRTF(release.toString().toUtf8());
                // Only a remote version strictly above the local one counts as Newer; an equal one
                // is UpToDate.
                r.outcome = ZTUpdateCheck::compareVersions(r.remoteVersion, m_localVersion) > 0 ? Outcome::Newer : Outcome::UpToDate;
            }
        }
        finish(r);
    });
    return true;
}

void ZTUpdateChecker::finish(Result result) {
    m_reply = nullptr;
    // The callback is moved out before it runs, so it may call start() again without overwriting
    // itself mid-call.
    auto done = std::move(m_done);
    m_done = nullptr;
    if (done) done(result);
}
