/*
 * Answers HTTP requests on a loopback port chosen by the system, from responses set per path. Each
 * connection gathers data until a blank line ends the headers, and keeps only the request line. It
 * records that line in m_lines and passes it to serve() through a socket property. serve() drops
 * any query, looks the path up, and falls back to a 404 page. A response can be held forever,
 * delayed, cut off halfway through its body, or held until another path has been requested.
 * serveFolder registers files under a folder.
 */
#include "tests/support/LocalHttpServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

LocalHttpServer::LocalHttpServer() {
    // Port 0 lets the system choose a free port, and baseUrl reads it back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            // One buffer per connection, since headers may come in pieces. Anything after the
            // first line, including a body, is thrown away.
            auto buffer = std::make_shared<QByteArray>();
            connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
                buffer->append(s->readAll());
                if (!buffer->contains("\r\n\r\n")) return;
                const QByteArray line = buffer->left(buffer->indexOf("\r\n"));
                buffer->clear();
                m_lines << QString::fromLatin1(line);
                s->setProperty("requestLine", line);
                serve(s);
            });
        }
    });
}

LocalHttpServer::~LocalHttpServer() = default;

QUrl LocalHttpServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void LocalHttpServer::setResponse(const QString& path, const Response& response) { m_responses[path] = response; }

void LocalHttpServer::setResponse(const QString& path, const QByteArray& body, int status) {
    Response r;
    r.body = body;
    r.status = status;
    setResponse(path, r);
}

void LocalHttpServer::serveFolder(const QString& prefix, const QString& folder) {
    static const QHash<QString, QByteArray> types{{QStringLiteral("html"), "text/html; charset=utf-8"},
                                                  {QStringLiteral("css"), "text/css"},
                                                  {QStringLiteral("png"), "image/png"},
                                                  {QStringLiteral("jpg"), "image/jpeg"},
                                                  {QStringLiteral("mov"), "video/quicktime"},
                                                  {QStringLiteral("mp4"), "video/mp4"}};
    const QDir root(folder);
    // Every readable file below `folder`, subfolders included, is keyed by prefix and relative
    // path. For example, "/site" and a/b.png give "/site/a/b.png". An unknown suffix is sent as
    // octet-stream.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        Response r;
        r.body = file.readAll();
        r.contentType = types.value(QFileInfo(path).suffix().toLower(), "application/octet-stream");
        setResponse(prefix + QLatin1Char('/') + root.relativeFilePath(path), r);
    }
}

void LocalHttpServer::serve(QTcpSocket* socket) {
    const QList<QByteArray> parts = socket->property("requestLine").toByteArray().split(' ');
    // For "GET /x?y=1 HTTP/1.1", the second word is the target and the path is "/x".
    const QString target = parts.size() > 1 ? QString::fromLatin1(parts.at(1)) : QString();
    const QString path = target.section(QLatin1Char('?'), 0, 0);
    Response r;
    if (m_responses.contains(path)) r = m_responses.value(path);
    else {
        r.status = 404;
        r.body = "<html><body>not found</body></html>";
        r.contentType = "text/html";
    }
    // A hanging response writes nothing and leaves the connection open.
    if (r.hang) return;
    // The guarded pointer lets a delayed or held answer do nothing once the socket is gone.
    QPointer<QTcpSocket> s(socket);
    auto answer = [s, r] {
        if (!s) return;
        // Content-Length is the full body even when only half is sent, so the client sees a short
        // body.
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nContent-Type: " + r.contentType +
                          "\r\nContent-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n";
        s->write(head);
        if (r.closeMidBody) {
            s->write(r.body.left(r.body.size() / 2));
            s->flush();
            s->disconnectFromHost();
            return;
        }
        s->write(r.body);
        s->disconnectFromHost();
    };
    // A request releases the answers held for its path.
    m_asked.insert(path);
    // Because the path is recorded first, a response held until its own path is answered at once.
    // Answers waiting on this path are sent before this one.
    for (const auto& release : m_held.take(path)) release();
    if (!r.heldUntil.isEmpty() && !m_asked.contains(r.heldUntil)) {
        m_held[r.heldUntil] << answer;
        return;
    }
    // The socket is the timer's context, so the answer is dropped if the socket is destroyed
    // first.
    if (r.delayMs > 0) QTimer::singleShot(r.delayMs, s, answer);
    else answer();
}
