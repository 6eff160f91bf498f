// The typing pool on the loopback share (sshd on 127.0.0.1 and sshfs mounts, as the pool's tests
// have it; root only): what a claim costs, what watching a large shared folder costs while nobody
// does anything, and how soon one machine's change shows on another. Run by hand, as root:
//   auralis-bench-pool [IDLE-SECONDS]
// Figures:
// - claim: ClaimStore::Acquire then Release of a dictation, 200 times; median and 95th percentile.
// - idle: the real program watching a shared folder of 2,000 dictations (settled: listed and
//   measured), CPU time over IDLE-SECONDS (60) as a share of one core, from /proc/<pid>/stat;
//   the sshfs process of its mount beside it.
// - visibility: another mount makes a claim, writes a done mark, adds a dictation; the time until
//   a dictation list in this process (its model) shows it, with the mount's default caches,
//   with dir_cache=no, and with a folder's time kept 30 s by the kernel (as NFS keeps it).
#include "BenchSupport.h"
#include "ClaimStore.h"
#include "DictationList.h"
#include "DictationSettings.h"
#include "FolderSource.h"
#include "LoopbackShare.h"
#include "PcmWave.h"
#include "PlayerSettings.h"
#include "SettingsAccess.h"
#include "SharedMarks.h"
#include "StateFile.h"
#include "StateStore.h"
#include "WaveformSettings.h"
#include "mod_RegistryAPI.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Claims = 200;
constexpr int IdleDictations = 2000;
constexpr int Repeats = 3;
// Changes made after a quiet spell, per mount.
constexpr int QuietRepeats = 2;
constexpr qint64 GiveUpMs = 60000;

// The value below which fraction of values lie (the 95th percentile: 0.95).
double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(fraction * double(values.size())));
    return values[index];
}

// A short dictation at path (the server's side, or through a mount), as a recorder's copy
// leaves it: its time is the share's now.
bool PutNewDictation(const QString& path) {
    QFile file(path);
    const QByteArray bytes = PcmWave::Silence(0.5);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A short dictation at path, an hour old.
bool PutDictation(const QString& path) {
    if (!PutNewDictation(path))
        return false;
    const timespec then{QDateTime::currentSecsSinceEpoch() - 3600, 0};
    const timespec times[2] = {then, then};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// A process's user and system CPU seconds, from /proc/<pid>/stat (its children not counted).
double CpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // After "pid (name) ": state is field 3, utime 14 and stime 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) /
           double(::sysconf(_SC_CLK_TCK));
}

// The sshfs process serving mount, and its command line.
std::optional<std::pair<qint64, QStringList>> SshfsOf(const QString& mount) {
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        QFile file(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QStringList arguments;
        for (const QByteArray& argument : file.readAll().split('\0'))
            if (!argument.isEmpty())
                arguments.append(QString::fromLocal8Bit(argument));
        if (arguments.size() > 1 && arguments.front().endsWith(QStringLiteral("sshfs")) &&
            arguments.back() == mount)
            return std::make_pair(entry.toLongLong(), arguments);
    }
    return std::nullopt;
}

// Processes events until done() or GiveUpMs; the milliseconds taken, or nothing.
std::optional<double> TimeUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > GiveUpMs)
            return std::nullopt;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

// Processes events for ms.
void Spin(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void PrintFigure(const char* what, double value, const char* unit, const char* goal) {
    std::printf("%-66s %9.2f %-3s (goal %s)\n", what, value, unit, goal);
}

void ClaimTime(const LoopbackShare& share) {
    const QString folder = share.Mount(0) + QStringLiteral("/claims-bench");
    QDir().mkpath(share.Export() + QStringLiteral("/claims-bench"));
    ClaimStore store(QStringLiteral("Bench"));
    std::vector<double> ms;
    for (int i = 0; i < Claims; ++i) {
        const QString dictation = folder + QStringLiteral("/memo-%1.wav").arg(i);
        QElapsedTimer clock;
        clock.start();
        if (store.Acquire(dictation).outcome != ClaimStore::Outcome::Claimed) {
            std::printf("claim: the claim of %s failed\n", qPrintable(dictation));
            return;
        }
        store.Release(dictation);
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    PrintFigure("claim, Acquire + Release, median of 200", BenchSupport::Median(ms), "ms",
                "none set");
    PrintFigure("claim, Acquire + Release, 95th percentile", Percentile(ms, 0.95), "ms",
                "none set");
}

// The settings file of a home: the program's and this process's alike.
bool Configure(const QString& home, const QString& folder, const QString& typist) {
    QDir().mkpath(home + QStringLiteral("/XDG_CONFIG_HOME"));
    mod_RegistryAPI::UseSettingsFile(home +
                                     QStringLiteral("/XDG_CONFIG_HOME/Corvane Software.conf"));
    return SettingsSchema::Batch()
        .Set(DictationSettings::DictationFolders, folder)
        .Set(DictationSettings::TypistName, typist)
        .Set(PlayerSettings::AudioOutput, QStringLiteral("null"))
        .Set(WaveformSettings::ShowWaveform, false)
        .Save();
}

void IdleCost(const LoopbackShare& share, int seconds) {
    const QString name = QStringLiteral("idle-bench");
    QDir().mkpath(share.Export() + u'/' + name);
    for (int i = 0; i < IdleDictations; ++i)
        if (!PutDictation(share.Export() + u'/' + name +
                          QStringLiteral("/memo-%1.wav").arg(i, 4, 10, QLatin1Char('0')))) {
            std::printf("idle: the dictations cannot be written\n");
            return;
        }
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* xdg :
         {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = home.filePath(QString::fromLatin1(xdg));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QString::fromLatin1(xdg), folder);
    }
    if (!Configure(home.path(), share.Mount(0) + u'/' + name, QStringLiteral("Idle"))) {
        std::printf("idle: the settings cannot be written\n");
        return;
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(PROGRAM), QStringList());
    const std::optional<std::pair<qint64, QStringList>> sshfs = SshfsOf(share.Mount(0));
    if (!program.waitForStarted() || !sshfs) {
        std::printf("idle: the program or its mount's sshfs cannot be found\n");
        return;
    }
    // Settled: listed, and every length measured (child processes, 64 files each), which the
    // program's own CPU time shows by standing nearly still.
    const qint64 pid = program.processId();
    double before = CpuSeconds(pid);
    for (int waited = 0; waited < 180; waited += 5) {
        QThread::sleep(5);
        const double now = CpuSeconds(pid);
        if (waited >= 20 && now - before < 0.05)
            break;
        before = now;
    }
    const double programBefore = CpuSeconds(pid);
    const double sshfsBefore = CpuSeconds(sshfs->first);
    QElapsedTimer clock;
    clock.start();
    QThread::sleep(static_cast<unsigned long>(seconds));
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    const double programCpu = CpuSeconds(pid) - programBefore;
    const double sshfsCpu = CpuSeconds(sshfs->first) - sshfsBefore;
    program.terminate();
    program.waitForFinished(30000);
    std::printf("idle: %d dictations watched on the share for %.0f s\n", IdleDictations, wall);
    PrintFigure("idle, the program's CPU, of one core", 100 * programCpu / wall, "%", "< 1 %");
    PrintFigure("idle, its mount's sshfs CPU, of one core", 100 * sshfsCpu / wall, "%", "none set");
}

// Changes made through changer's mount, watched by a dictation list on watcher's.
void Visibility(const LoopbackShare& share, const QString& watcher, const QString& changer,
                const QString& label, const QString& home) {
    const QString name = QStringLiteral("visibility-") + label;
    QDir().mkpath(share.Export() + u'/' + name);
    for (int i = 0; i < Repeats * 2; ++i)
        PutDictation(share.Export() + u'/' + name + QStringLiteral("/memo-%1.wav").arg(i));
    const QString watched = watcher + u'/' + name;
    const QString changed = changer + u'/' + name;
    Configure(home, watched, QStringLiteral("Watcher"));
    StateStore store(std::make_unique<StateFile>(home + QStringLiteral("/state-") + label));
    DictationList list(store, home + QStringLiteral("/media"), QStringLiteral(LENGTH_TOOL));
    if (!TimeUntil([&] { return store.IsReady() && list.Model().Paths().size() == Repeats * 2; })) {
        std::printf("visibility (%s): the folder was not listed\n", qPrintable(label));
        return;
    }
    ClaimStore other(QStringLiteral("Other"));
    // Another machine claims the dictation, or adds it; the time until the list shows it.
    const auto claim = [&](const QString& dictation, std::vector<double>& times) {
        other.Acquire(changed + dictation);
        if (const auto ms =
                TimeUntil([&] { return !list.Model().ClaimantOf(watched + dictation).isEmpty(); }))
            times.push_back(*ms);
    };
    const auto add = [&](const QString& dictation, std::vector<double>& times) {
        PutNewDictation(changed + dictation);
        if (const auto ms =
                TimeUntil([&] { return list.Model().Paths().contains(watched + dictation); }))
            times.push_back(*ms);
    };
    std::vector<double> claimed, done, added;
    for (int i = 0; i < Repeats; ++i) {
        // Some time after the last change, as another typist's changes come.
        Spin(4000);
        claim(QStringLiteral("/memo-%1.wav").arg(i), claimed);

        const QString mark = QStringLiteral("/memo-%1.wav").arg(Repeats + i);
        const QFileInfo file(changed + mark);
        SharedMarks::Write(changed + mark, {true,
                                            false,
                                            {},
                                            QStringLiteral("Other"),
                                            file.size(),
                                            file.lastModified().toMSecsSinceEpoch()});
        if (const auto ms = TimeUntil([&] {
                return list.Model().StateOf(watched + mark) == DictationModel::State::Done;
            }))
            done.push_back(*ms);

        add(QStringLiteral("/new-%1.wav").arg(i), added);
    }
    // After a quiet spell longer than the polls a change brings, which read the names whatever
    // the folder's time says: only that time tells then. The claims are on the dictations added
    // above.
    std::vector<double> quietClaimed, quietAdded;
    for (int i = 0; i < QuietRepeats; ++i) {
        Spin((FolderSource::RereadPolls + 2) * FolderSource::PollMs);
        claim(QStringLiteral("/new-%1.wav").arg(i), quietClaimed);
        add(QStringLiteral("/quiet-%1.wav").arg(i), quietAdded);
    }
    const auto print = [&label](const char* what, const std::vector<double>& ms, int tries) {
        const QString line = QStringLiteral("visibility, %1 (%2), median of %3 (%4 seen)")
                                 .arg(QString::fromLatin1(what), label)
                                 .arg(tries)
                                 .arg(ms.size());
        if (ms.empty())
            std::printf("%s: not seen within %lld s\n", qPrintable(line), GiveUpMs / 1000);
        else
            PrintFigure(qPrintable(line), BenchSupport::Median(ms) / 1000, "s", "< 5 s");
    };
    print("a claim", claimed, Repeats);
    print("a done mark", done, Repeats);
    print("a new dictation", added, Repeats);
    print("a claim after a quiet spell", quietClaimed, QuietRepeats);
    print("a new dictation after a quiet spell", quietAdded, QuietRepeats);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int idleSeconds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 60;
    if (!LoopbackShare::IsRoot()) {
        std::printf("The loopback share needs root.\n");
        return 1;
    }
    LoopbackShare share;
    if (!share.Start(2)) {
        std::printf("The share cannot be made: %s\n", qPrintable(share.Problem()));
        return 1;
    }
    ClaimTime(share);
    std::fflush(stdout);
    QTemporaryDir home;
    Visibility(share, share.Mount(0), share.Mount(1), QStringLiteral("default caches"),
               home.path());
    // sshfs keeping no names; and keeping nothing itself while the kernel keeps a folder's
    // time for 30 s, as NFS does by default.
    for (const QString& options : {QStringLiteral("dir_cache=no"),
                                   QStringLiteral("cache=no,attr_timeout=30,entry_timeout=30")}) {
        const QString mount = share.AddMount(false, options);
        if (mount.isEmpty())
            std::printf("visibility (%s): the mount cannot be made\n", qPrintable(options));
        else
            Visibility(share, mount, share.Mount(1), options, home.path());
    }
    std::fflush(stdout);
    IdleCost(share, idleSeconds);
    return 0;
}
