#include "FramePeaks.h"

#include "FfmpegSupport.h"
#include "PeakTrack.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Peaks {
namespace {

constexpr int Min16 = std::numeric_limits<qint16>::min();
constexpr int Max16 = std::numeric_limits<qint16>::max();
constexpr int MixBlock = 256;
// Sums of this many 16-bit values stay far inside an int.
constexpr int MaxChannels = 1024;

int To16(uint8_t value) {
    return (int(value) - 128) * 256;
}
int To16(int16_t value) {
    return value;
}
int To16(int32_t value) {
    return value >> 16;
}
int To16(int64_t value) {
    return int(value >> 48);
}
// Scaled, clipped, then rounded to the nearest (ties to even, as lrint does): adding and taking
// away 1.5 * 2^mantissa-bits leaves the nearest integer in a value this small. The clipping
// comes first so that a NaN reads as the lowest value. Kept free of library calls so that the
// compiler can turn the mixing loop into vector code.
template <typename Float> int FloatTo16(Float value) {
    constexpr Float Round = Float(3) * Float(qint64(1) << (std::numeric_limits<Float>::digits - 2));
    const Float clipped = std::min(Float(Max16), std::max(Float(Min16), value * Float(32768)));
    return int((clipped + Round) - Round);
}
int To16(float value) {
    return FloatTo16(value);
}
int To16(double value) {
    return FloatTo16(value);
}

// Channel c of a frame's samples, one every Stride(): planar layouts keep one plane per
// channel, packed ones interleave the channels in one.
template <typename Sample, bool Planar> struct Layout {
    const AVFrame& frame;
    int channels;
    const Sample* Channel(int c) const {
        return reinterpret_cast<const Sample*>(frame.extended_data[Planar ? c : 0]) +
               (Planar ? 0 : c);
    }
    int Stride() const { return Planar ? 1 : channels; }
};

// The lowest and highest mixed value among count samples from `from`. A single channel needs no
// mixing, so its extremes are taken first and converted once: the conversion keeps the order.
template <typename Sample, bool Planar>
std::pair<int, int> Extremes(const Layout<Sample, Planar>& layout, int from, int count) {
    if (layout.channels == 1) {
        const Sample* samples = layout.Channel(0) + from;
        Sample low = samples[0];
        Sample high = low;
        for (int i = 1; i < count; ++i) {
            low = std::min(low, samples[i]);
            high = std::max(high, samples[i]);
        }
        return {To16(low), To16(high)};
    }
    // The mean rounded toward zero keeps the order of the sums, so only the extreme sums are
    // divided. The sums go through a small block, channel by channel, which the compiler turns
    // into vector code.
    int low = std::numeric_limits<int>::max();
    int high = std::numeric_limits<int>::min();
    int sums[MixBlock];
    const int stride = layout.Stride();
    for (int start = from; start < from + count; start += MixBlock) {
        const int size = std::min(MixBlock, from + count - start);
        std::fill_n(sums, size, 0);
        for (int c = 0; c < layout.channels; ++c) {
            const Sample* samples = layout.Channel(c) + qsizetype(start) * stride;
            for (int i = 0; i < size; ++i)
                sums[i] += To16(samples[qsizetype(i) * stride]);
        }
        for (int i = 0; i < size; ++i) {
            low = std::min(low, sums[i]);
            high = std::max(high, sums[i]);
        }
    }
    return {low / layout.channels, high / layout.channels};
}

template <typename Sample, bool Planar>
void AddSamples(const AVFrame& frame, int from, int count, qint64 firstSample, int samplesPerPixel,
                PeakTrack& track) {
    const Layout<Sample, Planar> layout{frame, frame.ch_layout.nb_channels};
    while (count > 0) {
        const qint64 bucket = firstSample / samplesPerPixel;
        const int slice =
            int(std::min<qint64>(count, (bucket + 1) * samplesPerPixel - firstSample));
        const auto [low, high] = Extremes(layout, from, slice);
        track.Add(bucket, qint16(low), qint16(high));
        from += slice;
        count -= slice;
        firstSample += slice;
    }
}

using Adder = void (*)(const AVFrame&, int, int, qint64, int, PeakTrack&);

Adder AdderFor(int sampleFormat) {
    switch (AVSampleFormat(sampleFormat)) {
    case AV_SAMPLE_FMT_U8:
        return AddSamples<uint8_t, false>;
    case AV_SAMPLE_FMT_S16:
        return AddSamples<int16_t, false>;
    case AV_SAMPLE_FMT_S32:
        return AddSamples<int32_t, false>;
    case AV_SAMPLE_FMT_S64:
        return AddSamples<int64_t, false>;
    case AV_SAMPLE_FMT_FLT:
        return AddSamples<float, false>;
    case AV_SAMPLE_FMT_DBL:
        return AddSamples<double, false>;
    case AV_SAMPLE_FMT_U8P:
        return AddSamples<uint8_t, true>;
    case AV_SAMPLE_FMT_S16P:
        return AddSamples<int16_t, true>;
    case AV_SAMPLE_FMT_S32P:
        return AddSamples<int32_t, true>;
    case AV_SAMPLE_FMT_S64P:
        return AddSamples<int64_t, true>;
    case AV_SAMPLE_FMT_FLTP:
        return AddSamples<float, true>;
    case AV_SAMPLE_FMT_DBLP:
        return AddSamples<double, true>;
    case AV_SAMPLE_FMT_NONE:
    case AV_SAMPLE_FMT_NB:
        break;
    }
    return nullptr;
}

} // namespace

bool IsReadableFrame(const AVFrame& frame) {
    return AdderFor(frame.format) != nullptr && frame.ch_layout.nb_channels > 0 &&
           frame.ch_layout.nb_channels <= MaxChannels;
}

void AddFrameSamples(const AVFrame& frame, int from, int count, qint64 firstSample,
                     int samplesPerPixel, PeakTrack& track) {
    if (const Adder add = AdderFor(frame.format))
        add(frame, from, count, firstSample, samplesPerPixel, track);
}

} // namespace Peaks
