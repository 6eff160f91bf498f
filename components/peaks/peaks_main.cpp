// auralis-peaks: the peaks of what libsndfile reads; everything else goes to auralis-peaks-ffmpeg
// (see PeaksTool.h).

#include "PeaksTool.h"
#include "SndfileDecoder.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <unistd.h>
#include <vector>

namespace {

const char* const FfmpegProgram = "auralis-peaks-ffmpeg";

// Runs auralis-peaks-ffmpeg from this program's folder in this process's place, with the same
// arguments; returns only when it cannot be started, with the reason naming the file.
QString HandOver(int argc, char* argv[], const QString& fileName) {
    const QByteArray program =
        QFile::encodeName(QCoreApplication::applicationDirPath()) + '/' + FfmpegProgram;
    std::vector<char*> arguments(argv, argv + argc);
    arguments[0] = const_cast<char*>(program.constData());
    arguments.push_back(nullptr);
    ::execv(program.constData(), arguments.data());
    return QCoreApplication::translate("Peaks", "Cannot read %1: %2 cannot be started (%3).")
        .arg(fileName, QLatin1String(FfmpegProgram), qt_error_string(errno));
}

} // namespace

int main(int argc, char* argv[]) {
    return Peaks::RunTool(
        argc, argv,
        [argc, argv](const QString& fileName, Peaks::Waveform& waveform,
                     const Peaks::Progress& progress, const Peaks::Partial& partial) {
            if (std::optional<QString> result =
                    Peaks::DecodeWithSndfile(fileName, waveform, progress, partial))
                return *result;
            return HandOver(argc, argv, fileName);
        },
        [argc, argv](const QString& fileName, double& seconds) {
            if (const std::optional<double> duration = Peaks::DurationWithSndfile(fileName)) {
                seconds = *duration;
                return QString();
            }
            return HandOver(argc, argv, fileName);
        });
}
