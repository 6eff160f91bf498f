#pragma once

#include "FileNames.h"
#include "PcmWave.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Files the dictation tests make: a file of bytes (a WAVE file of a length is
// PcmWave::Silence), an older time of last change (a file that has settled), a FIFO.
namespace DictationFixture {

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    const int descriptor =
        open(FileNames::Encode(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    const bool written = write(descriptor, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return close(descriptor) == 0 && written;
}

// Sets the time of last change secondsAgo in the past; returns it in ms since the epoch.
inline qint64 Age(const QString& path, qint64 secondsAgo) {
    const qint64 when = QDateTime::currentSecsSinceEpoch() - secondsAgo;
    const timespec times[2] = {{time_t(when), 0}, {time_t(when), 0}};
    utimensat(AT_FDCWD, FileNames::Encode(path).constData(), times, 0);
    return when * 1000;
}

inline bool WriteOld(const QString& path, const QByteArray& bytes, qint64 secondsAgo = 3600) {
    if (!WriteBytes(path, bytes))
        return false;
    Age(path, secondsAgo);
    return true;
}

inline bool MakeFifo(const QString& path) {
    return mkfifo(FileNames::Encode(path).constData(), 0644) == 0;
}

} // namespace DictationFixture
