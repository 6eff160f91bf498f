/*
 * Runs the command line of the peaks program, which either prints the lengths of one or more files
 * or makes one peaks file. The decoding, the reading of lengths and the handing on to another
 * program are passed in as functions. Lengths are written together at the end, while progress and
 * partial peaks are flushed line by line as they come. The exit status tells usage errors, failed
 * files and a failed hand-on apart.
 */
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

// --duration: a line for each file in order, its length or nothing; the files duration leaves
// to another program go to handOn, all in one run. Written at the end, all at once.
int PrintDurations(const QStringList& names, const DurationReader& duration,
                   const DurationHandOn& handOn) {
    // Lines start out empty, so a file that fails keeps its place and the output still matches the
    // input order.
    QList<QByteArray> lines(names.size());
    QList<qsizetype> handedOn;
    int status = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        double seconds = 0;
        // The answer has three forms: no value leaves the file to handOn, a text is the reason of
        // a failure, and an empty text means seconds is set. A failure does not stop the files
        // after it.
        const std::optional<QString> error = duration(names[i], seconds);
        if (!error) {
            handedOn.append(i);
        } else if (!error->isEmpty()) {
            ToolCommandLine::PrintError(*error);
            status = ToolCommandLine::ExitFailed;
        } else {
            lines[i] = QByteArray::number(seconds, 'f', 3);
        }
    }
    if (!handedOn.isEmpty()) {
        QStringList rest;
        for (const qsizetype i : handedOn)
            rest.append(names[i]);
        // An empty handOn counts as a failed one, as these files have no other reader.
        const std::optional<QList<QByteArray>> answers = handOn ? handOn(rest) : std::nullopt;
        // Returns before anything is printed, so the lengths already found are not written either.
        if (!answers)
            return ExitHandOnFailed;
        for (qsizetype k = 0; k < handedOn.size(); ++k) {
            lines[handedOn[k]] = answers->at(k);
            if (answers->at(k).isEmpty())
                status = ToolCommandLine::ExitFailed;
        }
    }
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return status;
}

} // namespace

int RunTool(int argc, char* argv[], const Decoder& decode, const DurationReader& duration,
            const DurationHandOn& handOn) {
    // Comes before the parser, which takes the name and version it prints from the application.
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
           "be read, 3 when the program that reads the files handed on to it fails."));
    parser.addOption(durationOption);
    parser.addPositionalArgument(Tr("IN"), Tr("The audio file."));
    parser.addPositionalArgument(Tr("OUT.dat"), Tr("The peaks file to write."));

    if (!ToolCommandLine::Parse(parser, argc, argv))
        return ToolCommandLine::ExitUsage;
    const QStringList names = parser.positionalArguments();
    // Tested before the number of names, because here each name is an input: two names are two
    // files to measure, not an input and an output.
    if (parser.isSet(durationOption)) {
        if (names.isEmpty()) {
            ToolCommandLine::PrintError(Tr("--duration needs an input file (see --help)"));
            return ToolCommandLine::ExitUsage;
        }
        return PrintDurations(names, duration, handOn);
    }
    if (names.size() != 2) {
        ToolCommandLine::PrintError(Tr("expected an input file and an output file (see --help)"));
        return ToolCommandLine::ExitUsage;
    }

    int hundredths = 0;
    const auto progress = [&hundredths,
                           showProgress = parser.isSet(progressOption)](double fraction) {
        // Rounds down and prints only when a new hundredth is reached: 0.257 prints 0.25, 0.259
        // prints nothing, and a jump to 0.405 prints 0.40 without the steps between. Since the
        // count starts at 0, no line is printed for 0.00.
        const int reached = int(std::floor(fraction * 100));
        if (!showProgress || reached <= hundredths)
            return;
        hundredths = reached;
        std::printf("%.2f\n", hundredths / 100.0);
        // Standard output is usually held back in blocks when it goes to a pipe, so without the
        // flush a reading program would get the lines late.
        std::fflush(stdout);
    };
    // Stays an empty function unless --partial is given.
    Partial partial;
    if (parser.isSet(partialOption))
        partial = [](const Waveform& waveform, qint64 firstBucket, const std::vector<Peak>& peaks) {
            std::printf("peaks %d %d %lld ", waveform.sampleRate, waveform.samplesPerPixel,
                        static_cast<long long>(firstBucket));
            // The step through quint16 keeps negative values at four digits: -2 prints as fffe,
            // where a direct conversion to unsigned would give fffffffe. A bucket from -2 to 300
            // prints as fffe012c.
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
