#include "PeaksTool.h"

#include "PeaksFile.h"
#include "ToolCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cmath>
#include <cstdio>

namespace Peaks {
namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("peaks", text);
}

} // namespace

int RunTool(int argc, char* argv[], const Decoder& decode, const DurationReader& duration) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("auralis-peaks"));
    QCoreApplication::setApplicationVersion(QStringLiteral(AURALIS_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        Tr("Writes the peaks of an audio file (any format the player opens) into OUT.dat: the "
           "lowest and highest sample of every 10 ms, mixed to mono, as 16-bit values, in the "
           "binary waveform data format, version 2.\n\n"
           "OUT.dat is replaced only when the whole file has been read. The exit status is 1 "
           "when the input cannot be read or OUT.dat cannot be written, 2 for a usage error."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption progressOption(
        QStringLiteral("progress"),
        Tr("Print the share done so far, from 0.01 to 1.00, one line per hundredth."));
    parser.addOption(progressOption);
    const QCommandLineOption partialOption(
        QStringLiteral("partial"),
        Tr("Also print peaks as they become known, before the whole file is read: lines of "
           "\"peaks RATE SAMPLES-PER-BUCKET FIRST-BUCKET\" and four hexadecimal digits for each "
           "bucket's lowest and highest value, as 16-bit two's complement."));
    parser.addOption(partialOption);
    const QCommandLineOption durationOption(
        QStringLiteral("duration"),
        Tr("Print only the lengths of the audio of one or more files IN in seconds, as their "
           "headers tell them (nothing is decoded): a line for each, in order, empty for one "
           "that cannot be read; OUT.dat is not given. The exit status is 1 when any cannot "
           "be read."));
    parser.addOption(durationOption);
    parser.addPositionalArgument(Tr("IN"), Tr("The audio file."));
    parser.addPositionalArgument(Tr("OUT.dat"), Tr("The peaks file to write."));

    if (!ToolCommandLine::Parse(parser, argc, argv))
        return ToolCommandLine::ExitUsage;
    const QStringList names = parser.positionalArguments();
    if (parser.isSet(durationOption)) {
        if (names.isEmpty()) {
            ToolCommandLine::PrintError(Tr("--duration needs an input file (see --help)"));
            return ToolCommandLine::ExitUsage;
        }
        // Written at the end, all at once: a reader may hand the whole command to another
        // program on the way, which then prints every line itself.
        QByteArray lines;
        int status = 0;
        for (const QString& name : names) {
            double seconds = 0;
            if (const QString error = duration(name, seconds); !error.isEmpty()) {
                ToolCommandLine::PrintError(error);
                status = ToolCommandLine::ExitFailed;
            } else {
                lines += QByteArray::number(seconds, 'f', 3);
            }
            lines += '\n';
        }
        std::fwrite(lines.constData(), 1, size_t(lines.size()), stdout);
        return status;
    }
    if (names.size() != 2) {
        ToolCommandLine::PrintError(Tr("expected an input file and an output file (see --help)"));
        return ToolCommandLine::ExitUsage;
    }

    int hundredths = 0;
    const auto progress = [&hundredths,
                           showProgress = parser.isSet(progressOption)](double fraction) {
        const int reached = int(std::floor(fraction * 100));
        if (!showProgress || reached <= hundredths)
            return;
        hundredths = reached;
        std::printf("%.2f\n", hundredths / 100.0);
        std::fflush(stdout);
    };
    Partial partial;
    if (parser.isSet(partialOption))
        partial = [](const Waveform& waveform, qint64 firstBucket, const std::vector<Peak>& peaks) {
            std::printf("peaks %d %d %lld ", waveform.sampleRate, waveform.samplesPerPixel,
                        static_cast<long long>(firstBucket));
            for (const Peak& peak : peaks)
                std::printf("%04x%04x", unsigned(quint16(peak.min)), unsigned(quint16(peak.max)));
            std::printf("\n");
            std::fflush(stdout);
        };
    const QString error = MakeDatFile(names.at(0), names.at(1), progress, partial, decode);
    if (!error.isEmpty()) {
        ToolCommandLine::PrintError(error);
        return ToolCommandLine::ExitFailed;
    }
    return 0;
}

} // namespace Peaks
