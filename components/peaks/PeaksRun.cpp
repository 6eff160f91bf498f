#include "PeaksRun.h"

#include "StreamDecoder.h"

#include <algorithm>
#include <limits>

namespace Peaks {
namespace {

// A fresh decoder reproduces a decoder run from the start once it has seen a few packets:
// 16 covers MP3's bit reservoir and overlap, AAC's and Vorbis' overlap, Opus' settling time.
constexpr std::size_t SettlePackets = 16;
constexpr int LatePackets = 4;
// A run's own packets: enough to make settling cheap, few enough to spread the work and keep
// the packets waiting for a worker small.
constexpr int RunPackets = 512;
constexpr int RunBytes = 1024 * 1024;

constexpr qint64 Open = std::numeric_limits<qint64>::max();

} // namespace

RunResult DecodeRun(const AVCodecParameters& parameters, const Timeline& timeline, Run run) {
    RunResult result{PeakTrack(run.stretch.begin / timeline.samplesPerPixel), {}, true};
    StreamDecoder decoder;
    result.error = decoder.Open(parameters, timeline.timeBase);
    FramePlacer placer(timeline, run.stretch, result.track);
    const auto sink = [&placer](const AVFrame& frame) { placer.Place(frame); };
    for (PacketPtr& packet : run.packets) {
        if (!result.error.isEmpty())
            return result;
        result.error = decoder.Decode(packet.get(), sink);
        packet.reset();
    }
    if (result.error.isEmpty())
        result.error = decoder.Decode(nullptr, sink);
    if (result.error.isEmpty())
        result.error = placer.Error();
    result.consistent = placer.Consistent();
    return result;
}

RunCutter::RunCutter(const Timeline& timeline)
    : m_timeline(timeline), m_building{Stretch{0, Open, true}, {}} {
}

std::optional<Run> RunCutter::Add(const AVPacket& packet) {
    std::optional<Run> ready;
    if (m_closing) {
        m_closing->packets.push_back(Clone(packet));
        if (++m_latePackets == LatePackets) {
            ready = std::move(m_closing);
            m_closing.reset();
        }
    }
    if (!m_closing && (m_ownPackets >= RunPackets || m_ownBytes >= RunBytes) &&
        packet.pts != AV_NOPTS_VALUE) {
        const qint64 begin = m_timeline.SampleAt(packet.pts);
        m_disordered = m_disordered || begin <= m_building.stretch.begin;
        m_building.stretch.end = begin;
        m_closing = std::move(m_building);
        m_building = Run{Stretch{begin, Open, true}, {}};
        const std::vector<PacketPtr>& read = m_closing->packets;
        for (auto settling = read.end() - qsizetype(std::min(SettlePackets, read.size()));
             settling != read.end(); ++settling)
            m_building.packets.push_back(Clone(**settling));
        m_closing->packets.push_back(Clone(packet));
        m_latePackets = 1;
        m_ownPackets = 0;
        m_ownBytes = 0;
    }
    m_building.packets.push_back(Clone(packet));
    ++m_ownPackets;
    m_ownBytes += packet.size;
    return ready;
}

std::vector<Run> RunCutter::Finish() {
    std::vector<Run> runs;
    if (m_closing)
        runs.push_back(std::move(*m_closing));
    runs.push_back(std::move(m_building));
    return runs;
}

} // namespace Peaks
