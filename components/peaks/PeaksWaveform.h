#pragma once

#include "PeakTrack.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The peaks of a dictation: the lowest and highest sample of every 10 ms, mixed to mono, as
// 16-bit values. The waveform is drawn from these; auralis-peaks writes them to a file for the
// program to read.
namespace Peaks {

struct Waveform {
    int sampleRate = 0;
    // Samples per bucket: the sample rate / 100, at least 1. The last bucket holds what is left.
    int samplesPerPixel = 0;
    PeakTrack peaks;
};

// Receives the share of the input read so far, 0 to 1, never decreasing.
using Progress = std::function<void(double)>;

// Receives peaks known before the whole file is read: of buckets firstBucket on, in the
// waveform's sample rate and samples per bucket; each bucket once, in no particular order.
using Partial = std::function<void(const Waveform& waveform, qint64 firstBucket,
                                   const std::vector<Peak>& peaks)>;

// Decodes a file into a waveform; blocks until done. partial (which may be empty) is called on
// the calling thread, as the decoder has peaks to give early (some give none). Returns an empty
// text, or the reason naming the file.
using Decoder = std::function<QString(const QString& fileName, Waveform& waveform,
                                      const Progress& progress, const Partial& partial)>;

// Reads the length of a file's audio in seconds without decoding it; blocks until done. Returns
// an empty text, or the reason naming the file; nothing when this program does not read such a
// file (another may: DurationHandOn).
using DurationReader =
    std::function<std::optional<QString>(const QString& fileName, double& seconds)>;

// Reads the lengths of the files a DurationReader left to another program, with that program:
// its --duration lines, one for each file in order (empty for one it cannot read). Nothing when
// it fails as a whole (cannot be started, ends abnormally, answers in another form). Blocks.
using DurationHandOn =
    std::function<std::optional<QList<QByteArray>>(const QStringList& fileNames)>;

} // namespace Peaks
