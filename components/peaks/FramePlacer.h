#pragma once

#include "FfmpegSupport.h"

#include <QString>
#include <limits>

namespace Peaks {

class PeakTrack;

// How the stream's timestamps map onto sample numbers: sample 0 is the first sample the
// decoder puts out, whose timestamp is origin.
struct Timeline {
    AVRational timeBase{0, 1};
    int64_t origin = AV_NOPTS_VALUE;
    int sampleRate = 0;
    int samplesPerPixel = 1;

    qint64 SampleAt(int64_t timestamp) const;
};

// The samples one decoder contributes: those numbered begin .. end - 1. A decoder that starts
// at the beginning of the stream counts samples from its first frame. One that starts midway
// (after a few packets decoded only to settle it) places its first frame by its timestamp and
// counts on from there, checking the count against the later frames' timestamps.
struct Stretch {
    qint64 begin = 0;
    qint64 end = std::numeric_limits<qint64>::max();
    bool placedByTimestamps = false;
};

// Places decoded frames onto the sample numbers of a stretch and adds them to a track. The
// sample rate must stay the timeline's, and every frame must be readable (IsReadableFrame).
class FramePlacer {
public:
    FramePlacer(const Timeline& timeline, const Stretch& stretch, PeakTrack& track);

    void Place(const AVFrame& frame);

    // Empty, or why the frames could not be placed (the stream changed its rate or format).
    QString Error() const { return m_error; }
    // False when the frames' timestamps disagree with their count by more than a bucket, or
    // a stretch placed by timestamps met a frame without one: its samples cannot be trusted
    // to sit where a decoder from the start would put them.
    bool Consistent() const { return m_consistent; }
    // One past the last sample counted, also past the stretch.
    qint64 Counted() const { return m_next; }

private:
    const Timeline& m_timeline;
    Stretch m_stretch;
    PeakTrack& m_track;
    bool m_started = false;
    qint64 m_next = 0;
    bool m_consistent = true;
    QString m_error;
};

} // namespace Peaks
