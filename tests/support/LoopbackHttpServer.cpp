/*
 * Answers HTTP requests from a table of registered paths, with faults on demand. Accept connects
 * each new socket to Read, which waits until the headers are complete and passes them to Answer.
 * Answer looks the path up in m_entries, builds the status, headers and body, and then cuts,
 * stalls or repeats the body as the entry's options ask. All of it runs in slots on the owner's
 * event loop, so the two tables need no lock, but a test that blocks that loop gets no answer.
 */
#include "LoopbackHttpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <optional>

namespace {

const QByteArray EndOfHeaders = "\r\n\r\n";

// Both ends are inclusive and count from 0, so the length is last - first + 1.
struct Range {
    qint64 first;
    qint64 last;
};

// The byte range of "bytes=a-b", "bytes=a-" or "bytes=-n" within a body of size bytes; nothing
// when the header is malformed or the range lies beyond the body.
std::optional<Range> ParseRange(const QByteArray& header, qint64 size) {
    const QByteArray prefix = "bytes=";
    if (!header.startsWith(prefix))
        return std::nullopt;
    const QByteArray range = header.mid(prefix.size()).trimmed();
    const qsizetype dash = range.indexOf('-');
    if (dash < 0)
        return std::nullopt;
    const QByteArray from = range.left(dash);
    const QByteArray to = range.mid(dash + 1);
    bool ok = true;
    // "-n" asks for the last n bytes. A count above the size gives the whole body: "-500" of 100
    // bytes becomes 0 to 99.
    if (from.isEmpty()) {
        const qint64 count = to.toLongLong(&ok);
        if (!ok || count <= 0 || size == 0)
            return std::nullopt;
        return Range{std::max<qint64>(0, size - count), size - 1};
    }
    // The check against size also refuses every start in an empty body, where no byte can be
    // named.
    const qint64 first = from.toLongLong(&ok);
    if (!ok || first < 0 || first >= size)
        return std::nullopt;
    qint64 last = size - 1;
    // Without an end the range runs to the last byte, and an end beyond the body is drawn in:
    // "90-200" of 100 bytes becomes 90 to 99. A list such as "0-1,5-6" fails here, since "1,5-6"
    // is not a number.
    if (!to.isEmpty()) {
        last = to.toLongLong(&ok);
        if (!ok || last < first)
            return std::nullopt;
        last = std::min(last, size - 1);
    }
    return Range{first, last};
}

QByteArray StatusLine(int code) {
    switch (code) {
    case 200:
        return "HTTP/1.1 200 OK";
    case 206:
        return "HTTP/1.1 206 Partial Content";
    case 302:
        return "HTTP/1.1 302 Found";
    case 404:
        return "HTTP/1.1 404 Not Found";
    case 405:
        return "HTTP/1.1 405 Method Not Allowed";
    case 416:
        return "HTTP/1.1 416 Range Not Satisfiable";
    default:
        return "HTTP/1.1 500 Internal Server Error";
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::Accept);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

bool LoopbackHttpServer::Start() {
    // Port 0 lets the system choose a free port, so Port() and Url() are of use only after this
    // has succeeded.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 LoopbackHttpServer::Port() const {
    return m_server->serverPort();
}

QUrl LoopbackHttpServer::Url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path));
}

void LoopbackHttpServer::Serve(const QString& path, const QByteArray& body,
                               const Options& options) {
    // An empty redirect marks an entry that serves a body. Replacing an entry leaves the path's
    // request count as it was.
    m_entries.insert(path, Entry{body, options, {}});
}

void LoopbackHttpServer::Serve(const QString& path, const QByteArray& body) {
    Serve(path, body, Options());
}

void LoopbackHttpServer::Redirect(const QString& path, const QString& target) {
    m_entries.insert(path, Entry{{}, Options(), target});
}

int LoopbackHttpServer::RequestCount(const QString& path) const {
    return m_requests.value(path);
}

void LoopbackHttpServer::Accept() {
    // One newConnection signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
    }
}

void LoopbackHttpServer::Read(QTcpSocket* socket) {
    // One request per connection: what follows the first request's headers is ignored.
    if (socket->property("answered").toBool())
        return;
    // Peeking leaves an incomplete request in the buffer, so the next readyRead sees it again from
    // its first byte.
    const QByteArray pending = socket->peek(socket->bytesAvailable());
    const qsizetype end = pending.indexOf(EndOfHeaders);
    if (end < 0)
        return;
    socket->setProperty("answered", true);
    Answer(socket, socket->read(end + EndOfHeaders.size()));
}

void LoopbackHttpServer::Answer(QTcpSocket* socket, const QByteArray& request) {
    const QList<QByteArray> lines = request.split('\n');
    // Splitting at the line feed leaves a carriage return, which trimmed() removes. value() gives
    // an empty item where one is lacking, so a malformed request line ends as 405 and not as an
    // index out of range.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    const QByteArray method = requestLine.value(0);
    const QString path = QString::fromUtf8(requestLine.value(1).split('?').value(0));
    QByteArray rangeHeader;
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "range")
            rangeHeader = line.mid(colon + 1).trimmed();
    }
    // Counted before the look-up, so that requests answered with 404 or 405 count too.
    m_requests[path] += 1;

    int code = 200;
    QList<QByteArray> headers;
    QByteArray body;
    const auto entry = m_entries.constFind(path);
    // The method is judged first: a POST to an unknown path gets 405, not 404.
    if (method != "GET" && method != "HEAD") {
        code = 405;
    } else if (entry == m_entries.constEnd()) {
        code = 404;
        body = "Not Found";
    } else if (!entry->redirect.isEmpty()) {
        code = 302;
        headers << "Location: " + entry->redirect.toUtf8();
    } else {
        body = entry->body;
        const qint64 size = body.size();
        headers << "Content-Type: " + entry->options.contentType;
        if (!entry->options.ranges) {
            headers << "Accept-Ranges: none";
        } else {
            headers << "Accept-Ranges: bytes";
            if (!rangeHeader.isEmpty()) {
                const std::optional<Range> range = ParseRange(rangeHeader, size);
                if (range) {
                    code = 206;
                    body = body.mid(range->first, range->last - range->first + 1);
                    headers << "Content-Range: bytes " + QByteArray::number(range->first) + '-' +
                                   QByteArray::number(range->last) + '/' + QByteArray::number(size);
                } else {
                    code = 416;
                    body.clear();
                    headers << "Content-Range: bytes */" + QByteArray::number(size);
                }
            }
        }
    }
    // Guards each use of entry->options below, as the end iterator must not be dereferenced.
    const bool served = entry != m_entries.constEnd() && code != 302;
    const bool endless = served && entry->options.endless && method != "HEAD";
    // Taken from the body before any cut: with 5000 bytes and cutAfter 1000 the client is told
    // 5000 and gets 1000, so it can notice the loss. For HEAD it is the length GET would announce.
    // An endless reply has no length to give.
    if (!endless)
        headers << "Content-Length: " + QByteArray::number(body.size());
    headers << "Connection: close";

    QByteArray response = StatusLine(code) + "\r\n";
    for (const QByteArray& header : std::as_const(headers))
        response += header + "\r\n";
    response += "\r\n";
    const qint64 cutAfter = served ? entry->options.cutAfter : -1;
    const qint64 stallAfter = served ? entry->options.stallAfter : -1;
    if (method != "HEAD") {
        // stallAfter wins when both are set; -1 in both sends the whole body.
        const qint64 sent = stallAfter >= 0 ? stallAfter : cutAfter;
        response += sent >= 0 ? body.left(sent) : body;
    }
    socket->write(response);
    // An empty body cannot be repeated, so it goes on to the close below.
    if (endless && !body.isEmpty()) {
        // Topped up whenever most of it has gone out, so memory stays small on both sides.
        connect(socket, &QTcpSocket::bytesWritten, socket, [socket, body] {
            // Adds one body when less than one is waiting, so under two are ever queued. Each
            // write leads to another bytesWritten, which keeps this going until the socket is
            // gone.
            if (socket->bytesToWrite() < body.size())
                socket->write(body);
        });
        return;
    }
    // Sends what was written, then closes; a stalled answer keeps the connection open until the
    // client gives up or the server ends.
    if (stallAfter < 0 || method == "HEAD")
        socket->disconnectFromHost();
}
