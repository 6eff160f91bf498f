// Plays a video file in the video window for a fixed time at rate 1.0 and prints the process's CPU
// time per second of playing and the memory the shown window added (resident set before it is
// shown and after the playing time; all of it, and the process's own pages without mapped files).
// Run by bench/video under Xvfb with software OpenGL.
// Usage: auralis-bench-video FILE SECONDS
#include "MediaPlayer.h"
#include "frmVideo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <cstdio>
#include <sys/resource.h>

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Resident memory in MB from /proc/self/status: all of it, and the part that is the process's own
// (anonymous and shared-memory pages, without the pages of mapped files such as libraries' code).
struct Memory {
    double resident = 0;
    double own = 0;
};

Memory ResidentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    Memory memory;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        const double mb = fields[1].toDouble() / 1024;
        if (fields[0] == "VmRSS:")
            memory.resident = mb;
        else if (fields[0] == "RssAnon:" || fields[0] == "RssShmem:")
            memory.own += mb;
    }
    return memory;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fputs("usage: auralis-bench-video FILE SECONDS\n", stderr);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int seconds = QByteArray(argv[2]).toInt();
    MediaPlayer player(nullptr, {{"ao", "null"}});
    QSignalSpy loaded(&player, &MediaPlayerControl::DurationChanged);
    player.SetFileName(file);
    if (!loaded.wait(30000) || !QTest::qWaitFor([&player] { return player.HasVideo(); }, 30000)) {
        std::fprintf(stderr, "the file did not load: %s\n", qPrintable(player.StatusText()));
        return 1;
    }
    const Memory before = ResidentMb();
    frmVideo window(player);
    window.resize(1280, 720);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    player.Play();
    const double cpuStart = CpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(seconds * 1000);
    const double cpu = CpuSeconds() - cpuStart;
    const double wall = static_cast<double>(clock.elapsed()) / 1000;
    const Memory after = ResidentMb();
    std::printf("auralis cpu_per_second %.3f memory_added_mb %.1f own_memory_added_mb %.1f "
                "position %.1f\n",
                cpu / wall, after.resident - before.resident, after.own - before.own,
                player.CurrentPosition());
    return 0;
}
