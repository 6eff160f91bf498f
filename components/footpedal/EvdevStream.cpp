#include "EvdevStream.h"

#include <QPointer>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <cstring>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Enough records for a burst of presses; a device never returns part of a record.
constexpr std::size_t ReadBytes = 64 * sizeof(input_event);

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

EvdevStream::EvdevStream(int fd, const ButtonMap& map, const QString& name, QObject* parent)
    : QObject(parent), fd_(fd), name_(name), decoder_(map),
      notifier_(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read)) {
    connect(notifier_.get(), &QSocketNotifier::activated, this, &EvdevStream::Read);
}

EvdevStream::~EvdevStream() {
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

QList<Pedal> EvdevStream::Pressed() const {
    return decoder_.Pressed();
}

bool EvdevStream::HasEnded() const {
    return fd_ < 0;
}

void EvdevStream::Read() {
    std::array<char, ReadBytes> buffer{};
    const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
    if (got < 0) {
        const int error = errno;
        if (error == EAGAIN || error == EINTR)
            return;
        End(error == ENODEV ? tr("Foot pedal %1 has been unplugged.").arg(name_)
                            : tr("Foot pedal %1 cannot be read: %2.").arg(name_, ErrorText(error)));
        return;
    }
    if (got == 0) {
        End(decoder_.HasPartialRecord()
                ? tr("Foot pedal %1: the input ended in the middle of an event.").arg(name_)
                : tr("Foot pedal %1: the input has ended.").arg(name_));
        return;
    }
    const EvdevDecoder::Output output = decoder_.Feed(buffer.data(), got);
    const QPointer<EvdevStream> alive(this);
    Report(output.changes);
    if (!alive)
        return;
    if (output.unknownKey && !unknownKeyReported_) {
        unknownKeyReported_ = true;
        Q_EMIT Problem(tr("Foot pedal %1 has a button this program does not know (key code %2); "
                          "it does nothing.")
                           .arg(name_)
                           .arg(*output.unknownKey));
    }
    if (!alive)
        return;
    if (output.garbage)
        End(tr("Foot pedal %1 sends data that are not pedal input; it is no longer read.")
                .arg(name_));
    else if (output.resyncWanted)
        Resync();
}

// A stream that is not a device (a FIFO, a file) has no key state to read (ENOTTY): its pedals
// keep the state they had before the drop.
void EvdevStream::Resync() {
    std::array<unsigned char, KEY_MAX / 8 + 1> keys{};
    if (::ioctl(fd_, EVIOCGKEY(keys.size()), keys.data()) < 0)
        return;
    Report(decoder_.Resync([&keys](quint16 keyCode) {
        return (unsigned{keys[keyCode / 8u]} >> (keyCode % 8u) & 1u) != 0;
    }));
}

void EvdevStream::Report(const QList<EvdevDecoder::Change>& changes) {
    const QPointer<EvdevStream> alive(this);
    for (const EvdevDecoder::Change& change : changes) {
        Q_EMIT Changed(change.pedal, change.pressed);
        if (!alive)
            return;
    }
}

void EvdevStream::End(const QString& why) {
    notifier_.reset();
    ::close(fd_);
    fd_ = -1;
    const QPointer<EvdevStream> alive(this);
    Report(decoder_.ReleaseAll());
    if (alive)
        Q_EMIT Ended(why);
}
