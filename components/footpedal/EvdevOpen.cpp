#include "EvdevOpen.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int OpenFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

EvdevOpen::Opened EvdevOpen::OpenPedal(const QString& node, const QString& name) {
    return OpenEventDevice(node, name);
}

EvdevOpen::Opened EvdevOpen::OpenPath(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    struct stat kind {};
    if (::stat(file.constData(), &kind) != 0) {
        const int error = errno;
        return {-1, error == ENOENT
                        ? tr("Foot pedal %1: there is no such file.").arg(path)
                        : tr("Foot pedal %1 cannot be opened: %2.").arg(path, ErrorText(error))};
    }
    if (S_ISCHR(kind.st_mode))
        return OpenEventDevice(path, path);
    if (!S_ISFIFO(kind.st_mode) && !S_ISREG(kind.st_mode))
        return {-1, tr("Foot pedal %1 is not an input device, a FIFO or a file.").arg(path)};
    const int fd = ::open(file.constData(), OpenFlags);
    if (fd < 0)
        return {-1, tr("Foot pedal %1 cannot be opened: %2.").arg(path, ErrorText(errno))};
    return {fd, {}};
}

EvdevOpen::Opened EvdevOpen::OpenEventDevice(const QString& path, const QString& name) {
    const int fd = ::open(QFile::encodeName(path).constData(), OpenFlags);
    if (fd < 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM)
            return {-1, tr("Foot pedal %1 cannot be opened: this user may not read it. Install "
                           "the udev rule that comes with the program (see README, \"Foot "
                           "pedals\"), then plug the pedal in again.")
                            .arg(name)};
        return {-1, tr("Foot pedal %1 cannot be opened: %2.").arg(name, ErrorText(error))};
    }
    // Any other character device would be read as if it were one (/dev/zero: endlessly).
    int version = 0;
    if (::ioctl(fd, EVIOCGVERSION, &version) != 0) {
        ::close(fd);
        return {-1, tr("Foot pedal %1 is not an input device.").arg(name)};
    }
    if (::ioctl(fd, EVIOCGRAB, 1) != 0)
        return {fd, tr("Foot pedal %1 is also in use by another program, so its presses may "
                       "reach that program too.")
                        .arg(name)};
    return {fd, {}};
}
