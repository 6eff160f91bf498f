#include "StateFile.h"

#include "AtomicFile.h"
#include "FileNames.h"
#include "ReadableFile.h"
#include "XdgPaths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace {

const QString FileName = QStringLiteral("state.json");

// Holds the lock file's exclusive lock from a successful Acquire until destroyed.
class Lock {
public:
    Lock() = default;
    ~Lock() {
        if (descriptor_ >= 0)
            close(descriptor_);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    // Empty on success, otherwise the reason.
    QString Acquire(const QString& path) {
        descriptor_ = open(FileNames::Encode(path).constData(),
                           O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
        if (descriptor_ < 0)
            return qt_error_string(errno);
        // Another copy of the program holds it only for one read and write; a copy that hangs
        // while holding it must not hang this one.
        const QDeadlineTimer deadline(StateFile::LockWaitMs);
        while (flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
                return qt_error_string(errno);
            QThread::msleep(5);
        }
        return {};
    }

private:
    int descriptor_ = -1;
};

QString Tr(const char* text) {
    return QCoreApplication::translate("StateFile", text);
}

} // namespace

StateFile::StateFile(QString folder) : folder_(std::move(folder)) {
}

QString StateFile::DefaultFolder() {
    return XdgPaths::StateHome() + QStringLiteral("/Corvane Software/Auralis2000");
}

QString StateFile::Path() const {
    return folder_ + QLatin1Char('/') + FileName;
}

SessionState StateFile::Read() const {
    SessionState state;
    ReadInto(state);
    return state;
}

StateFile::Found StateFile::ReadInto(SessionState& state) const {
    QFile file;
    if (!ReadableFile::Open(Path(), file).isEmpty())
        return QFile::exists(Path()) ? Found::Bad : Found::Missing;
    const QByteArray bytes = file.read(MaxBytes + 1);
    const std::optional<SessionState> found =
        bytes.size() > MaxBytes ? std::nullopt : SessionState::FromJson(bytes);
    if (!found)
        return Found::Bad;
    state = *found;
    return Found::Valid;
}

bool StateFile::Update(const std::function<void(SessionState&)>& change) {
    error_.clear();
    if (!QDir().mkpath(folder_)) {
        error_ = Tr("the folder %1 cannot be created").arg(folder_);
        return false;
    }
    Lock lock;
    if (const QString reason = lock.Acquire(Path() + QStringLiteral(".lock")); !reason.isEmpty()) {
        error_ = reason;
        return false;
    }
    SessionState state;
    if (ReadInto(state) == Found::Bad) {
        const QByteArray path = FileNames::Encode(Path());
        const QByteArray aside = path + ".bad";
        if (std::rename(path.constData(), aside.constData()) != 0) {
            error_ = qt_error_string(errno);
            return false;
        }
    }
    change(state);
    AtomicFile file;
    if (!file.Open(Path()) || !file.Write(state.ToJson()) || !file.Commit()) {
        error_ = file.ErrorString();
        return false;
    }
    return true;
}
