#pragma once

#include "SoundSettings.h"

#include <QString>

// The typist's switches for a recording that is hard to hear. Each is a filter of the player's
// audio chain; all off leaves the sound as recorded.
struct ClaritySwitches {
    enum class Channel { Both, Left, Right, Mono };

    static constexpr int MinBoostPercent = SoundSettings::VolumeBoost.min;
    static constexpr int MaxBoostPercent = SoundSettings::VolumeBoost.max;

    // High-pass at 100 Hz and low-pass at 3.4 kHz: the telephone band, without hum and hiss.
    bool speechBand = false;
    // A denoiser that follows the noise's level in the sound itself: steady hiss in the pauses
    // falls by more than 10 dB, speech keeps its level.
    bool noiseReduction = false;
    // A leveller: a quiet speaker comes out within a few dB of a loud one, without clipping, and
    // the pauses' noise is not raised with them.
    bool levelVoices = false;
    // Loudness in percent of the recording's own, MinBoostPercent..MaxBoostPercent; above 100 a
    // limiter keeps the peaks from clipping.
    int boostPercent = MinBoostPercent;
    // Which channel is heard, on both sides: both as recorded, one of them, or both mixed.
    Channel channel = Channel::Both;

    bool operator==(const ClaritySwitches& other) const;
    bool operator!=(const ClaritySwitches& other) const { return !(*this == other); }
};

namespace Clarity {

// The switches as libmpv's "af" list: a constant first entry (to planar float, so that no
// switch changes the chain's format), then one labelled lavfi entry per switch that is on, in
// the order channel, band, denoiser, leveller, boost with its limiter. Each switch's entry is the
// same text whatever the others are, so that changing one switch rebuilds only its own filter.
// A boost outside its range counts as the nearest end of it.
QString AudioFilters(const ClaritySwitches& switches);

} // namespace Clarity
