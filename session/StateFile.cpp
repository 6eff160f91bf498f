#include "StateFile.h"

#include "AtomicFile.h"
#include "FileNames.h"
#include "ReadableFile.h"
#include "RenameNoReplace.h"
#include "XdgPaths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const QString FileName = QStringLiteral("state.json");

QString Tr(const char* text) {
    return QCoreApplication::translate("StateFile", text);
}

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

    // Empty on success, otherwise the reason. A symbolic link under the name is refused, so that
    // nobody can make the program create or lock a file elsewhere.
    QString Acquire(const QString& path, int waitMs) {
        descriptor_ = open(FileNames::Encode(path).constData(),
                           O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (descriptor_ < 0)
            return qt_error_string(errno);
        struct stat status {};
        if (fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode))
            return Tr("not a regular file");
        // Another copy holds it only for one read and write; a copy that hangs while holding it
        // must not hang this one. Callers are off the user-interface thread, so polling with a
        // growing pause costs the typist nothing.
        const QDeadlineTimer deadline(waitMs);
        int pauseMs = 1;
        while (flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
                return qt_error_string(errno);
            QThread::msleep(static_cast<unsigned long>(
                std::min<qint64>(pauseMs, std::max<qint64>(1, deadline.remainingTime()))));
            pauseMs = std::min(pauseMs * 2, 50);
        }
        return {};
    }

private:
    int descriptor_ = -1;
};

} // namespace

StateFile::StateFile(QString folder, int lockWaitMs)
    : folder_(std::move(folder)), lockWaitMs_(lockWaitMs) {
}

QString StateFile::DefaultFolder() {
    return XdgPaths::StateHome() + QStringLiteral("/Corvane Software/Auralis2000");
}

QString StateFile::Path() const {
    return folder_ + QLatin1Char('/') + FileName;
}

StateStorage::Result StateFile::Read() {
    SessionState state;
    QString error;
    ReadInto(state, error);
    if (!error.isEmpty())
        return {std::nullopt, error};
    return {state, {}};
}

StateFile::Found StateFile::ReadInto(SessionState& state, QString& error) const {
    QFile file;
    if (const QString reason = ReadableFile::Open(Path(), file); !reason.isEmpty()) {
        struct stat status {};
        if (stat(FileNames::Encode(Path()).constData(), &status) != 0 && errno == ENOENT)
            return Found::Missing;
        error = Tr("%1 cannot be read (%2)").arg(Path(), reason);
        return Found::Unreadable;
    }
    const QByteArray bytes = file.read(MaxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        error = Tr("%1 cannot be read (%2)").arg(Path(), file.errorString());
        return Found::Unreadable;
    }
    if (bytes.size() > MaxBytes)
        return Found::Bad;
    if (const std::optional<SessionState> found = SessionState::FromJson(bytes)) {
        state = *found;
        return Found::Valid;
    }
    if (SessionState::IsNewerVersion(bytes)) {
        error = Tr("%1 is of a newer version of the program").arg(Path());
        return Found::Newer;
    }
    return Found::Bad;
}

StateStorage::Result StateFile::Update(const StateChanges& changes) {
    if (!QDir().mkpath(folder_))
        return {std::nullopt, Tr("the folder %1 cannot be created").arg(folder_)};
    Lock lock;
    const QString lockPath = Path() + QStringLiteral(".lock");
    if (const QString reason = lock.Acquire(lockPath, lockWaitMs_); !reason.isEmpty())
        return {std::nullopt, Tr("%1 cannot be locked (%2)").arg(lockPath, reason)};
    SessionState state;
    QString error;
    if (ReadInto(state, error) == Found::Bad)
        error = SetAside();
    if (!error.isEmpty())
        return {std::nullopt, error};
    changes.ApplyTo(state);
    AtomicFile file;
    if (!file.Open(Path()) || !file.Write(state.ToJson()) || !file.Commit())
        return {std::nullopt, Tr("%1 cannot be written (%2)").arg(Path(), file.ErrorString())};
    return {state, {}};
}

// Under the lock. Every bad file is kept, each under a name of its own: the typist may want
// back what a crash or another program left there.
QString StateFile::SetAside() const {
    const QByteArray path = FileNames::Encode(Path());
    for (int i = 1; i <= MaxSetAside; ++i) {
        const QByteArray aside =
            path + ".bad" + (i == 1 ? QByteArray() : "." + QByteArray::number(i));
        // The lock keeps other copies of the program away while a hard link stands in.
        if (RenameNoReplace(path, aside))
            return {};
        if (errno != EEXIST)
            return Tr("%1 cannot be set aside (%2)").arg(Path(), qt_error_string(errno));
    }
    return Tr("%1 cannot be set aside (%2 earlier copies are in the way)")
        .arg(Path())
        .arg(MaxSetAside);
}
