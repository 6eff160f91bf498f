/*
 * Checks that FileNames carries any file name through a QString without losing bytes. One test
 * decodes and encodes sample names; the other creates a file whose name is not UTF-8 and recovers
 * its bytes from the QString that Qt makes of it.
 */
#include "FileNames.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

class TestFileNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Any bytes come back unchanged; valid UTF-8 reads as itself.
    void bytesSurviveTheRoundTrip_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readsAsUtf8");
        QTest::newRow("ASCII") << QByteArray("/d/memo 1.wav") << true;
        QTest::newRow("UTF-8") << QByteArray("/d/\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xa4.vox") << true;
        QTest::newRow("Latin-1") << QByteArray("/d/\xe9t\xe9.wav") << false;
        // The literal is split because a hex escape takes in every hex digit that follows, and
        // "bad" would be read as part of it.
        QTest::newRow("no encoding") << QByteArray("\xff\xfe" "bad.vox") << false;
        QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf" "b") << false;
        QTest::newRow("encoded surrogate") << QByteArray("a\xed\xa0\x80" "b") << false;
        QTest::newRow("cut sequence at the end") << QByteArray("memo\xe2\x82") << false;
    }
    void bytesSurviveTheRoundTrip() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readsAsUtf8);
        const QString name = FileNames::Decode(bytes);
        QCOMPARE(FileNames::Encode(name), bytes);
        // QString::fromUtf8 replaces invalid bytes, so an equal string in those rows would mean
        // that the original bytes are lost.
        QCOMPARE(name == QString::fromUtf8(bytes), readsAsUtf8);
    }

    // What a Qt dialog reports for such a name finds the file again.
    void recoversWhatADialogReports() {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        const QByteArray name = folder + "/\xe9t\xe9.wav";
        const int descriptor = open(name.constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(descriptor >= 0);
        close(descriptor);
        const QString reported = QFile::decodeName(name);
        QCOMPARE(FileNames::Encode(FileNames::Recover(reported)), name);
        // No file is created under this name, and Recover must hand it back as it is.
        const QString plain = dir.filePath(QStringLiteral("absent.wav"));
        QCOMPARE(FileNames::Recover(plain), plain);
    }
};

QTEST_GUILESS_MAIN(TestFileNames)
#include "test_FileNames.moc"
