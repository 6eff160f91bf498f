#pragma once

#include "FfmpegSupport.h"
#include "FramePlacer.h"
#include "PeakTrack.h"

#include <QString>
#include <optional>
#include <vector>

namespace Peaks {

// A stretch of the stream with the packets that decode it: a few before it that only settle a
// fresh decoder (a compressed frame leans on the ones before it), its own, and a few after it
// for decoders that put samples out late.
struct Run {
    Stretch stretch;
    std::vector<PacketPtr> packets;
};

struct RunResult {
    PeakTrack track;
    QString error; // the cause of a failure, or empty
    bool consistent = true;
};

// Decodes the run with a decoder of its own and returns the peaks of its stretch. Meant for a
// worker thread: parameters and timeline are only read, so runs may share them.
RunResult DecodeRun(const AVCodecParameters& parameters, const Timeline& timeline, Run run);

// Cuts the stream's packets, in the order read, into runs of about 512 packets or a megabyte,
// whose stretches meet where a run's first own packet begins by its timestamp.
// Packets are shared with the runs by reference, not copied. One thread.
class RunCutter {
public:
    explicit RunCutter(const Timeline& timeline);

    // Takes the next packet. Returns a run once the packets it needs have all been read.
    std::optional<Run> Add(const AVPacket& packet);
    // The runs still open after the last packet, in order. Call once, last.
    std::vector<Run> Finish();
    // True once a packet's timestamp went back to or before the start of the run before it:
    // such a stream cannot be cut by its timestamps, and the runs returned so far are unusable.
    bool Disordered() const { return m_disordered; }

private:
    const Timeline& m_timeline;
    Run m_building;
    int m_ownPackets = 0;
    int m_ownBytes = 0;
    std::optional<Run> m_closing; // waiting for its late packets
    int m_latePackets = 0;
    bool m_disordered = false;
};

} // namespace Peaks
