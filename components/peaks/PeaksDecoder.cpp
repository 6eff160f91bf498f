/*
 * Turns the audio of a file into peaks. A pass first decodes just until samples appear, which
 * fixes the timeline, and keeps the packets read for that; the real decoding then starts with a
 * new decoder that gets those packets again before the rest of the file. It runs either through
 * one decoder on the calling thread or as runs on worker threads, whose tracks are merged on the
 * calling thread in the order they were cut. Errors travel as texts, and an empty one means
 * success.
 */
#include "PeaksDecoder.h"

#include "PeaksInput.h"
#include "PeaksRun.h"
#include "StreamDecoder.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <deque>
#include <future>
#include <limits>
#include <optional>

namespace Peaks {
namespace {

// Packets read while looking for the first decodable one before giving up.
constexpr std::size_t FirstFramePackets = 1000;
// The peaks file stores the number of buckets in 32 unsigned bits, so a longer track could not be
// written.
constexpr qint64 MaxBuckets = std::numeric_limits<quint32>::max();
// Past a few workers the reading thread limits the pace, and each worker holds its packets.
constexpr int MaxWorkers = 4;

// Retry leaves the error text empty: the peaks gathered are unusable, but the file may still be
// read by a single decoder.
enum class Outcome { Done, Failed, Retry };

QString Tr(const char* text) {
    return QCoreApplication::translate("Peaks", text);
}

// Decoding formats stored as plain samples costs next to nothing next to reading them.
bool IsPlainPcm(AVCodecID codec) {
    // FFmpeg numbers the plain PCM codecs from the first audio id up to the first ADPCM one, so a
    // range test covers them.
    return codec >= AV_CODEC_ID_FIRST_AUDIO && codec < AV_CODEC_ID_ADPCM_IMA_QT;
}

// The packets read while looking for the first frame, then the rest of the file.
class PacketSource {
public:
    PacketSource(PeaksInput& input, std::vector<PacketPtr>& head, const Progress& progress)
        : m_input(input), m_head(head), m_progress(progress), m_packet(NewPacket()) {}

    // The next packet, or nullptr at the end or on a failure (error says which).
    const AVPacket* Next(QString& error) {
        if (m_used < m_head.size())
            return m_head[m_used++].get();
        // Read reuses m_packet, so the pointer given out by the call before no longer holds that
        // packet. A caller that needs it longer takes its own reference, as RunCutter does with
        // Clone.
        if (!m_input.Read(*m_packet, error))
            return nullptr;
        m_progress(m_input.FractionRead());
        return m_packet.get();
    }

private:
    PeaksInput& m_input;
    std::vector<PacketPtr>& m_head;
    const Progress& m_progress;
    PacketPtr m_packet;
    std::size_t m_used = 0;
};

// One pass over the file: sequential or in parallel runs.
class Pass {
public:
    explicit Pass(const Progress& progress) : m_progress(progress) {}

    // Opens the file and decodes up to its first samples, which fix the timeline.
    QString Start(const QString& fileName) {
        QString error = m_input.Open(fileName);
        if (!error.isEmpty())
            return error;
        m_parameters.reset(avcodec_parameters_alloc());
        if (!m_parameters || avcodec_parameters_copy(m_parameters.get(), &m_input.Parameters()) < 0)
            return FfmpegErrorText(AVERROR(ENOMEM));
        // Serves only to find the first samples. Nothing it decodes reaches the peaks, because the
        // decoding proper replays m_head through a fresh decoder.
        StreamDecoder decoder;
        error = decoder.Open(*m_parameters, m_input.TimeBase());
        bool found = false;
        const auto sink = [this, &found](const AVFrame& frame) {
            if (found || frame.nb_samples <= 0)
                return;
            found = true;
            // A bucket is a hundredth of a second, rounded down: 44100 Hz gives 441 samples, 11025
            // Hz gives 110. The lower bound of 1 keeps a rate under 100 Hz from giving 0, by which
            // DecodeRun would divide.
            m_timeline = {m_input.TimeBase(), frame.best_effort_timestamp, frame.sample_rate,
                          std::max(1, frame.sample_rate / 100)};
        };
        const PacketPtr packet = NewPacket();
        while (error.isEmpty() && !found && m_head.size() < FirstFramePackets) {
            if (!m_input.Read(*packet, error)) {
                // The null packet drains the decoder: a file of very few packets may give its
                // first samples only now.
                if (error.isEmpty())
                    error = decoder.Decode(nullptr, sink);
                break;
            }
            m_head.push_back(Clone(*packet));
            error = decoder.Decode(packet.get(), sink);
        }
        if (error.isEmpty() && !found)
            error = Tr("no audio could be decoded from it.");
        if (error.isEmpty() && m_timeline.sampleRate <= 0)
            error = Tr("its audio has no sample rate.");
        return error;
    }

    // Stretches are placed by packet timestamps, so a stream whose first frame has none cannot be
    // cut. Relies on the parameters and timeline that a successful Start has set.
    bool SuitsParallel(int workers) const {
        return workers > 1 && !IsPlainPcm(m_parameters->codec_id) &&
               m_timeline.origin != AV_NOPTS_VALUE;
    }

    Outcome Sequential(Waveform& waveform, QString& error) {
        StreamDecoder decoder;
        error = decoder.Open(*m_parameters, m_timeline.timeBase);
        FramePlacer placer(m_timeline, Stretch{}, waveform.peaks);
        const auto sink = [&placer](const AVFrame& frame) { placer.Place(frame); };
        PacketSource source(m_input, m_head, m_progress);
        while (error.isEmpty()) {
            const AVPacket* packet = source.Next(error);
            if (!error.isEmpty())
                break;
            // At the end of the data packet is null, which drains the samples the decoder still
            // holds; only then does the loop stop.
            error = decoder.Decode(packet, sink);
            if (error.isEmpty())
                error = placer.Error();
            if (!packet)
                break;
        }
        return Finish(waveform, error);
    }

    Outcome Parallel(Waveform& waveform, QString& error, int workers) {
        std::deque<std::future<RunResult>> running;
        bool retry = false;
        // Waits for the oldest run, so results are taken in stream order and the first error met
        // is the one kept.
        const auto collect = [&]() {
            RunResult result = running.front().get();
            running.pop_front();
            if (error.isEmpty())
                error = result.error;
            retry = retry || !result.consistent;
            // A run after an inconsistent one may sit anywhere: leave it out.
            if (error.isEmpty() && !retry)
                waveform.peaks.Merge(result.track);
        };
        const auto dispatch = [&](Run run) {
            // Keeps at most as many runs alive as there are workers: with four running, a fifth is
            // started only once the oldest has been collected. This bounds the packets held in
            // memory as well as the threads.
            if (running.size() >= std::size_t(workers))
                collect();
            // The workers read m_parameters and m_timeline by reference and without a lock, so
            // neither may change while a run is alive.
            running.push_back(std::async(std::launch::async, DecodeRun, std::cref(*m_parameters),
                                         std::cref(m_timeline), std::move(run)));
        };

        PacketSource source(m_input, m_head, m_progress);
        RunCutter cutter(m_timeline);
        while (error.isEmpty() && !retry) {
            const AVPacket* packet = source.Next(error);
            if (!packet)
                break;
            if (std::optional<Run> run = cutter.Add(*packet))
                dispatch(std::move(*run));
            retry = retry || cutter.Disordered();
        }
        if (error.isEmpty() && !retry) {
            for (Run& run : cutter.Finish())
                dispatch(std::move(run));
        }
        // Needed after an error or a retry too: the last runs may still report a failure or an
        // inconsistency, and both decide the outcome below.
        while (!running.empty())
            collect();
        // An error outranks a retry, so a file that failed to read or decode is not read a second
        // time.
        if (retry && error.isEmpty())
            return Outcome::Retry;
        return Finish(waveform, error);
    }

private:
    Outcome Finish(Waveform& waveform, QString& error) const {
        // Comes after the last read, so the comparison covers the whole time in which packets were
        // taken from the file.
        if (error.isEmpty())
            error = m_input.CheckUnchanged();
        if (error.isEmpty() && waveform.peaks.End() > MaxBuckets)
            error = Tr("it is too long for a peaks file.");
        if (!error.isEmpty())
            return Outcome::Failed;
        waveform.sampleRate = m_timeline.sampleRate;
        waveform.samplesPerPixel = m_timeline.samplesPerPixel;
        return Outcome::Done;
    }

    const Progress& m_progress;
    PeaksInput m_input;
    CodecParametersPtr m_parameters;
    Timeline m_timeline;
    std::vector<PacketPtr> m_head;
};

} // namespace

QString DecodePeaks(const QString& fileName, Waveform& waveform, const Progress& progress) {
    const int workers = std::min(QThread::idealThreadCount(), MaxWorkers);
    double reported = 0;
    // A second pass begins again at the start of the file, so only fractions above the highest one
    // so far go on. If the first pass got to 0.40, the second stays silent until it is past 0.40.
    const Progress forward = [&reported, &progress](double fraction) {
        if (fraction > reported && progress) {
            reported = fraction;
            progress(fraction);
        }
    };
    QString error;
    // A stream whose timestamps turn out unfit for cutting is read again from the start by one
    // decoder.
    for (bool parallel : {true, false}) {
        // Also drops whatever an abandoned parallel pass had already merged.
        waveform = {};
        Pass pass(forward);
        error = pass.Start(fileName);
        if (!error.isEmpty())
            break;
        // Sequential never asks for a retry, so the loop ends in its second round at the latest.
        const Outcome outcome = parallel && pass.SuitsParallel(workers)
                                    ? pass.Parallel(waveform, error, workers)
                                    : pass.Sequential(waveform, error);
        if (outcome != Outcome::Retry)
            break;
    }
    if (error.isEmpty())
        return {};
    waveform = {};
    return Tr("Cannot read %1: %2").arg(fileName, error);
}

QString ReadDuration(const QString& fileName, double& seconds) {
    PeaksInput input;
    if (const QString error = input.Open(fileName); !error.isEmpty())
        return Tr("Cannot read %1: %2").arg(fileName, error);
    // seconds is written only on success and keeps its old value otherwise.
    const std::optional<double> duration = input.Duration();
    if (!duration)
        return Tr("Cannot read %1: it tells no length.").arg(fileName);
    seconds = *duration;
    return {};
}

} // namespace Peaks
