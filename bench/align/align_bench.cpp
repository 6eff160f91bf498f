// How well and how fast auralis-align finds sentences: on the clips of pocketsphinx-testdata
// joined with 1 s pauses (JoinedClips.h), the distance of each found start from where the
// speech begins, in quiet and with pink noise at 12 dB below the speech; then, in a 10-minute
// dictation (speech by espeak-ng around the clips at 5 minutes), the time from request to answer
// through the program's client (AlignProcess, its spare auralis-align loaded beforehand) with the
// player's window (90 s before the position, 30 s after): each sentence 12 s and 28 s before the
// position (near), 75 s before it (far), and a sentence never spoken; and the tool's peak memory.

#include "AlignProcess.h"
#include "AlignProtocol.h"
#include "FileNames.h"
#include "JoinedClips.h"
#include "SearchPlan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run {
    QByteArray output;
    int status = -1;
    double seconds = 0;
    long peakKiB = 0;
};

// The tool on one request, from its start (the model loaded first), waited for with wait4 so
// that its own peak memory is known.
Run RunTool(const QString& file, double from, double to, const QString& sentence) {
    int input[2];
    int output[2];
    if (pipe(input) != 0 || pipe(output) != 0)
        return {};
    QByteArray program(ALIGN_PROGRAM);
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    Run run;
    if (failed == 0) {
        const QByteArray text =
            QByteArray::number(from, 'f', 3) + ' ' + QByteArray::number(to, 'f', 3) + ' ' +
            QByteArray::number((from + to) / 2, 'f', 3) + '\n' +
            FileNames::Encode(file).toPercentEncoding() + '\n' + sentence.toUtf8();
        [[maybe_unused]] const ssize_t written =
            write(input[1], text.constData(), size_t(text.size()));
    }
    close(input[1]);
    char buffer[4096];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, got);
    close(output[0]);
    int status = 0;
    rusage usage{};
    if (failed == 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
        run.peakKiB = usage.ru_maxrss;
    }
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    return run;
}

// The start the tool found, or nothing.
std::optional<double> FoundStart(const Run& run) {
    for (const QByteArray& line : run.output.split('\n'))
        if (line.startsWith(AlignProtocol::FoundLine))
            return line.split(' ').value(1).toDouble();
    return std::nullopt;
}

// Pink noise (Paul Kellet's filter over white noise from a fixed seed) at snrDb below the speech's
// level, measured over the samples louder than 1 % of full scale.
void AddPinkNoise(std::vector<std::int16_t>& samples, double snrDb) {
    double speech = 0;
    std::size_t loud = 0;
    for (const std::int16_t sample : samples)
        if (std::abs(int(sample)) > 328) {
            speech += double(sample) * sample;
            ++loud;
        }
    const double speechRms = std::sqrt(speech / double(std::max<std::size_t>(loud, 1)));
    std::mt19937 random(7);
    std::normal_distribution<double> white;
    std::vector<double> noise(samples.size());
    double b[7] = {};
    double power = 0;
    for (double& value : noise) {
        const double w = white(random);
        b[0] = 0.99886 * b[0] + w * 0.0555179;
        b[1] = 0.99332 * b[1] + w * 0.0750759;
        b[2] = 0.96900 * b[2] + w * 0.1538520;
        b[3] = 0.86650 * b[3] + w * 0.3104856;
        b[4] = 0.55000 * b[4] + w * 0.5329522;
        b[5] = -0.7616 * b[5] - w * 0.0168980;
        value = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
        b[6] = w * 0.115926;
        power += value * value;
    }
    const double scale =
        speechRms / std::pow(10.0, snrDb / 20) / std::sqrt(power / double(noise.size()));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            std::int16_t(std::clamp(std::lround(samples[i] + noise[i] * scale), -32768L, 32767L));
}

// Each clip's sentence looked for in the whole file, near its middle first: the distances from
// the spoken starts.
void Accuracy(const char* title, const QString& file, const JoinedClips::Joined& joined) {
    const double length = double(joined.samples.size()) / JoinedClips::SampleRate;
    double sum = 0;
    double worst = 0;
    int found = 0;
    for (const JoinedClips::Spoken& spoken : joined.spoken) {
        const Run run = RunTool(file, 0, length, spoken.sentence);
        const std::optional<double> start = FoundStart(run);
        std::printf("  %-40.40s spoken %6.2f  %s\n", qPrintable(spoken.sentence), spoken.start,
                    start ? qPrintable(QStringLiteral("found %1").arg(*start, 6, 'f', 2))
                          : "refused");
        if (!start)
            continue;
        const double error = std::abs(*start - spoken.start);
        sum += error;
        worst = std::max(worst, error);
        ++found;
    }
    std::printf("%s: %d of %lld found; distance mean %.3f s, worst %.3f s\n\n", title, found,
                static_cast<long long>(joined.spoken.size()), found ? sum / found : 0.0, worst);
}

// Speech by espeak-ng, at 16 kHz, for about the given seconds.
std::optional<std::vector<std::int16_t>> Filler(const QString& folder, double seconds) {
    const QString text = QStringLiteral(
        "Dear Doctor Morgan, thank you for referring this patient, who was seen in the clinic "
        "today. She reports a dull pain in the left knee that began three weeks ago after a "
        "long walk. There is no history of injury. On examination the joint is slightly swollen "
        "and tender along the inner side. The range of movement is good. I have asked for an "
        "x-ray and suggested rest, ice and simple pain relief. Please let me know if anything "
        "changes before her next visit. Yours sincerely. ");
    const QString wave = folder + QStringLiteral("/filler.wav");
    QString all;
    for (int i = 0; i < int(seconds / 30) + 1; ++i)
        all += text;
    if (QProcess::execute(
            QStringLiteral("espeak-ng"),
            {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-w"), wave, all}) != 0)
        return std::nullopt;
    std::optional<std::vector<std::int16_t>> samples = JoinedClips::Read(wave);
    if (samples && samples->size() > std::size_t(seconds * JoinedClips::SampleRate))
        samples->resize(std::size_t(seconds * JoinedClips::SampleRate));
    return samples;
}

struct Asked {
    std::optional<double> start;
    double seconds = 0;
};

// One request through the program's client, as SentencePlayer asks it, from Find to the answer;
// then a pause long enough for the spare that the answer starts to load its model.
Asked Ask(AlignProcess& finder, const QString& file, double position, const QString& sentence) {
    Asked asked;
    QEventLoop loop;
    const QMetaObject::Connection found =
        QObject::connect(&finder, &AlignSource::Found, &loop, [&](double start) {
            asked.start = start;
            loop.quit();
        });
    const QMetaObject::Connection refused =
        QObject::connect(&finder, &AlignSource::Refused, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    finder.Find(file, std::max(0.0, position - 90), position + 30, position, sentence);
    loop.exec();
    asked.seconds = double(clock.nsecsElapsed()) / 1e9;
    QObject::disconnect(found);
    QObject::disconnect(refused);
    QEventLoop pause;
    QTimer::singleShot(2000, &pause, &QEventLoop::quit);
    pause.exec();
    return asked;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    std::optional<JoinedClips::Joined> joined = JoinedClips::Join();
    if (!folder.isValid() || !joined) {
        std::fprintf(stderr, "the clips of pocketsphinx-testdata cannot be read with sox\n");
        return 1;
    }
    const QString quiet = folder.filePath(QStringLiteral("quiet.wav"));
    PcmWave::Write(quiet, JoinedClips::Wave(joined->samples));
    Accuracy("quiet", quiet, *joined);

    JoinedClips::Joined noisy = *joined;
    AddPinkNoise(noisy.samples, 12);
    const QString noisyFile = folder.filePath(QStringLiteral("noisy.wav"));
    PcmWave::Write(noisyFile, JoinedClips::Wave(noisy.samples));
    Accuracy("pink noise, 12 dB SNR", noisyFile, noisy);

    // 10 minutes: the clips at 5 minutes, synthetic speech before and after them.
    const double minute = 60;
    const std::optional<std::vector<std::int16_t>> filler = Filler(folder.path(), 10 * minute);
    if (!filler) {
        std::fprintf(stderr, "espeak-ng cannot be run\n");
        return 1;
    }
    const auto half = std::ptrdiff_t(5 * minute * JoinedClips::SampleRate);
    std::vector<std::int16_t> lengthy(filler->begin(), filler->begin() + half);
    const double offset = double(lengthy.size()) / JoinedClips::SampleRate;
    lengthy.insert(lengthy.end(), joined->samples.begin(), joined->samples.end());
    lengthy.insert(lengthy.end(), filler->begin() + half, filler->end());
    const QString lengthyFile = folder.filePath(QStringLiteral("lengthy.wav"));
    PcmWave::Write(lengthyFile, JoinedClips::Wave(lengthy));
    std::printf("%.1f minutes of speech, the clips from %.1f s\n",
                double(lengthy.size()) / JoinedClips::SampleRate / minute, offset);
    AlignProcess finder(QStringLiteral(ALIGN_PROGRAM));
    const QString first = QString::fromUtf8(JoinedClips::Clips()[1].sentence);
    std::printf("the first request (no auralis-align loaded yet), near: %.2f s\n",
                Ask(finder, lengthyFile, offset + joined->spoken[1].start + 12, first).seconds);
    for (const double behind : {12.0, 28.0, 75.0}) {
        std::printf("%s: the position %.0f s after the sentence's start\n",
                    behind > SearchPlan::NearBefore ? "far" : "near", behind);
        std::vector<double> times;
        int found = 0;
        for (const JoinedClips::Spoken& spoken : joined->spoken) {
            const Asked asked =
                Ask(finder, lengthyFile, offset + spoken.start + behind, spoken.sentence);
            const bool close = asked.start && std::abs(*asked.start - offset - spoken.start) <= 0.5;
            found += close;
            std::printf("  %-40.40s spoken %7.2f  %-16s %.2f s\n", qPrintable(spoken.sentence),
                        offset + spoken.start,
                        asked.start
                            ? qPrintable(QStringLiteral("found %1").arg(*asked.start, 7, 'f', 2))
                            : "refused",
                        asked.seconds);
            times.push_back(asked.seconds);
        }
        std::sort(times.begin(), times.end());
        std::printf("  %d of %lld within 0.5 s; request to answer: median %.2f s, worst %.2f s\n",
                    found, static_cast<long long>(times.size()), times[times.size() / 2],
                    times.back());
    }
    const Asked absent = Ask(finder, lengthyFile, offset + 20,
                             QStringLiteral("The quick brown fox jumps over the lazy dog."));
    std::printf("a sentence not spoken: %s, %.2f s\n", absent.start ? "FOUND (wrong)" : "refused",
                absent.seconds);
    const Run cold = RunTool(lengthyFile, offset - 1.5 * minute, offset + 1.5 * minute,
                             QStringLiteral("The quick brown fox jumps over the lazy dog."));
    std::printf("the tool alone on a 3-minute window, model loading included, the sentence not "
                "spoken: %.2f s, peak memory %ld KiB\n",
                cold.seconds, cold.peakKiB);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("peak memory of any child: %ld KiB\n", children.ru_maxrss);
    return 0;
}
