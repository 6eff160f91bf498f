#include "LoopbackShare.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemWatcher>
#include <QTcpServer>
#include <QTimer>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

const QString Address = QStringLiteral("127.0.0.1");

// The processes below pid (the server's connections and their sftp sessions), from /proc.
QList<pid_t> Descendants(pid_t pid) {
    // Maps each parent to its children in one pass over /proc, then walks down from pid. A process
    // that ends during the pass cannot be opened and is passed over.
    QHash<pid_t, QList<pid_t>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t child = static_cast<pid_t>(entry.toInt(&number));
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        // Skips the last ')' and the blank after it, so field 0 is the state and field 1 the
        // parent: "42 (a b) S 7 1" gives "S" and "7".
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children[static_cast<pid_t>(fields.at(1).toInt())].append(child);
    }
    QList<pid_t> found;
    // Holds the processes whose children are still to be looked up. pid itself is not put into
    // found, so the caller deals with it separately.
    QList<pid_t> pending{pid};
    while (!pending.isEmpty()) {
        const QList<pid_t> below = children.value(pending.takeLast());
        found += below;
        pending += below;
    }
    return found;
}

quint16 FreePort() {
    // Listening on port 0 makes the system choose a port. The probe closes on return, which frees
    // the port for sshd; 0 means failure.
    QTcpServer probe;
    return probe.listen(QHostAddress(Address), 0) ? probe.serverPort() : 0;
}

} // namespace

LoopbackShare::LoopbackShare() = default;

LoopbackShare::~LoopbackShare() {
    // The mounts go before the server, since access to a mount whose server is gone can block. -z
    // detaches even a mount still in use, and a failure here does not keep the others from being
    // tried.
    for (const QString& mount : mounts_)
        Run(QStringLiteral("fusermount3"), {QStringLiteral("-u"), QStringLiteral("-z"), mount});
    StopServer();
}

bool LoopbackShare::IsRoot() {
    return ::geteuid() == 0;
}

QProcessEnvironment LoopbackShare::ShareEnvironment() {
    // Keeps a library preloaded into the test, or its faked clock, away from the ssh programs.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {QStringLiteral("LD_PRELOAD"), QStringLiteral("FAKETIME")})
        environment.remove(name);
    return environment;
}

QString LoopbackShare::Export() const {
    return folder_.filePath(QStringLiteral("export"));
}

bool LoopbackShare::Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(ShareEnvironment());
    process.start(program, arguments);
    // False also when the program could not be started or is still running after 30 seconds. The
    // exit code means something only after a normal exit, so that is checked first.
    if (process.waitForFinished(30'000) && process.exitStatus() == QProcess::NormalExit &&
        process.exitCode() == 0)
        return true;
    problem_ = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
               QStringLiteral(": ") + process.errorString() + QLatin1Char(' ') +
               QString::fromLocal8Bit(process.readAllStandardError());
    return false;
}

bool LoopbackShare::Start(int mounts) {
    if (!folder_.isValid() || !QDir().mkpath(Export())) {
        problem_ = QStringLiteral("no temporary folder");
        return false;
    }
    const QString hostKey = folder_.filePath(QStringLiteral("host_key"));
    const QString clientKey = folder_.filePath(QStringLiteral("client_key"));
    for (const QString& key : {hostKey, clientKey}) {
        // ssh-keygen also writes the public half beside each key, with ".pub" added; the client's
        // is copied to authorized_keys below.
        if (!Run(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                  QStringLiteral("-N"), QString(), QStringLiteral("-f"), key}))
            return false;
    }
    port_ = FreePort();
    QFile config(folder_.filePath(QStringLiteral("sshd_config")));
    // QFile::copy does not overwrite, so Start is meant for one call per object.
    if (port_ == 0 || !config.open(QIODevice::WriteOnly) ||
        !QFile::copy(clientKey + QStringLiteral(".pub"),
                     folder_.filePath(QStringLiteral("authorized_keys")))) {
        problem_ = QStringLiteral("no port or configuration for sshd");
        return false;
    }
    // Root may log in by key only, which is how AddMount connects. StrictModes is off because sshd
    // would otherwise judge the owner and mode of the folders that hold authorized_keys.
    config.write(QStringLiteral("Port %1\nListenAddress %2\nHostKey %3\n"
                                "AuthorizedKeysFile %4\nPermitRootLogin prohibit-password\n"
                                "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                                "UsePAM no\nStrictModes no\nPidFile none\n"
                                "Subsystem sftp internal-sftp\n")
                     .arg(QString::number(port_), Address, hostKey,
                          folder_.filePath(QStringLiteral("authorized_keys")))
                     .toUtf8());
    // Closing flushes the text to disk, where sshd reads it next.
    config.close();
    // sshd refuses to start without its privilege separation folder.
    if (!QDir().mkpath(QStringLiteral("/run/sshd")) || !StartServer())
        return false;
    for (int i = 0; i < mounts; ++i) {
        if (AddMount(false).isEmpty())
            return false;
    }
    return true;
}

QString LoopbackShare::AddMount(bool readOnly, const QString& extra) {
    // Numbered by the mounts made so far: mount0, then mount1. A failed attempt is not recorded,
    // so its number is used again.
    const QString mount = folder_.filePath(QStringLiteral("mount%1").arg(mounts_.size()));
    // Nothing here may wait for an answer at a prompt: the new host key is accepted and not
    // remembered, and BatchMode fails instead of asking. reconnect lets the mount recover after
    // StopServer and StartServer.
    QString options = QStringLiteral("IdentityFile=%1,StrictHostKeyChecking=no,"
                                     "UserKnownHostsFile=/dev/null,BatchMode=yes,reconnect")
                          .arg(folder_.filePath(QStringLiteral("client_key")));
    if (readOnly)
        options += QStringLiteral(",ro");
    if (!extra.isEmpty())
        options += QLatin1Char(',') + extra;
    // sshfs returns once the mount is made (it goes on in the background).
    if (!QDir().mkpath(mount) ||
        !Run(QStringLiteral("sshfs"),
             {QStringLiteral("-p"), QString::number(port_), QStringLiteral("-o"), options,
              QStringLiteral("root@") + Address + QLatin1Char(':') + Export(), mount}))
        return {};
    mounts_.push_back(mount);
    return mount;
}

bool LoopbackShare::StartServer() {
    // While server_ is set nothing is started; StopServer clears it, so a restart is StopServer
    // followed by StartServer.
    if (server_)
        return true;
    // The log goes to a file: a pipe nobody reads while a test blocks on the share would fill
    // up and stop the server.
    const QString log = folder_.filePath(QStringLiteral("sshd.log"));
    // The file must exist before the watcher can watch it, and it must be empty, or the "Server
    // listening" of an earlier run would pass for this one.
    QFile(log).open(QIODevice::WriteOnly | QIODevice::Truncate);
    const auto listening = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("Server listening");
    };
    server_ = std::make_unique<QProcess>();
    server_->setProcessEnvironment(ShareEnvironment());
    // The server goes with the test, even one that crashes.
    server_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    server_->setStandardErrorFile(log);
    // Three things end the wait: the log reports listening, sshd exits, or 10 seconds pass.
    QEventLoop loop;
    QFileSystemWatcher watcher({log});
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &loop, [&] {
        if (listening())
            loop.quit();
    });
    QObject::connect(server_.get(), &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    server_->start(QStringLiteral("/usr/sbin/sshd"),
                   {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"),
                    folder_.filePath(QStringLiteral("sshd_config"))});
    // If the line is already there, no further change may come to end the loop.
    if (!listening())
        loop.exec();
    // The loop does not tell what ended it, so both conditions are checked afresh.
    if (listening() && server_->state() == QProcess::Running)
        return true;
    QFile file(log);
    file.open(QIODevice::ReadOnly);
    problem_ = QStringLiteral("sshd did not start: ") + QString::fromLocal8Bit(file.readAll()) +
               server_->errorString();
    // Clears server_ so that a later call tries again; the error text had to be taken from it
    // first.
    StopServer();
    return false;
}

bool LoopbackShare::StopServer() {
    if (!server_)
        return false;
    // The server ended by itself: there is nothing to kill, and false tells the caller so.
    if (server_->state() == QProcess::NotRunning) {
        server_.reset();
        return false;
    }
    const auto pid = static_cast<pid_t>(server_->processId());
    // Held still, the server starts no connection between the look-up and the kill.
    ::kill(pid, SIGSTOP);
    // Connection processes outlive the listening server and would go on serving the mounts. They
    // are looked up while it still exists, because orphans get a new parent and could no longer be
    // found from pid.
    for (const pid_t descendant : Descendants(pid))
        ::kill(descendant, SIGKILL);
    ::kill(pid, SIGKILL);
    // Waits for the process to be gone, so that its port can be taken by the next StartServer.
    server_->waitForFinished(10'000);
    server_.reset();
    return true;
}
