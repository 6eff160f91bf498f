/*
 * Checks Addresses::IsWebAddress and Addresses::LocalFileOf against one table of names. Each row
 * of rule_data gives a name, whether it must count as a web address and, if not, the local file it
 * must lead to; Qt Test runs rule() once for each row.
 */
#include "Addresses.h"

#include <QTest>

// The one rule by which every part of the program tells a web address from a local file.
class TestAddresses : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rule_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("web");
        QTest::addColumn<QString>("local"); // LocalFileOf, for names that are not web addresses

        QTest::newRow("https") << "https://host/memo.wav" << true << "";
        QTest::newRow("scheme in capitals") << "HTTP://host/memo.wav" << true << "";
        QTest::newRow("any scheme, for the player to refuse") << "fd://0" << true << "";
        QTest::newRow("scheme with digits and signs") << "svn+ssh.2-x://h/a" << true << "";
        QTest::newRow("not a valid address after the scheme")
            << "http://[bad/memo.wav" << true << "";
        QTest::newRow("absolute name") << "/d/memo.wav" << false << "/d/memo.wav";
        QTest::newRow("relative name") << "memo 1.wav" << false << "memo 1.wav";
        // A slash ahead of "://" means that the text before it is no scheme, so the name stays
        // local and comes back unchanged.
        QTest::newRow("\"://\" inside a local name") << "/d/a://b.wav" << false << "/d/a://b.wav";
        QTest::newRow("\"://\" after a folder") << "d/a://b.wav" << false << "d/a://b.wav";
        QTest::newRow("blank before the scheme") << " http://host/a" << false << " http://host/a";
        QTest::newRow("scheme starting with a digit") << "2x://a" << false << "2x://a";
        QTest::newRow("one slash") << "http:/host/a" << false << "http:/host/a";
        QTest::newRow("file address") << "file:///d/memo%201.wav" << false << "/d/memo 1.wav";
        QTest::newRow("file address in capitals") << "FILE:///d/memo.wav" << false << "/d/memo.wav";
        QTest::newRow("empty") << "" << false << "";
    }
    void rule() {
        QFETCH(QString, name);
        QFETCH(bool, web);
        QFETCH(QString, local);

        QCOMPARE(Addresses::IsWebAddress(name), web);
        if (!web)
            QCOMPARE(Addresses::LocalFileOf(name), local);
    }
};

QTEST_GUILESS_MAIN(TestAddresses)
#include "test_Addresses.moc"
