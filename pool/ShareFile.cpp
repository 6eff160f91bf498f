/*
 * Does small-file work on a network share through plain system calls, handing a failure back as an
 * errno value, in Content::error or as an empty optional. Both creators and Rewrite push bytes out
 * through WriteAll, and the result of closing counts as part of the write. Read, Now and
 * FolderTime make statx fetch fresh attributes, so that times from different machines can be
 * compared. Nothing is remembered between calls. Now makes the folder it needs, while
 * CreateExclusive expects it to be there.
 */
#include "ShareFile.h"

#include "FileNames.h"
#include "PoolPaths.h"

#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ShareFile {
namespace {

QByteArray Name(const QString& path) {
    return FileNames::Encode(path);
}

// Takes the call itself as its argument, so that errno is read before anything else can change it.
int ErrorOf(int result) {
    return result == 0 ? 0 : errno;
}

int MakeFolder(const QString& path) {
    // EEXIST counts as success, so two machines may make the same folder at once and both go on.
    if (::mkdir(Name(path).constData(), 0777) == 0 || errno == EEXIST)
        return 0;
    return errno;
}

int WriteAll(int descriptor, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        // One write may take only part of the bytes: if 200 of 300 are taken, the next round
        // offers the 100 from offset 200.
        const ssize_t count = ::write(descriptor, bytes.constData() + written,
                                      static_cast<size_t>(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errno;
        written += count;
    }
    return 0;
}

// Writes bytes to the open descriptor and closes it; a network share may report a failed
// write only on close.
int WriteAndClose(int descriptor, const QByteArray& bytes) {
    const int error = WriteAll(descriptor, bytes);
    const int closed = ErrorOf(::close(descriptor));
    // The write's error comes first, being the earlier cause; the descriptor is closed either way.
    return error ? error : closed;
}

// Closes a descriptor that is only read.
struct ReadDescriptor {
    int descriptor;
    ~ReadDescriptor() { ::close(descriptor); }
};

} // namespace

int MakePoolFolder(const QString& folder, const QString& part) {
    struct stat status {};
    if (::stat(Name(folder).constData(), &status) != 0)
        return errno;
    if (const int error = MakeFolder(PoolPaths::Pool(folder)))
        return error;
    return MakeFolder(PoolPaths::In(folder, part));
}

int CreateExclusive(const QString& path, const QByteArray& bytes) {
    const int descriptor =
        ::open(Name(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return errno;
    const int error = WriteAndClose(descriptor, bytes);
    // A leftover partial file would keep the name taken, and the next exclusive create would get
    // EEXIST. The error is already saved, so unlink cannot overwrite it.
    if (error)
        ::unlink(Name(path).constData());
    return error;
}

int Rewrite(const QString& path, const QByteArray& bytes) {
    // O_TRUNC empties the file on opening, so a reader may find it empty or short until the write
    // is done.
    const int descriptor = ::open(Name(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    return WriteAndClose(descriptor, bytes);
}

Content Read(const QString& path) {
    Content content;
    const int descriptor = ::open(Name(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        content.error = errno;
        return content;
    }
    const ReadDescriptor closer{descriptor};
    // This machine may hold the size and time of the file another machine replaced under the
    // name (sshfs keeps them for a second, NFS up to a minute), and reads only as far as that
    // size: the share is asked for them first.
    struct statx status {};
    if (::statx(descriptor, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE | STATX_MTIME,
                &status) != 0) {
        content.error = errno;
        return content;
    }
    content.modified = status.stx_mtime.tv_sec;
    // The buffer starts at full size and is cut to what arrived. A longer file is cut at Largest
    // without an error.
    content.bytes.resize(Largest);
    qsizetype got = 0;
    while (got < Largest) {
        const ssize_t count =
            ::read(descriptor, content.bytes.data() + got, static_cast<size_t>(Largest - got));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            content.error = errno;
            return content;
        }
        if (count == 0)
            break;
        got += count;
    }
    content.bytes.truncate(got);
    return content;
}

std::optional<qint64> Now(const QString& folder, const QString& part, const QString& tag) {
    if (MakePoolFolder(folder, part) != 0)
        return std::nullopt;
    const QString path =
        PoolPaths::In(folder, part) + QLatin1Char('/') + tag + QLatin1Char('.') + RandomDigits();
    const int descriptor =
        ::open(Name(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return std::nullopt;
    // The time is asked of the share once the write has reached it (closed), past every cache,
    // as a claim's own time is (Read): both come from the same place.
    const bool written = WriteAll(descriptor, QByteArrayLiteral("clock\n")) == 0;
    // Closed in a statement of its own: inside the && below, a failed write would skip it and leak
    // the descriptor.
    const bool closed = ::close(descriptor) == 0;
    struct statx status {};
    const bool timed =
        written && closed &&
        ::statx(AT_FDCWD, Name(path).constData(), AT_STATX_FORCE_SYNC, STATX_MTIME, &status) == 0;
    ::unlink(Name(path).constData());
    if (!timed)
        return std::nullopt;
    // Whole seconds, the same unit as Content::modified, so the two can be subtracted directly.
    return status.stx_mtime.tv_sec;
}

std::optional<qint64> FolderTime(const QString& path) {
    struct statx status {};
    if (::statx(AT_FDCWD, Name(path).constData(), AT_STATX_FORCE_SYNC, STATX_TYPE | STATX_MTIME,
                &status) != 0 ||
        !S_ISDIR(status.stx_mode))
        return std::nullopt;
    // For example, 1700000000 s and 250000000 ns give 1700000000250.
    return status.stx_mtime.tv_sec * 1000 + status.stx_mtime.tv_nsec / 1000000;
}

int List(const QString& folder, QStringList& names) {
    names.clear();
    DIR* directory = ::opendir(Name(folder).constData());
    if (!directory)
        return errno;
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(directory, ::closedir);
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells them apart. It
        // is cleared each round because the work on the previous name may have set it. After a
        // failure, names keeps what was read so far.
        errno = 0;
        const dirent* entry = ::readdir(directory);
        if (!entry)
            return errno;
        const QString name = FileNames::Decode(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names.append(name);
    }
}

int Remove(const QString& path) {
    return ErrorOf(::unlink(Name(path).constData()));
}

// An existing file at to is replaced in one step; both names must lie on the same file system.
int Rename(const QString& from, const QString& to) {
    return ErrorOf(std::rename(Name(from).constData(), Name(to).constData()));
}

int Link(const QString& from, const QString& to) {
    return ErrorOf(::link(Name(from).constData(), Name(to).constData()));
}

QString RandomDigits() {
    return QString::number(QRandomGenerator::system()->generate64(), 16);
}

} // namespace ShareFile
