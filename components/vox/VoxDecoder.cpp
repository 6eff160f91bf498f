#include "VoxDecoder.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

constexpr std::array<int, 49> StepSizes = {
    16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,   45,   50,   55,   60,  66,  73,
    80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209,  230,  253,  279,  307, 337, 371,
    408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
constexpr std::array<int, 8> StepIndexAdjust = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int MaxStepIndex = int(StepSizes.size()) - 1;
constexpr int MaxSample = 2047;

// The change of the predicted sample for one nibble, in the term-by-term form (its rounding
// differs from (2 * magnitude + 1) * step / 8, and the output must match the former).
constexpr int NibbleDelta(int stepIndex, int nibble) {
    const int step = StepSizes[std::size_t(stepIndex)];
    int delta = step >> 3;
    if (nibble & 4)
        delta += step;
    if (nibble & 2)
        delta += step >> 1;
    if (nibble & 1)
        delta += step >> 2;
    return (nibble & 8) ? -delta : delta;
}

constexpr int NextStepIndex(int stepIndex, int nibble) {
    return std::clamp(stepIndex + StepIndexAdjust[std::size_t(nibble & 7)], 0, MaxStepIndex);
}

// Both nibbles of one byte decoded from one step index. The deltas depend only on the step index
// and the nibbles, never on the predicted sample, so a whole byte takes one look-up; the
// predicted sample is still clamped after each nibble. The step index is the chain from byte to
// byte, so its table is kept apart and small enough (12 KiB) to stay in the first-level cache;
// the deltas (49 KiB) are not on that chain and their loads overlap.
struct DeltaPair {
    std::int16_t first;
    std::int16_t second;
};

template <typename Entry> using ByteTable = std::array<std::array<Entry, 256>, MaxStepIndex + 1>;

constexpr ByteTable<std::uint8_t> MakeNextStepIndices() {
    ByteTable<std::uint8_t> table{};
    for (int index = 0; index <= MaxStepIndex; ++index)
        for (int byte = 0; byte < 256; ++byte)
            table[std::size_t(index)][std::size_t(byte)] =
                std::uint8_t(NextStepIndex(NextStepIndex(index, byte >> 4), byte & 15));
    return table;
}

constexpr ByteTable<DeltaPair> MakeDeltaPairs() {
    ByteTable<DeltaPair> table{};
    for (int index = 0; index <= MaxStepIndex; ++index)
        for (int byte = 0; byte < 256; ++byte)
            table[std::size_t(index)][std::size_t(byte)] = {
                std::int16_t(NibbleDelta(index, byte >> 4)),
                std::int16_t(NibbleDelta(NextStepIndex(index, byte >> 4), byte & 15))};
    return table;
}

constexpr ByteTable<std::uint8_t> NextStepIndices = MakeNextStepIndices();
alignas(64) constexpr ByteTable<DeltaPair> DeltaPairs = MakeDeltaPairs();

// The 12-bit sample scaled to 16 bits, then reduced to 8-bit unsigned by an arithmetic shift
// (rounding toward minus infinity).
constexpr uchar ToUnsigned8(int sample) {
    return uchar(((sample * 16) >> 8) + 128);
}

// The decoding loop keeps the predicted sample raised by MaxSample, so that the valid range is
// 0 to OffsetRange and a single unsigned comparison finds a sample that left it on either side.
// The sample is the other chain from byte to byte: one comparison and one selection per nibble
// keep it shorter than the step index's. A delta can only push the sample out on its own side,
// so the limit to put in its place follows from the delta's sign, off the chain.
constexpr int OffsetRange = 2 * MaxSample;

constexpr int AddClamped(int raisedSample, int delta) {
    const int sum = raisedSample + delta;
    const int limit = delta < 0 ? 0 : OffsetRange;
    return unsigned(sum) > unsigned(OffsetRange) ? limit : sum;
}

constexpr uchar RaisedToUnsigned8(int raisedSample) {
    return ToUnsigned8(raisedSample - MaxSample);
}

} // namespace

void VoxDecoder::Decode(const uchar* in, qsizetype count, uchar* out) {
    int sample = m_sample + MaxSample;
    int stepIndex = m_stepIndex;
    for (qsizetype i = 0; i < count; ++i) {
        const DeltaPair deltas = DeltaPairs[std::size_t(stepIndex)][in[i]];
        stepIndex = NextStepIndices[std::size_t(stepIndex)][in[i]];
        sample = AddClamped(sample, deltas.first);
        out[2 * i] = RaisedToUnsigned8(sample);
        sample = AddClamped(sample, deltas.second);
        out[2 * i + 1] = RaisedToUnsigned8(sample);
    }
    m_sample = sample - MaxSample;
    m_stepIndex = stepIndex;
}
