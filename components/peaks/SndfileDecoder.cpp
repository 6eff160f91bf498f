#include "SndfileDecoder.h"

#include "Mpg123Reader.h"
#include "ReadableFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <sndfile.h>
#include <vector>

namespace Peaks {
namespace {

// Past a few workers the disk limits the pace.
constexpr int MaxWorkers = 4;
// Shorter files are read in one piece: opening a handle costs more than it saves.
constexpr sf_count_t MinPieceSeconds = 30;
constexpr sf_count_t BlockFrames = 4096;
constexpr qint64 MaxBuckets = std::numeric_limits<quint32>::max();
constexpr sf_count_t ToTheEnd = std::numeric_limits<sf_count_t>::max();
constexpr auto ProgressInterval = std::chrono::milliseconds(100);
constexpr auto PartialInterval = std::chrono::milliseconds(100);

QString Tr(const char* text) {
    return QCoreApplication::translate("Peaks", text);
}

sf_count_t SourceLength(void* source) {
    return static_cast<PreadSource*>(source)->size;
}

sf_count_t SourceSeek(sf_count_t offset, int whence, void* source) {
    return static_cast<PreadSource*>(source)->Seek(offset, whence);
}

sf_count_t SourceRead(void* buffer, sf_count_t count, void* source) {
    return static_cast<PreadSource*>(source)->Read(buffer, count);
}

sf_count_t SourceWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t SourceTell(void* source) {
    return static_cast<PreadSource*>(source)->offset;
}

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

SndfilePtr OpenHandle(PreadSource& source, SF_INFO& info) {
    SF_VIRTUAL_IO io{SourceLength, SourceSeek, SourceRead, SourceWrite, SourceTell};
    info = {};
    return SndfilePtr(sf_open_virtual(&io, SFM_READ, &info, &source));
}

// A stream read through libsndfile, as Sample (short or float); the same calls as Mpg123Reader.
template <typename Sample> class SndfileReader {
public:
    explicit SndfileReader(PreadSource source) : m_source(source) { m_source.offset = 0; }

    QString Open() {
        m_file = OpenHandle(m_source, m_info);
        return m_file ? QString() : Error();
    }
    int Channels() const { return m_info.channels; }
    bool Seek(sf_count_t frame) { return sf_seek(m_file.get(), frame, SEEK_SET) == frame; }
    sf_count_t Read(Sample* frames, sf_count_t count) {
        if constexpr (std::is_same_v<Sample, float>)
            return sf_readf_float(m_file.get(), frames, count);
        else
            return sf_readf_short(m_file.get(), frames, count);
    }
    QString Error() const { return QString::fromLocal8Bit(sf_strerror(m_file.get())); }

private:
    PreadSource m_source;
    SF_INFO m_info = {};
    SndfilePtr m_file;
};

// Formats whose samples come as floating point, the lossy ones included: read as such, since
// libsndfile's conversion to integers maps 1.0 to 32767. Integer samples are read as their top
// 16 bits, exactly.
bool IsFloating(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_VORBIS:
    case SF_FORMAT_OPUS:
        return true;
    default:
        return false;
    }
}

int To16(short sample) {
    return sample;
}

// Scaling by a power of two is exact, so this rounds as FFmpeg's conversion does: to the
// nearest, halves to even. Limited first, so that values far out of range, NaN included, end
// clipped. Written as comparisons and the sum with 1.5 x 2^23 (which leaves the value rounded to
// a whole number, exact for every value within 16 bits), which the compiler turns into vector
// code, where lrintf would stay one value at a time.
int To16(float sample) {
    float scaled = sample * 32768.0f;
    scaled = scaled > -32768.0f ? scaled : -32768.0f;
    scaled = scaled < 32767.0f ? scaled : 32767.0f;
    constexpr float Rounder = 12582912.0f;
    return int((scaled + Rounder) - Rounder);
}

// The lowest and highest of the channels' mean (rounded toward zero) over frames frames. Kept
// to plain loops over one or two channels, which the compiler turns into vector code.
template <typename Sample>
std::pair<int, int> Extremes(const Sample* samples, sf_count_t frames, int channels) {
    int low = std::numeric_limits<int>::max();
    int high = std::numeric_limits<int>::min();
    if (channels == 1) {
        for (sf_count_t frame = 0; frame < frames; ++frame) {
            const int mono = To16(samples[frame]);
            low = std::min(low, mono);
            high = std::max(high, mono);
        }
    } else if (channels == 2) {
        for (sf_count_t frame = 0; frame < frames; ++frame) {
            const int mono = (To16(samples[2 * frame]) + To16(samples[2 * frame + 1])) / 2;
            low = std::min(low, mono);
            high = std::max(high, mono);
        }
    } else {
        for (sf_count_t frame = 0; frame < frames; ++frame) {
            int sum = 0;
            for (int channel = 0; channel < channels; ++channel)
                sum += To16(samples[frame * channels + channel]);
            low = std::min(low, sum / channels);
            high = std::max(high, sum / channels);
        }
    }
    return {low, high};
}

struct Piece {
    sf_count_t begin = 0; // a bucket's first frame
    sf_count_t end = ToTheEnd;
};

struct PieceResult {
    PeakTrack track;
    QString error;
    sf_count_t frames = 0;
};

// Adds each bucket's extremes to the track once, as it is left.
class BucketPeaks {
public:
    BucketPeaks(PeakTrack& track, int samplesPerPixel, sf_count_t firstFrame)
        : m_track(track), m_samplesPerPixel(samplesPerPixel),
          m_bucket(firstFrame / samplesPerPixel),
          m_left(samplesPerPixel - int(firstFrame % samplesPerPixel)) {}
    ~BucketPeaks() { Flush(); }
    BucketPeaks(const BucketPeaks&) = delete;
    BucketPeaks& operator=(const BucketPeaks&) = delete;

    // Frames still to come into the current bucket.
    int Left() const { return m_left; }

    // The extremes of the next `frames` frames, at most Left().
    void Add(int low, int high, int frames) {
        m_low = std::min(m_low, low);
        m_high = std::max(m_high, high);
        m_left -= frames;
        if (m_left == 0) {
            Flush();
            ++m_bucket;
            m_left = m_samplesPerPixel;
        }
    }

private:
    void Flush() {
        if (m_low <= m_high)
            m_track.Add(m_bucket, qint16(m_low), qint16(m_high));
        m_low = std::numeric_limits<int>::max();
        m_high = std::numeric_limits<int>::min();
    }

    PeakTrack& m_track;
    const int m_samplesPerPixel;
    qint64 m_bucket;
    int m_left;
    int m_low = std::numeric_limits<int>::max();
    int m_high = std::numeric_limits<int>::min();
};

// Reads the piece's frames (to the end of the stream at most) on a reader of its own; calls
// afterBlock, when given, after each block of frames with the piece's complete buckets so far.
template <typename Reader, typename Sample>
PieceResult ReadPiece(PreadSource source, Piece piece, int samplesPerPixel,
                      std::atomic<sf_count_t>& framesDone,
                      const std::function<void(const PeakTrack&)>& afterBlock) {
    PieceResult result{PeakTrack(piece.begin / samplesPerPixel), {}, 0};
    Reader reader(source);
    result.error = reader.Open();
    if (result.error.isEmpty() && piece.begin > 0 && !reader.Seek(piece.begin))
        result.error = reader.Error();
    if (!result.error.isEmpty())
        return result;
    const int channels = reader.Channels();
    std::vector<Sample> block(std::size_t(BlockFrames * channels));
    BucketPeaks peaks(result.track, samplesPerPixel, piece.begin);
    while (piece.begin + result.frames < piece.end) {
        const sf_count_t wanted = std::min(BlockFrames, piece.end - piece.begin - result.frames);
        const sf_count_t got = reader.Read(block.data(), wanted);
        if (got <= 0)
            break;
        for (sf_count_t frame = 0; frame < got;) {
            const sf_count_t frames = std::min<sf_count_t>(got - frame, peaks.Left());
            const auto [low, high] = Extremes(block.data() + frame * channels, frames, channels);
            peaks.Add(low, high, int(frames));
            frame += frames;
        }
        result.frames += got;
        framesDone += got;
        if (afterBlock)
            afterBlock(result.track);
    }
    return result;
}

// The pieces of a stream of `frames` frames (0 when not known): bucket-aligned, one a worker.
std::vector<Piece> PiecesOf(sf_count_t frames, int sampleRate, int samplesPerPixel) {
    const int workers = std::min(QThread::idealThreadCount(), MaxWorkers);
    const sf_count_t count =
        std::clamp<sf_count_t>(frames / (MinPieceSeconds * sampleRate), 1, std::max(1, workers));
    std::vector<Piece> pieces;
    for (sf_count_t index = 0; index < count; ++index) {
        const sf_count_t begin = frames * index / count / samplesPerPixel * samplesPerPixel;
        if (!pieces.empty())
            pieces.back().end = begin;
        pieces.push_back({begin, ToTheEnd});
    }
    return pieces;
}

// Gives partial the track's buckets from `given` to its end, and moves `given` there.
void Give(const Partial& partial, const Waveform& waveform, const PeakTrack& track, qint64& given) {
    const qint64 to = track.End();
    if (!partial || given >= to)
        return;
    std::vector<Peak> peaks;
    peaks.reserve(std::size_t(to - given));
    for (qint64 bucket = given; bucket < to; ++bucket)
        peaks.push_back(track.At(bucket));
    partial(waveform, given, peaks);
    given = to;
}

// Reads the pieces into waveform.peaks. Buckets before `given` went to partial already (in an
// earlier reading of the same stream) and are not given again; `given` ends past the buckets
// given, which are those of the pieces from the first on up to the first that failed.
template <typename Reader, typename Sample>
QString ReadPieces(const PreadSource& source, const std::vector<Piece>& pieces, sf_count_t frames,
                   Waveform& waveform, const Progress& progress, const Partial& partial,
                   qint64& given) {
    std::atomic<sf_count_t> framesDone{0};
    const auto report = [&framesDone, frames, &progress] {
        if (frames > 0 && progress)
            progress(std::min(1.0, double(framesDone) / double(frames)));
    };
    // The first piece's buckets go to partial as they are complete, every PartialInterval; the
    // others' when their piece is done. A failed piece's are never given: they are read again.
    auto lastGiven = std::chrono::steady_clock::now();
    const auto reportFirst = [&](const PeakTrack& track) {
        report();
        if (!partial || std::chrono::steady_clock::now() - lastGiven < PartialInterval)
            return;
        Give(partial, waveform, track, given);
        lastGiven = std::chrono::steady_clock::now();
    };
    const std::function<void(const PeakTrack&)> none;
    // The first piece is read here, reporting as it goes; the others on workers meanwhile.
    std::vector<std::future<PieceResult>> running;
    for (std::size_t index = 1; index < pieces.size(); ++index)
        running.push_back(std::async(std::launch::async, ReadPiece<Reader, Sample>, source,
                                     pieces[index], waveform.samplesPerPixel, std::ref(framesDone),
                                     std::cref(none)));
    std::vector<PieceResult> results;
    results.push_back(ReadPiece<Reader, Sample>(source, pieces.front(), waveform.samplesPerPixel,
                                                framesDone, reportFirst));
    bool allRead = results.front().error.isEmpty();
    if (allRead)
        Give(partial, waveform, results.front().track, given);
    for (std::size_t index = 0; index < running.size(); ++index) {
        while (running[index].wait_for(ProgressInterval) != std::future_status::ready)
            report();
        results.push_back(running[index].get());
        allRead = allRead && results.back().error.isEmpty();
        if (allRead) {
            given = std::max<qint64>(given, pieces[index + 1].begin / waveform.samplesPerPixel);
            Give(partial, waveform, results.back().track, given);
        }
    }
    QString error;
    sf_count_t total = 0;
    for (const PieceResult& result : results) {
        if (error.isEmpty())
            error = result.error;
        total += result.frames;
        waveform.peaks.Merge(result.track);
    }
    if (error.isEmpty() && total == 0)
        error = Tr("no audio could be decoded from it.");
    return error;
}

} // namespace

std::optional<double> DurationWithSndfile(const QString& fileName) {
    QFile file;
    if (!ReadableFile::Open(fileName, file).isEmpty())
        return std::nullopt;
    PreadSource source(file.handle(), file.size());
    SF_INFO info;
    if (!OpenHandle(source, info) || info.samplerate <= 0 || info.frames <= 0)
        return std::nullopt;
    return double(info.frames) / info.samplerate;
}

std::optional<QString> DecodeWithSndfile(const QString& fileName, Waveform& waveform,
                                         const Progress& progress, const Partial& partial) {
    waveform = {};
    const auto failure = [&fileName, &waveform](const QString& cause) {
        waveform = {};
        return Tr("Cannot read %1: %2").arg(fileName, cause);
    };
    QFile file;
    if (const QString cause = ReadableFile::Open(fileName, file); !cause.isEmpty())
        return failure(cause + QLatin1Char('.'));
    const std::optional<ReadableFile::Stamp> before = ReadableFile::StampOf(file.handle());
    if (!before)
        return failure(qt_error_string(errno));
    PreadSource source(file.handle(), before->size);
    SF_INFO info;
    if (!OpenHandle(source, info) || info.samplerate <= 0 || info.channels <= 0)
        return std::nullopt;

    waveform.sampleRate = info.samplerate;
    waveform.samplesPerPixel = std::max(1, info.samplerate / 100);
    const sf_count_t frames = info.frames > 0 && info.seekable ? info.frames : 0;
    std::vector<Piece> pieces = PiecesOf(frames, waveform.sampleRate, waveform.samplesPerPixel);
    qint64 given = 0;
    const auto read = [&] {
        waveform.peaks = PeakTrack();
        if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG)
            return ReadPieces<Mpg123Reader, short>(source, pieces, frames, waveform, progress,
                                                   partial, given);
        if (IsFloating(info.format))
            return ReadPieces<SndfileReader<float>, float>(source, pieces, frames, waveform,
                                                           progress, partial, given);
        return ReadPieces<SndfileReader<short>, short>(source, pieces, frames, waveform, progress,
                                                       partial, given);
    };
    QString error = read();
    // A stream that cannot be entered in the middle after all (a length that is wrong: an Ogg
    // page claiming far more samples than there are) is read from the start; partial hears only
    // of the buckets it has not had.
    if (!error.isEmpty() && pieces.size() > 1) {
        pieces = {Piece{}};
        error = read();
    }
    if (error.isEmpty()) {
        const std::optional<ReadableFile::Stamp> after = ReadableFile::StampOf(file.handle());
        if (!after)
            error = qt_error_string(errno);
        else if (*after != *before)
            error = Tr("the file changed while it was read.");
    }
    if (error.isEmpty() && waveform.peaks.End() > MaxBuckets)
        error = Tr("it is too long for a peaks file.");
    if (!error.isEmpty())
        return failure(error);
    return QString();
}

} // namespace Peaks
