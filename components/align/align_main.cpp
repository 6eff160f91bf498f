// auralis-align: where a typed sentence is spoken in a dictation (see AlignProtocol.h). A
// program of its own, so that a damaged file or a fault of the recogniser fails that one request
// and never the player.

#include "AlignProtocol.h"
#include "SentenceAligner.h"
#include "SentenceWords.h"
#include "ToolCommandLine.h"
#include "WindowAudio.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

const char* const DefaultModel = "/usr/share/pocketsphinx/model/en-us";

QString Tr(const char* text) {
    return QCoreApplication::translate("align", text);
}

void PrintLine(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

int Refuse(const char* reason) {
    PrintLine(QByteArray(AlignProtocol::RefusedLine) + ' ' + reason);
    return AlignProtocol::ExitRefused;
}

int Fail(const QString& message, int status = ToolCommandLine::ExitFailed) {
    ToolCommandLine::PrintError(message);
    return status;
}

// The sentence on standard input, or nothing when it is longer than the protocol allows.
std::optional<QString> ReadSentence() {
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = input.read(AlignProtocol::MaxSentenceBytes + 1);
    if (bytes.size() > AlignProtocol::MaxSentenceBytes)
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

std::optional<double> Seconds(const QString& text) {
    bool number = false;
    const double seconds = text.toDouble(&number);
    return number && std::isfinite(seconds) ? std::optional(seconds) : std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("auralis-align"));
    QCoreApplication::setApplicationVersion(QStringLiteral(AURALIS_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        Tr("Finds where the sentence on standard input is spoken in FILE between START and END "
           "seconds, and prints its start: \"found START SCORE\". Words the recogniser does not "
           "know are left out (\"skipped WORD\"); a sentence not found there is refused "
           "(\"refused REASON\", exit status 3). The exit status is 1 when FILE or the model "
           "cannot be read, 2 for a usage error."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption modelOption(
        QStringLiteral("model"),
        Tr("The folder of the recogniser's US English model (default: %1).")
            .arg(QLatin1String(DefaultModel)),
        Tr("FOLDER"), QLatin1String(DefaultModel));
    parser.addOption(modelOption);
    parser.addPositionalArgument(Tr("FILE"), Tr("The audio file."));
    parser.addPositionalArgument(Tr("START"), Tr("Where to look from, in seconds."));
    parser.addPositionalArgument(Tr("END"), Tr("Where to look up to, in seconds."));
    if (!ToolCommandLine::Parse(parser, argc, argv))
        return ToolCommandLine::ExitUsage;
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() != 3)
        return Fail(Tr("expected a file, a start and an end (see --help)"),
                    ToolCommandLine::ExitUsage);
    const std::optional<double> start = Seconds(arguments[1]);
    const std::optional<double> end = Seconds(arguments[2]);
    if (!start || !end || *start < 0 || *end <= *start ||
        *end - *start > AlignProtocol::MaxWindowSeconds)
        return Fail(Tr("the stretch to look in must run forward from 0 seconds on, over at most "
                       "%1 minutes")
                        .arg(AlignProtocol::MaxWindowSeconds / 60),
                    ToolCommandLine::ExitUsage);
    const std::optional<QString> sentence = ReadSentence();
    if (!sentence)
        return Fail(Tr("the sentence is longer than %1 bytes").arg(AlignProtocol::MaxSentenceBytes),
                    ToolCommandLine::ExitUsage);

    SentenceAligner aligner(parser.value(modelOption));
    if (!aligner.Loaded())
        return Fail(Tr("The speech recogniser's model in %1 cannot be loaded.")
                        .arg(parser.value(modelOption)));
    QStringList known;
    for (const QString& word : SentenceWords::Split(*sentence)) {
        if (aligner.Knows(word))
            known.append(word);
        else
            PrintLine(QByteArray(AlignProtocol::SkippedLine) + ' ' + word.toUtf8());
    }
    if (known.size() < AlignProtocol::MinWords)
        return Refuse(AlignProtocol::RefusedNoWords);
    known = known.mid(0, AlignProtocol::MaxWords);

    QString error;
    const WindowAudio::Window window = WindowAudio::Read(arguments[0], *start, *end, error);
    if (!error.isEmpty())
        return Fail(error);
    const std::optional<SentenceAligner::Placement> placement =
        aligner.Place(window.samples, known);
    if (!placement || placement->score < AlignProtocol::MinScore)
        return Refuse(AlignProtocol::RefusedNotFound);
    PrintLine(QByteArray(AlignProtocol::FoundLine) + ' ' +
              QByteArray::number(window.start + placement->start, 'f', 3) + ' ' +
              QByteArray::number(placement->score, 'f', 3));
    return 0;
}
