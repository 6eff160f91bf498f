#pragma once

#include "LoopbackShare.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>

// The pool's tests share one loopback share per binary: a name per test and data row keeps the
// mounts' caches (sshfs keeps names and listings for a while) out of each other's way.
struct PoolShare {
    static QString Name(const QString& suffix = QStringLiteral(".wav")) {
        QString row = QString::fromUtf8(QTest::currentDataTag());
        row.replace(QLatin1Char(' '), QLatin1Char('_'));
        return QString::fromUtf8(QTest::currentTestFunction()) + QLatin1Char('-') + row + suffix;
    }

    // The file of the pool at part/name as the server holds it.
    static QString OnServer(const LoopbackShare& share, const QString& part) {
        return share.Export() + QStringLiteral("/.auralis2000/") + part;
    }

    static bool Put(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // Sets the file's time back on the server, as a program that stopped renewing it leaves it:
    // from the time the server gave it, not this machine's clock (the tests also run with that
    // an hour off).
    // viaMount: the file was written through a mount (not straight on the server).
    static bool SetBack(const QString& path, int seconds, bool viaMount = true) {
        // statx: faketime leaves it alone, as it does not stat. Once the content of a file
        // written through a mount has arrived: sshfs sends a file's bytes after its close has
        // returned, and their arrival would stamp the time anew.
        struct statx status {};
        const auto written = [&path, &status, viaMount] {
            return ::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0,
                           STATX_MTIME | STATX_SIZE, &status) == 0 &&
                   (status.stx_size > 0 || !viaMount);
        };
        if (!QTest::qWaitFor(written))
            return false;
        const timespec then{status.stx_mtime.tv_sec - seconds, 0};
        const timespec times[2] = {then, then};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
    }
};
