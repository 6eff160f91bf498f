// auralis-vox2wav: converts VOX files into WAVE files with the program's own converter, for
// administrators who convert folders of telephone messages. The argument forms and the exit
// status are described in the --help text below.

#include "ToolCommandLine.h"
#include "VVTools.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A plain function has no class context for tr, so "vox2wav" is passed by hand; translations of
// these texts are looked up under that name.
QString Tr(const char* text) {
    return QCoreApplication::translate("vox2wav", text);
}

using Job = std::pair<QString, QString>; // VOX name, WAVE name

// The conversions the arguments ask for, in order; empty with an error on a usage error.
std::vector<Job> JobsFor(const QStringList& names, const std::optional<QString>& explicitOutput,
                         QString& error) {
    std::vector<Job> jobs;
    if (names.isEmpty()) {
        error = Tr("no input file given (see --help)");
    } else if (explicitOutput) {
        // The option counts as given by its presence, even with an empty value. The ending of the
        // single name is not looked at here.
        if (names.size() == 1)
            jobs.emplace_back(names.first(), *explicitOutput);
        else
            error = Tr("-o takes exactly one input file");
    } else if (names.size() == 2 && !VVTools::HasVoxEnding(names.last())) {
        // "a.vox b.wav" is one job, from a.vox to b.wav, while "a.vox b.vox" goes to the loop
        // below and gives two. With three or more names each is an input, whatever its ending.
        jobs.emplace_back(names.first(), names.last());
    } else {
        for (const QString& name : names)
            jobs.emplace_back(name, VVTools::WaveNameFor(name));
    }
    return jobs;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Name and version are set before parsing because QCommandLineParser takes them from the
    // application for its help and version texts.
    QCoreApplication::setApplicationName(QStringLiteral("auralis-vox2wav"));
    QCoreApplication::setApplicationVersion(QStringLiteral(AURALIS_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        Tr("Converts VOX files (headerless Dialogic ADPCM, 8000 samples/s) into 8-bit mono "
           "WAVE files.\n\n"
           "  auralis-vox2wav IN.vox [IN.vox ...]  each into IN.wav beside it\n"
           "  auralis-vox2wav IN.vox OUT           two names, the second not ending in .vox\n"
           "  auralis-vox2wav -o OUT IN.vox        one input into OUT\n\n"
           "An existing output file is replaced only when its conversion succeeds. The remaining "
           "inputs are converted after a failure; the exit status is then 1 (2 for a usage "
           "error)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption outputOption(
        QStringList{QStringLiteral("o"), QStringLiteral("output")},
        Tr("Write the WAVE file of the one input to <file>."), Tr("file"));
    parser.addOption(outputOption);
    parser.addPositionalArgument(Tr("files"), Tr("VOX files, or one VOX file and its WAVE name."),
                                 Tr("IN.vox [IN.vox ...] | IN.vox OUT"));

    if (!ToolCommandLine::Parse(parser, argc, argv))
        return ToolCommandLine::ExitUsage;

    QString usageError;
    std::optional<QString> explicitOutput;
    if (parser.isSet(outputOption))
        explicitOutput = parser.value(outputOption);
    const std::vector<Job> jobs = JobsFor(parser.positionalArguments(), explicitOutput, usageError);
    // The error text decides, not the number of jobs. Nothing has been converted yet, so a usage
    // error leaves no output behind.
    if (!usageError.isEmpty()) {
        ToolCommandLine::PrintError(usageError);
        return ToolCommandLine::ExitUsage;
    }

    int status = 0;
    // Jobs run one after another in argument order, and a later success does not reset status: if
    // the second of three inputs fails, the third is still converted and the tool returns
    // ExitFailed.
    for (const auto& [vox, wave] : jobs) {
        const QString error = VVTools::Vox2Wav(vox, wave);
        if (!error.isEmpty()) {
            ToolCommandLine::PrintError(error);
            status = ToolCommandLine::ExitFailed;
        }
    }
    return status;
}
