// auralis-peaks: the peaks and lengths of what libsndfile reads; everything else goes to
// auralis-peaks-ffmpeg (see PeaksTool.h).

#include "DurationRun.h"
#include "PeaksTool.h"
#include "SndfileDecoder.h"
#include "ToolCommandLine.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <unistd.h>
#include <vector>

namespace {

const char* const FfmpegProgram = "auralis-peaks-ffmpeg";

QString FfmpegPath() {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(FfmpegProgram);
}

// Runs auralis-peaks-ffmpeg from this program's folder in this process's place, with the same
// arguments; returns only when it cannot be started, with the reason naming the file.
QString HandOver(int argc, char* argv[], const QString& fileName) {
    const QByteArray program = QFile::encodeName(FfmpegPath());
    std::vector<char*> arguments(argv, argv + argc);
    arguments[0] = const_cast<char*>(program.constData());
    arguments.push_back(nullptr);
    ::execv(program.constData(), arguments.data());
    return QCoreApplication::translate("Peaks", "Cannot read %1: %2 cannot be started (%3).")
        .arg(fileName, QLatin1String(FfmpegProgram), qt_error_string(errno));
}

// The lengths of the files libsndfile does not read, by auralis-peaks-ffmpeg in one run of its
// own: only those, so that every file libsndfile reads keeps the length libsndfile gives it,
// whatever else is asked for with it (an MP3 file's from its encoder's header, without the
// encoder's padding, which the length in FFmpeg's header counts). It stays in this program's
// process group, so that it goes when this program is stopped; its messages go to standard
// error.
std::optional<QList<QByteArray>> HandOnDurations(const QStringList& fileNames) {
    std::optional<QList<QByteArray>> lines =
        Peaks::DurationRun(FfmpegPath(), Peaks::DurationRun::ForwardMessages).Run(fileNames);
    if (!lines)
        ToolCommandLine::PrintError(
            QCoreApplication::translate(
                "Peaks", "%1 failed: the lengths of the files handed on to it are not known.")
                .arg(QLatin1String(FfmpegProgram)));
    return lines;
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
        [](const QString& fileName, double& seconds) -> std::optional<QString> {
            const std::optional<double> duration = Peaks::DurationWithSndfile(fileName);
            if (!duration)
                return std::nullopt;
            seconds = *duration;
            return QString();
        },
        HandOnDurations);
}
