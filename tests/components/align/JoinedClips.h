#pragma once

#include "support/PcmWave.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

// A dictation for the sentence finder's tests and benchmark, made from the recordings of
// pocketsphinx-testdata with known transcripts: the clips one after another, a pause before each,
// with the sentences as a typist would type them and where each is spoken.
namespace JoinedClips {

inline constexpr int SampleRate = 16000;

struct Clip {
    const char* file;
    const char* sentence;
};

// Sentences from an audio book read by one speaker, then playing cards named by another.
inline const QList<Clip>& Clips() {
    static const QList<Clip> clips{
        {"librivox/sense_and_sensibility_01_austen_64kb-0870.wav",
         "And Mister John Dashwood had then leisure to consider how much there might be "
         "prudently in his power to do for them."},
        {"librivox/sense_and_sensibility_01_austen_64kb-0880.wav",
         "He was not an ill-disposed young man."},
        {"librivox/sense_and_sensibility_01_austen_64kb-0890.wav",
         "Unless to be rather cold-hearted and rather selfish, is to be ill-disposed."},
        {"librivox/sense_and_sensibility_01_austen_64kb-0920.wav",
         "Had he married a more amiable woman, he might have been made still more respectable "
         "than he was."},
        {"librivox/sense_and_sensibility_01_austen_64kb-0930.wav",
         "He might even have been made amiable himself."},
        {"cards/001.wav", "Ten of clubs."},
        {"cards/002.wav", "Four, queen of clubs."},
        {"cards/003.wav", "Seven of clubs."},
        {"cards/005.wav", "Eight of spades, four of clubs, seven of hearts."},
    };
    return clips;
}

inline QString DataFolder() {
    return QStringLiteral("/usr/share/pocketsphinx/test/data/");
}

// A clip as 16 kHz mono 16-bit samples, by sox; nothing when sox fails.
inline std::optional<std::vector<std::int16_t>> Read(const QString& path) {
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {path, QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-e"),
               QStringLiteral("signed"), QStringLiteral("-b"), QStringLiteral("16"),
               QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-r"),
               QString::number(SampleRate), QStringLiteral("-L"), QStringLiteral("-")});
    if (!sox.waitForFinished(60000) || sox.exitStatus() != QProcess::NormalExit ||
        sox.exitCode() != 0)
        return std::nullopt;
    const QByteArray bytes = sox.readAllStandardOutput();
    std::vector<std::int16_t> samples(std::size_t(bytes.size() / 2));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = qFromLittleEndian<qint16>(bytes.constData() + 2 * i);
    return samples;
}

// Seconds to the first 10 ms whose peak passes 1 % of full scale: where the speech begins.
inline double Onset(const std::vector<std::int16_t>& samples) {
    constexpr std::size_t Block = SampleRate / 100;
    for (std::size_t at = 0; at < samples.size(); ++at)
        if (std::abs(int(samples[at])) > 328)
            return double(at / Block * Block) / SampleRate;
    return 0;
}

struct Spoken {
    QString sentence;
    // Seconds into the joined file where its speech begins.
    double start = 0;
};

struct Joined {
    std::vector<std::int16_t> samples;
    QList<Spoken> spoken;
};

// The clips of Clips() one after another, each after pauseSeconds of digital silence; nothing
// when one cannot be read.
inline std::optional<Joined> Join(double pauseSeconds = 1) {
    Joined joined;
    const std::vector<std::int16_t> pause(std::size_t(pauseSeconds * SampleRate), 0);
    for (const Clip& clip : Clips()) {
        const std::optional<std::vector<std::int16_t>> samples =
            Read(DataFolder() + QLatin1String(clip.file));
        if (!samples)
            return std::nullopt;
        joined.samples.insert(joined.samples.end(), pause.begin(), pause.end());
        joined.spoken.append({QString::fromUtf8(clip.sentence),
                              double(joined.samples.size()) / SampleRate + Onset(*samples)});
        joined.samples.insert(joined.samples.end(), samples->begin(), samples->end());
    }
    joined.samples.insert(joined.samples.end(), pause.begin(), pause.end());
    return joined;
}

// A 16 kHz mono WAVE file of the samples.
inline QByteArray Wave(const std::vector<std::int16_t>& samples) {
    QByteArray data(qsizetype(samples.size() * 2), Qt::Uninitialized);
    for (std::size_t i = 0; i < samples.size(); ++i)
        qToLittleEndian(samples[i], data.data() + 2 * i);
    return PcmWave::Wave(data, {SampleRate, 1, PcmWave::Encoding::Signed16});
}

} // namespace JoinedClips
