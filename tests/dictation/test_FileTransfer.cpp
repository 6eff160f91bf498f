#include "DictationFixture.h"
#include "FileNames.h"
#include "FileTransfer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace DictationFixture;

namespace {

// The file being moved, the folders synced while it was (each with whether the file was still in
// its place then), and whether a folder's sync fails.
QString moving;
QList<QPair<QString, bool>> foldersSynced;
bool folderSyncFails = false;

} // namespace

// FileTransfer's calls to fsync come here (this program's own definition goes before the C
// library's): folders are noted, and fail when told to; everything is synced as usual.
extern "C" int fsync(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        foldersSynced.append(
            {QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(descriptor)),
             access(FileNames::Encode(moving).constData(), F_OK) == 0});
        if (folderSyncFails) {
            errno = EIO;
            return -1;
        }
    }
    return int(syscall(SYS_fsync, descriptor));
}

class TestFileTransfer : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home_;

private Q_SLOTS:
    // Across file systems, the moved file's name is on disk in the Done folder before the
    // dictation leaves its own; where that folder cannot be synced, the dictation stays and no
    // copy is left.
    void moveSyncsFolderFirst_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("synced") << false;
        QTest::newRow("sync fails") << true;
    }
    void moveSyncsFolderFirst() {
        QFETCH(bool, fails);
        const QString run = home_.filePath(QString::fromLatin1(QTest::currentDataTag()));
        const QString done = run + "/done";
        QVERIFY(QDir().mkpath(run + "/inbox"));
        QVERIFY(QDir().mkpath(done));
        QVERIFY2(mount("auralis-test", FileNames::Encode(done).constData(), "tmpfs", 0, nullptr) ==
                     0,
                 qPrintable(qt_error_string(errno)));
        const auto unmount =
            qScopeGuard([&] { umount2(FileNames::Encode(done).constData(), MNT_DETACH); });
        moving = run + "/inbox/memo.wav";
        QVERIFY(WriteOld(moving, PcmWave::Silence(1)));
        foldersSynced.clear();
        folderSyncFails = fails;
        const FileTransfer::Result moved = FileTransfer::MoveInto(moving, done);
        folderSyncFails = false;
        QCOMPARE(foldersSynced, (QList<QPair<QString, bool>>{{done, true}}));
        QCOMPARE(QFile::exists(moving), fails);
        if (fails) {
            QCOMPARE(moved.path, QString());
            QVERIFY2(moved.error.contains(done), qPrintable(moved.error));
            QCOMPARE(QDir(done).entryList(QDir::Files | QDir::Hidden), QStringList());
        } else {
            QCOMPARE(moved.path, done + "/memo.wav");
            QCOMPARE(moved.error, QString());
        }
    }
};

QTEST_GUILESS_MAIN(TestFileTransfer)
#include "test_FileTransfer.moc"
