#include "AtomicFile.h"

#include "FileNames.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int NameAttempts = 100;

QString Tr(const char* text) {
    return QCoreApplication::translate("AtomicFile", text);
}

} // namespace

AtomicFile::~AtomicFile() {
    Discard();
}

bool AtomicFile::Open(const QString& destination) {
    Discard();
    error_.clear();
    size_ = 0;
    target_ = FileNames::Encode(destination);
    mode_t mode = 0666;
    struct stat status {};
    const bool replacing = stat(target_.constData(), &status) == 0;
    if (replacing) {
        if (!S_ISREG(status.st_mode)) {
            error_ = Tr("it exists and is not a regular file");
            return false;
        }
        // Through a symbolic link the file it leads to is replaced, as an editor would.
        char resolved[PATH_MAX];
        if (realpath(target_.constData(), resolved) != nullptr)
            target_ = resolved;
        mode = status.st_mode & 07777;
    }
    const qsizetype slash = target_.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : target_.left(slash + 1);
    const QByteArray name = slash < 0 ? target_ : target_.mid(slash + 1);
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        temporary_ = folder + '.' + name + '.' +
                     QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".part";
        descriptor_ = open(temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor_ >= 0 || errno != EEXIST)
            break;
    }
    if (descriptor_ < 0) {
        temporary_.clear();
        return Fail(errno);
    }
    // The umask applies to new files only; a replaced file keeps its permissions.
    if (replacing)
        fchmod(descriptor_, mode);
    return true;
}

bool AtomicFile::Write(const char* data, qint64 size) {
    if (descriptor_ < 0)
        return false;
    while (size > 0) {
        const ssize_t written = write(descriptor_, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        data += written;
        size -= written;
        size_ += written;
    }
    return true;
}

bool AtomicFile::Commit() {
    if (descriptor_ < 0)
        return false;
    // On disk before the rename, so that a crash never leaves a short file under the name.
    if (fdatasync(descriptor_) != 0)
        return Fail(errno);
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (close(descriptor) != 0 || rename(temporary_.constData(), target_.constData()) != 0) {
        const int error = errno;
        unlink(temporary_.constData());
        temporary_.clear();
        return Fail(error);
    }
    temporary_.clear();
    return true;
}

void AtomicFile::Discard() {
    if (descriptor_ >= 0) {
        close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.isEmpty()) {
        unlink(temporary_.constData());
        temporary_.clear();
    }
}

bool AtomicFile::Fail(int error) {
    error_ = qt_error_string(error);
    Discard();
    return false;
}
