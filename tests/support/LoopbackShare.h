#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// A network share on this machine for the tests of the typing pool: a real sshd on 127.0.0.1
// (its own configuration and keys in a temporary folder) exporting one temporary folder, and
// sshfs mounts of it, each standing for one typist's machine. Needs root (the server logs in as
// root and FUSE mounts are made for root); the test checks IsRoot() and skips otherwise.
//
//     LoopbackShare share;
//     QVERIFY2(share.Start(2), qPrintable(share.Problem()));
//     share.Mount(0), share.Mount(1)    // the same files, through two connections
//     share.Export()                    // the server's side of them
//
// The mounts reconnect on their own: StopServer() makes the share disappear (every connection
// cut, each file operation on a mount fails) and StartServer() brings it back. Everything is
// unmounted and the server stopped when the object goes, also when a test fails. Blocks; the
// thread that made it.
class LoopbackShare {
public:
    LoopbackShare();
    ~LoopbackShare();
    LoopbackShare(const LoopbackShare&) = delete;
    LoopbackShare& operator=(const LoopbackShare&) = delete;

    static bool IsRoot();

    // Starts the server and makes mounts of the export; false with Problem() set on failure.
    bool Start(int mounts);
    // One more mount of the export, read-only when asked, with sshfs's options (-o) extra
    // besides; its path, or empty (Problem() says).
    QString AddMount(bool readOnly, const QString& extra = QString());
    QString Problem() const { return problem_; }

    QString Export() const;
    QString Mount(int index) const { return mounts_.at(static_cast<size_t>(index)); }

    // Stops the server and cuts every connection to it; false when it was not running.
    bool StopServer();
    // Starts the server (again); true when it runs.
    bool StartServer();

private:
    // The test's own environment, without a clock faked for the test (faketime): the server and
    // the mounts keep the machine's real time, as a share's own do.
    static QProcessEnvironment ShareEnvironment();
    bool Run(const QString& program, const QStringList& arguments);

    QTemporaryDir folder_;
    std::unique_ptr<QProcess> server_;
    quint16 port_ = 0;
    std::vector<QString> mounts_;
    QString problem_;
};
