/*
 * Turns decoded frames into runs of numbered samples, cuts them to the stretch and passes them to
 * AddFrameSamples. The first frame accepted fixes the position; after that the running count
 * decides, and timestamps only check it. Once an error or an inconsistency is noted, further
 * frames are ignored.
 */
#include "FramePlacer.h"

#include "FramePeaks.h"
#include "PeakTrack.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>

namespace Peaks {

// With a time base of 1/1000, origin 20 and 48000 Hz, timestamp 30 gives sample 480.
qint64 Timeline::SampleAt(int64_t timestamp) const {
    return av_rescale_q(timestamp - origin, timeBase, AVRational{1, sampleRate});
}

FramePlacer::FramePlacer(const Timeline& timeline, const Stretch& stretch, PeakTrack& track)
    : m_timeline(timeline), m_stretch(stretch), m_track(track) {
}

void FramePlacer::Place(const AVFrame& frame) {
    const int count = frame.nb_samples;
    if (count <= 0 || !m_error.isEmpty() || !m_consistent)
        return;
    if (frame.sample_rate != m_timeline.sampleRate) {
        m_error = QCoreApplication::translate("Peaks", "its sample rate changes from %1 to %2 Hz.")
                      .arg(m_timeline.sampleRate)
                      .arg(frame.sample_rate);
        return;
    }
    if (!IsReadableFrame(frame)) {
        m_error = QCoreApplication::translate("Peaks", "its samples come in a layout (format %1, "
                                                       "%2 channels) this program cannot read.")
                      .arg(frame.format)
                      .arg(frame.ch_layout.nb_channels);
        return;
    }
    const int64_t timestamp = frame.best_effort_timestamp;
    const bool timed = m_stretch.placedByTimestamps && timestamp != AV_NOPTS_VALUE;
    // Only the first frame must have a timestamp; a later one without it simply follows the count.
    if (m_stretch.placedByTimestamps && !timed && !m_started) {
        m_consistent = false;
        return;
    }
    if (timed) {
        const qint64 at = m_timeline.SampleAt(timestamp);
        if (!m_started) {
            if (at + count <= m_stretch.begin)
                return; // settling the decoder
            m_next = at;
        } else if (std::abs(at - m_next) > m_timeline.samplesPerPixel) {
            // Smaller differences are tolerated and m_next is left as it is, so the samples stay
            // contiguous.
            m_consistent = false;
            return;
        }
    } else if (!m_started) {
        m_next = m_stretch.begin;
    }
    m_started = true;
    const qint64 first = m_next;
    m_next += count;
    // For a stretch 1000 to 5000, a frame of 1152 samples at 600 adds 752 samples, starting 400
    // into the frame.
    const qint64 from = std::max(first, m_stretch.begin);
    const qint64 to = std::min(m_next, m_stretch.end);
    if (from < to)
        AddFrameSamples(frame, int(from - first), int(to - from), from, m_timeline.samplesPerPixel,
                        m_track);
}

} // namespace Peaks
