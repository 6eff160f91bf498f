/*
 * Checks that network detection tells a mounted share from local storage, first on plain paths,
 * then on both ends of a loopback share.
 */
#include "FileSystemKind.h"
#include "LoopbackShare.h"

#include <QTemporaryDir>
#include <QTest>

class FileSystemKindTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aShareIsNetworkALocalFolderIsNot() {
        QTemporaryDir local;
        QVERIFY(!FileSystemKind::IsNetwork(local.path()));
        // A path that does not exist, like an empty one, must count as local.
        QVERIFY(!FileSystemKind::IsNetwork(local.filePath(QStringLiteral("missing"))));
        QVERIFY(!FileSystemKind::IsNetwork(QString()));
        // QSKIP returns from the test, so without root only the checks above run.
        if (!LoopbackShare::IsRoot())
            QSKIP("The loopback share needs root (sshd logs in as root, sshfs mounts for root).");
        LoopbackShare share;
        QVERIFY2(share.Start(1), qPrintable(share.Problem()));
        QVERIFY(FileSystemKind::IsNetwork(share.Mount(0)));
        // The folder behind the mount, reached directly on the server's side, must not count as
        // network.
        QVERIFY(!FileSystemKind::IsNetwork(share.Export()));
    }
};

QTEST_GUILESS_MAIN(FileSystemKindTest)
#include "test_FileSystemKind.moc"
