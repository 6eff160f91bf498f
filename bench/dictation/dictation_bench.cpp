// Listing a folder of 2,000 short WAVE files in the dictation list: time to the first rows shown,
// time to every length known, and the memory added; against the Open File dialog (Qt's own, as
// CommonDialog shows it) listing the same folder. M4A files mixed in (made with ffmpeg) are
// measured by the peaks tool, a process each. Run by hand:
//   auralis-bench-dictation [WAVE-FILES [M4A-FILES]]
// The parent makes the folder and runs itself once per way of listing, so each starts from the
// same footing (a QApplication with a window of text shown); figures are medians of 5 runs.
#include "BenchSupport.h"
#include "DictationList.h"
#include "DictationSettings.h"
#include "PcmWave.h"
#include "SettingsAccess.h"
#include "StateFile.h"
#include "StateStore.h"
#include "frmDictationList.h"
#include "mod_RegistryAPI.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Runs = 5;

double RssMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    return 0;
}

// One listing in this process; prints "first-ms all-ms added-MiB".
int Measure(const QString& mode, const QString& folder, const QString& home) {
    mod_RegistryAPI::UseSettingsFile(home + QStringLiteral("/config/Corvane Software.conf"));
    // The program's main window is up when either lists: fonts and style are loaded already.
    QLabel floor(QStringLiteral("Auralis 2000"));
    floor.show();
    if (!QTest::qWaitForWindowExposed(&floor))
        return 1;
    const double before = RssMiB();
    QElapsedTimer clock;
    clock.start();
    double firstMs = 0;
    double allMs = 0;
    if (mode == QLatin1String("list")) {
        SettingsSchema::Batch().Set(DictationSettings::DictationFolders, folder).Save();
        StateStore store(std::make_unique<StateFile>(home + QStringLiteral("/state")));
        DictationList list(store, home + QStringLiteral("/media"), QStringLiteral(LENGTH_TOOL));
        frmDictationList form(list);
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            return 1;
        QApplication::processEvents();
        if (list.Filter().rowCount() == 0)
            return 1;
        firstMs = double(clock.nsecsElapsed()) / 1e6;
        const auto allKnown = [&list] {
            if (list.Lengths().Pending() > 0)
                return false;
            for (const QString& path : list.Filter().Paths())
                if (!list.Model().LengthOf(path))
                    return false;
            return true;
        };
        while (!allKnown())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        allMs = double(clock.nsecsElapsed()) / 1e6;
        std::printf("%.1f %.1f %.1f\n", firstMs, allMs, RssMiB() - before);
        return 0;
    }
    QFileDialog dialog(nullptr, QStringLiteral("Open"), folder,
                       QStringLiteral("Audio Files (*.wav *.m4a)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    bool loaded = false;
    auto* model = dialog.findChild<QFileSystemModel*>();
    QObject::connect(model, &QFileSystemModel::directoryLoaded, [&loaded] { loaded = true; });
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return 1;
    while (!loaded)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QApplication::processEvents();
    firstMs = double(clock.nsecsElapsed()) / 1e6;
    std::printf("%.1f %.1f %.1f\n", firstMs, firstMs, RssMiB() - before);
    return 0;
}

struct Figures {
    std::vector<double> first, all, memory;
};

bool RunChild(const QString& mode, const QString& folder, const QString& home, Figures& figures) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state-home"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {mode, folder, home});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return false;
    const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
    if (values.size() != 3)
        return false;
    figures.first.push_back(values[0].toDouble());
    figures.all.push_back(values[1].toDouble());
    figures.memory.push_back(values[2].toDouble());
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() == 3)
        return Measure(arguments[0], arguments[1], arguments[2]);

    const int files = arguments.isEmpty() ? 2000 : arguments.front().toInt();
    const int m4aFiles = arguments.size() < 2 ? 0 : arguments.at(1).toInt();
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("dictations"));
    QDir().mkpath(folder);
    // Short dictations: 2 s of 8 kHz speech each.
    const QByteArray wave = PcmWave::Silence(2);
    for (int i = 0; i < files; ++i) {
        QFile file(folder + QStringLiteral("/dictation %1.wav").arg(i, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(wave) != wave.size())
            return 1;
        // Arrived earlier: settled.
        file.setFileTime(QDateTime::currentDateTime().addSecs(-3600 - i),
                         QFileDevice::FileModificationTime);
        file.close();
    }
    // 2 s of AAC each, among the WAVE files in the list's order.
    const QString m4a = home.filePath(QStringLiteral("sound.m4a"));
    if (m4aFiles > 0 &&
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                           QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=440:duration=2"), QStringLiteral("-c:a"),
                           QStringLiteral("aac"), m4a}) != 0)
        return 1;
    for (int i = 0; i < m4aFiles; ++i) {
        const QString copy =
            folder + QStringLiteral("/memo %1.m4a").arg(i, 4, 10, QLatin1Char('0'));
        QFile::copy(m4a, copy);
        QFile file(copy);
        if (!file.open(QIODevice::ReadWrite))
            return 1;
        file.setFileTime(QDateTime::currentDateTime().addSecs(-3600 - i * files / m4aFiles),
                         QFileDevice::FileModificationTime);
    }
    Figures list;
    Figures dialog;
    for (int run = 0; run < Runs; ++run)
        if (!RunChild(QStringLiteral("list"), folder, home.path(), list) ||
            !RunChild(QStringLiteral("dialog"), folder, home.path(), dialog)) {
            std::fputs("a run failed\n", stderr);
            return 1;
        }
    using BenchSupport::Median;
    std::printf("%d WAVE files and %d M4A files, medians of %d runs\n", files, m4aFiles, Runs);
    std::printf("dictation list: first rows %.0f ms, all lengths %.0f ms, memory added %.1f MiB\n",
                Median(list.first), Median(list.all), Median(list.memory));
    std::printf("Open File dialog: folder listed %.0f ms, memory added %.1f MiB\n",
                Median(dialog.first), Median(dialog.memory));
    std::printf("ratios list/dialog: first rows %.2f, memory %.2f; goals: first rows < 200 ms, "
                "all lengths < 5000 ms, memory < 30 MiB\n",
                Median(list.first) / Median(dialog.first),
                Median(list.memory) / std::max(0.1, Median(dialog.memory)));
    return 0;
}
