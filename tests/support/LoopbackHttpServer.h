#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests of downloads and streaming. It runs on the
// thread that created it (the test's event loop must run for it to answer: QSignalSpy::wait,
// QTRY_*, QEventLoop) and serves what the test registers:
//
//     LoopbackHttpServer server;
//     QVERIFY(server.Start());
//     server.Serve("/memo.wav", bytes);                 // 200 with Content-Length
//     LoopbackHttpServer::Options cut;
//     cut.cutAfter = 1000;
//     server.Serve("/cut.wav", bytes, cut);             // closes after 1000 bytes of the body
//     server.Redirect("/old.wav", "/memo.wav");         // 302 to the new path
//     QUrl address = server.Url("/memo.wav");           // http://127.0.0.1:<port>/memo.wav
//
// Every response closes its connection. GET and HEAD are answered; a path that is not registered
// gets 404, another method 405. Paths are compared without the query string.
class LoopbackHttpServer : public QObject {
    Q_OBJECT

public:
    struct Options {
        // Answer "Range: bytes=a-b" (also "a-" and "-n") with 206 and Content-Range, and a
        // range beyond the body with 416; without it every request gets the whole body (200)
        // with "Accept-Ranges: none".
        bool ranges = false;
        // When >= 0, the connection is closed after that many bytes of the body, while the
        // headers still announce the full length.
        qint64 cutAfter = -1;
        // When >= 0, that many bytes of the body are sent and then nothing more, with the
        // connection left open: a transfer that hangs.
        qint64 stallAfter = -1;
        // Sends the body again and again, without Content-Length, until the client goes: a
        // reply that never ends.
        bool endless = false;
        QByteArray contentType = "application/octet-stream";
    };

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    // Listens on 127.0.0.1 at a free port; false when that fails.
    bool Start();
    quint16 Port() const;
    // http://127.0.0.1:<port><path>
    QUrl Url(const QString& path) const;

    // Registers (or replaces) the body served at path, which starts with '/'.
    void Serve(const QString& path, const QByteArray& body, const Options& options);
    void Serve(const QString& path, const QByteArray& body);
    // Answers path with 302 and "Location: target"; target is a path or a full address.
    void Redirect(const QString& path, const QString& target);

    // Requests received for path so far (any method, any answer).
    int RequestCount(const QString& path) const;

private:
    struct Entry {
        QByteArray body;
        Options options;
        QString redirect;
    };

    void Accept();
    void Read(QTcpSocket* socket);
    void Answer(QTcpSocket* socket, const QByteArray& request);

    QTcpServer* m_server;
    QHash<QString, Entry> m_entries;
    QHash<QString, int> m_requests;
};
