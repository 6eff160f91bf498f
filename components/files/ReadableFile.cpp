#include "ReadableFile.h"

#include "FileNames.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ReadableFile {
namespace {

bool Status(const QString& path, struct stat& status) {
    return stat(FileNames::Encode(path).constData(), &status) == 0;
}

} // namespace

QString Open(const QString& path, QFile& file) {
    // Non-blocking, so that opening a FIFO returns at once; the kind is then checked on the very
    // file opened, not on the name.
    const int descriptor =
        open(FileNames::Encode(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return qt_error_string(errno);
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return QCoreApplication::translate("ReadableFile", "not a regular file");
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        close(descriptor);
        return file.errorString();
    }
    return {};
}

std::optional<Stamp> StampOf(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0)
        return std::nullopt;
    return Stamp{qint64(status.st_size),
                 qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

bool IsFolder(const QString& path) {
    struct stat status {};
    return Status(path, status) && S_ISDIR(status.st_mode);
}

bool IsSameFile(const QString& first, const QString& second) {
    struct stat a {};
    struct stat b {};
    return Status(first, a) && Status(second, b) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace ReadableFile
