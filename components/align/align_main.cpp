// auralis-align: where a typed sentence is spoken in a dictation (see AlignProtocol.h). A
// program of its own, so that a damaged file or a fault of the recogniser fails that one request
// and never the player.

#include "AlignProtocol.h"
#include "FileNames.h"
#include "SentenceAligner.h"
#include "SentenceSearch.h"
#include "SentenceWords.h"
#include "ToolCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

const char* const DefaultModel = "/usr/share/pocketsphinx/model/en-us";
// One aligner a core; each holds a decoder of its own (about 35 MB).
constexpr int MaxThreads = 2;

QString Tr(const char* text) {
    return QCoreApplication::translate("align", text);
}

void PrintLine(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

// A refusal is an answer, printed as a line of the protocol with an exit status of its own; Fail
// is for requests that could not be carried out.
int Refuse(const char* reason) {
    PrintLine(QByteArray(AlignProtocol::RefusedLine) + ' ' + reason);
    return AlignProtocol::ExitRefused;
}

int Fail(const QString& message, int status = ToolCommandLine::ExitFailed) {
    ToolCommandLine::PrintError(message);
    return status;
}

// ReadRequest fills this by position, so the order of the fields matters: start, end and near
// swapped would still compile.
struct Request {
    double start = 0;
    double end = 0;
    double near = 0;
    QString fileName;
    QString sentence;
};

std::optional<double> Seconds(const QByteArray& text) {
    bool number = false;
    const double seconds = text.toDouble(&number);
    return number && std::isfinite(seconds) ? std::optional(seconds) : std::nullopt;
}

// The request on standard input (AlignProtocol.h), or why it cannot be read.
std::optional<Request> ReadRequest(QString& problem) {
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        problem = Tr("standard input cannot be read");
        return std::nullopt;
    }
    // Exactly one space between the numbers: a second one yields an empty fourth field, and the
    // request is turned down.
    const QList<QByteArray> window =
        input.readLine(AlignProtocol::MaxLineBytes).trimmed().split(' ');
    const QByteArray name = input.readLine(AlignProtocol::MaxLineBytes);
    // value gives an empty array for a field that is not there, which Seconds turns into nothing,
    // so a short line needs no check before this.
    const std::optional<double> start = Seconds(window.value(0));
    const std::optional<double> end = Seconds(window.value(1));
    const std::optional<double> near = Seconds(window.value(2));
    // The name must still have its line end: a line cut off by MaxLineBytes or by the end of the
    // input has none, and half a name could be that of another file. Past this check the three
    // numbers can be dereferenced.
    if (window.size() != 3 || !start || !end || !near || !name.endsWith('\n') ||
        name.trimmed().isEmpty()) {
        problem = Tr("expected a request of a window, a file and a sentence (see --help)");
        return std::nullopt;
    }
    // near is not checked against the stretch, because SearchPlan::Windows clamps it to
    // start..end.
    if (*start < 0 || *end <= *start || *end - *start > AlignProtocol::MaxWindowSeconds) {
        problem = Tr("the stretch to look in must run forward from 0 seconds on, over at most "
                     "%1 minutes")
                      .arg(AlignProtocol::MaxWindowSeconds / 60);
        return std::nullopt;
    }
    // One byte more than allowed is asked for, so that a sentence of exactly MaxSentenceBytes
    // passes and a longer one shows itself without being read to its end.
    const QByteArray sentence = input.read(AlignProtocol::MaxSentenceBytes + 1);
    if (sentence.size() > AlignProtocol::MaxSentenceBytes) {
        problem = Tr("the sentence is longer than %1 bytes").arg(AlignProtocol::MaxSentenceBytes);
        return std::nullopt;
    }
    // Trimmed before the percent signs are decoded: the line end goes, while a space that belongs
    // to the name, sent as %20, stays.
    return Request{*start, *end, *near,
                   FileNames::Decode(QByteArray::fromPercentEncoding(name.trimmed())),
                   QString::fromUtf8(sentence)};
}

// One aligner for each core the search can use, loaded at once; nothing when the model cannot be
// loaded.
std::vector<std::unique_ptr<SentenceAligner>> LoadAligners(const QString& model) {
    // hardware_concurrency may return 0 when it cannot tell, hence the lower bound: 0 gives one
    // aligner, 8 cores give MaxThreads, so 2. Element 0 therefore always exists.
    std::vector<std::unique_ptr<SentenceAligner>> aligners(
        std::size_t(std::clamp(int(std::thread::hardware_concurrency()), 1, MaxThreads)));
    std::vector<std::thread> threads;
    // The lambda takes i by value, since the loop changes it while the threads run. Each thread
    // fills only its own element, and this one fills element 0.
    for (std::size_t i = 1; i < aligners.size(); ++i)
        threads.emplace_back(
            [&aligners, &model, i] { aligners[i] = std::make_unique<SentenceAligner>(model); });
    aligners[0] = std::make_unique<SentenceAligner>(model);
    for (std::thread& thread : threads)
        thread.join();
    // All or none: the search hands a part to any of the aligners, and Place and Knows use the
    // decoder without asking Loaded.
    for (const std::unique_ptr<SentenceAligner>& aligner : aligners)
        if (!aligner->Loaded())
            return {};
    return aligners;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("auralis-align"));
    QCoreApplication::setApplicationVersion(QStringLiteral(AURALIS_VERSION));

    QCommandLineParser parser;
    // The protocol's words and exit statuses are written out in this text, so a change to them has
    // to be made here too.
    parser.setApplicationDescription(
        Tr("Loads the speech recogniser, then reads a request on standard input: a line "
           "\"START END NEAR\" (seconds), a line with the audio file's name (percent-encoded) "
           "and the sentence. Finds where the sentence is spoken in the file between START and "
           "END, near NEAR first, and prints its start: \"found START SCORE\". Words the "
           "recogniser does not know are left out (\"skipped WORD\"); a sentence not found "
           "there is refused (\"refused REASON\", exit status 3). The exit status is 1 when "
           "the file or the model cannot be read, 2 for a usage error."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption modelOption(
        QStringLiteral("model"),
        Tr("The folder of the recogniser's US English model (default: %1).")
            .arg(QLatin1String(DefaultModel)),
        Tr("FOLDER"), QLatin1String(DefaultModel));
    parser.addOption(modelOption);
    if (!ToolCommandLine::Parse(parser, argc, argv))
        return ToolCommandLine::ExitUsage;
    if (!parser.positionalArguments().isEmpty())
        return Fail(Tr("the request is read from standard input (see --help)"),
                    ToolCommandLine::ExitUsage);

    // Loaded before standard input is read, so a model that cannot be loaded ends the program
    // whatever the request says.
    const std::vector<std::unique_ptr<SentenceAligner>> aligners =
        LoadAligners(parser.value(modelOption));
    if (aligners.empty())
        return Fail(Tr("The speech recogniser's model in %1 cannot be loaded.")
                        .arg(parser.value(modelOption)));
    QString problem;
    const std::optional<Request> request = ReadRequest(problem);
    if (!request)
        return Fail(problem, ToolCommandLine::ExitUsage);
    QStringList known;
    // Place takes only words the dictionary has, so the others are reported and dropped, and the
    // remaining ones are searched as if they followed each other. The first aligner can answer for
    // all, as they load the same dictionary. These lines come out before the result, also when the
    // request is refused afterwards.
    for (const QString& word : SentenceWords::Split(request->sentence)) {
        if (aligners.front()->Knows(word))
            known.append(word);
        else
            PrintLine(QByteArray(AlignProtocol::SkippedLine) + ' ' + word.toUtf8());
    }
    if (known.size() < AlignProtocol::MinWords)
        return Refuse(AlignProtocol::RefusedNoWords);

    QString error;
    // A long sentence is searched by its first MaxWords known words; the start found is that of
    // the first word, so cutting the end does not move it.
    const std::optional<SentenceAligner::Placement> placement =
        SentenceSearch::Find(aligners,
                             {request->fileName, request->start, request->end, request->near,
                              known.mid(0, AlignProtocol::MaxWords), AlignProtocol::MinScore},
                             error);
    // Find returns nothing both for a file that cannot be read and for a sentence not found; only
    // error tells them apart, so it is looked at first.
    if (!error.isEmpty())
        return Fail(error);
    if (!placement)
        return Refuse(AlignProtocol::RefusedNotFound);
    // Three decimals with a point in any locale: a start of 12.34 is printed as 12.340. After
    // skipped words, it is the start of the first known word.
    PrintLine(QByteArray(AlignProtocol::FoundLine) + ' ' +
              QByteArray::number(placement->start, 'f', 3) + ' ' +
              QByteArray::number(placement->score, 'f', 3));
    return 0;
}
