/*
 * Runs a LoopbackHttpServer and a QNetworkAccessManager in one process and compares what arrives
 * with a table of expected answers. The paths are registered once, before the first row, and the
 * rows only read them, so they can run in any order. Each row sends one GET, gathers the body
 * while the event loop turns, then checks status, bytes, Content-Range and whether Qt reports an
 * error.
 */
#include "LoopbackHttpServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// 5000 bytes that differ from their neighbours, so that a wrong range shows.
QByteArray Body() {
    QByteArray bytes;
    // The cast keeps the low eight bits, so byte 37 holds 259 - 256 = 3. The pattern repeats every
    // 256 bytes, so a range shifted by exactly that much would go unnoticed.
    for (int i = 0; i < 5000; ++i)
        bytes.append(static_cast<char>(i * 7));
    return bytes;
}

} // namespace

// The loopback server answers as real servers do, since the download and streaming tests rely on
// exactly these answers.
class TestLoopbackHttpServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void answers_data();
    void answers();

private:
    LoopbackHttpServer m_server;
    QNetworkAccessManager m_network;
};

void TestLoopbackHttpServer::initTestCase() {
    QVERIFY(m_server.Start());
    QVERIFY(m_server.Port() != 0);
    m_server.Serve("/plain.bin", Body());
    LoopbackHttpServer::Options ranges;
    ranges.ranges = true;
    m_server.Serve("/ranges.bin", Body(), ranges);
    LoopbackHttpServer::Options cut;
    cut.cutAfter = 1234;
    m_server.Serve("/cut.bin", Body(), cut);
    m_server.Redirect("/moved.bin", "/plain.bin");
}

void TestLoopbackHttpServer::answers_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<bool>("fails");

    const QByteArray body = Body();
    QTest::newRow("whole body") << "/plain.bin" << QByteArray() << 200 << body << QByteArray()
                                << false;
    QTest::newRow("unknown path") << "/missing.bin" << QByteArray() << 404
                                  << QByteArray("Not Found") << QByteArray() << true;
    // Both ends of a byte range are inclusive: 10-19 is ten bytes, hence mid(10, 10).
    QTest::newRow("range served") << "/ranges.bin" << QByteArray("bytes=10-19") << 206
                                  << body.mid(10, 10) << QByteArray("bytes 10-19/5000") << false;
    QTest::newRow("open range") << "/ranges.bin" << QByteArray("bytes=4990-") << 206
                                << body.mid(4990) << QByteArray("bytes 4990-4999/5000") << false;
    // A suffix counts back from the end: 5000 - 3 = 4997 is the first byte sent.
    QTest::newRow("suffix range") << "/ranges.bin" << QByteArray("bytes=-3") << 206 << body.right(3)
                                  << QByteArray("bytes 4997-4999/5000") << false;
    QTest::newRow("range beyond the end") << "/ranges.bin" << QByteArray("bytes=6000-") << 416
                                          << QByteArray() << QByteArray("bytes */5000") << true;
    QTest::newRow("range ignored without support")
        << "/plain.bin" << QByteArray("bytes=10-19") << 200 << body << QByteArray() << false;
    // The status line arrives before the cut, so the row expects 200 together with an error.
    QTest::newRow("cut midway") << "/cut.bin" << QByteArray() << 200 << body.left(1234)
                                << QByteArray() << true;
    QTest::newRow("redirect followed")
        << "/moved.bin" << QByteArray() << 200 << body << QByteArray() << false;
}

void TestLoopbackHttpServer::answers() {
    QFETCH(QString, path);
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentRange);
    QFETCH(bool, fails);

    QNetworkRequest request(m_server.Url(path));
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    const std::unique_ptr<QNetworkReply> reply(m_network.get(request));
    QByteArray received;
    connect(reply.get(), &QNetworkReply::readyRead, this,
            [&received, &reply] { received += reply->readAll(); });
    // The spy is made before the event loop runs again, so the end of the reply cannot slip past
    // it.
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait(30000));
    // Takes whatever no readyRead has fetched yet.
    received += reply->readAll();

    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    QCOMPARE(received, body);
    // rawHeader gives an empty array for an absent header, so rows with an empty contentRange also
    // demand that none was sent.
    QCOMPARE(reply->rawHeader("Content-Range"), contentRange);
    QCOMPARE(reply->error() != QNetworkReply::NoError, fails);
    // The full length is still announced although 1234 bytes came, which is how the client can
    // tell a cut from a short file.
    if (path == QLatin1String("/cut.bin"))
        QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), 5000);
}

QTEST_GUILESS_MAIN(TestLoopbackHttpServer)
#include "test_LoopbackHttpServer.moc"
