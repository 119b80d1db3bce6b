#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of every network client: it serves
// fixed answers by path (or the files of a folder), logs the raw request lines, and can
// delay, hang, hold an answer until another path is asked for, close in the middle of
// a body or answer with any status. It runs on the thread's event loop, so a
// test waits for its client with QSignalSpy::wait or QTest::qWaitFor.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

#include <functional>

class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/xml; charset=utf-8";
        int delayMs = 0;            // wait before answering
        bool hang = false;          // never answer (the connection stays open)
        bool closeMidBody = false;  // send the headers and half the body, then close
        QString heldUntil;          // answer only once this path has been asked for
    };

    LocalHttpServer();
    ~LocalHttpServer() override;

    // "http://127.0.0.1:<port>"
    QUrl baseUrl() const;
    // Answers for a path (without the query); unknown paths answer 404.
    void setResponse(const QString& path, const Response& response);
    void setResponse(const QString& path, const QByteArray& body, int status = 200);
    // Every file under `folder` as "<prefix>/<relative path>", typed by its suffix.
    void serveFolder(const QString& prefix, const QString& folder);
    // Request lines as received ("GET /ape/search.php?... HTTP/1.1"), in order.
    QStringList requestLines() const { return m_lines; }
    void clearLog() { m_lines.clear(); }

private:
    void serve(class QTcpSocket* socket);
    QTcpServer m_server;
    QHash<QString, Response> m_responses;
    QStringList m_lines;
    QSet<QString> m_asked;                                 // paths asked for so far
    QHash<QString, QList<std::function<void()>>> m_held;  // answers waiting for a path
};
