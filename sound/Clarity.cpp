#include "Clarity.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

bool ClaritySwitches::operator==(const ClaritySwitches& other) const {
    return speechBand == other.speechBand && noiseReduction == other.noiseReduction &&
           levelVoices == other.levelVoices && boostPercent == other.boostPercent &&
           channel == other.channel;
}

namespace {

// Every entry takes and gives planar float. libmpv drains and refills (and may seek to refill)
// where a format changes within the chain; with one format throughout, a switch changes only
// the entry it concerns.
const QString Float = QStringLiteral("aformat=sample_fmts=fltp");

// libmpv's list entry "@label:lavfi=[graph]": the label names the entry in libmpv's log, and
// the brackets keep the graph's own commas, colons and bars out of libmpv's list syntax.
QString Entry(const char* label, const QString& graph) {
    return QStringLiteral("@%1:lavfi=[%2,%3]").arg(QLatin1String(label), graph, Float);
}

// Any layout is first made stereo (a mono file's one channel on both sides), so that the pan
// always finds the two channels it names.
QString ChannelGraph(ClaritySwitches::Channel channel) {
    const QString toStereo = QStringLiteral("aformat=channel_layouts=stereo,pan=stereo|");
    switch (channel) {
    case ClaritySwitches::Channel::Both:
        return {};
    case ClaritySwitches::Channel::Left:
        return toStereo + QStringLiteral("c0=c0|c1=c0");
    case ClaritySwitches::Channel::Right:
        return toStereo + QStringLiteral("c0=c1|c1=c1");
    case ClaritySwitches::Channel::Mono:
        return toStereo + QStringLiteral("c0=0.5*c0+0.5*c1|c1=0.5*c0+0.5*c1");
    }
    return {};
}

// Three second-order sections on each side: 36 dB per octave, so that 50 Hz hum and 6 kHz hiss
// fall by more than 20 dB while speech from 200 Hz to 3 kHz stays within a fraction of a dB.
QString BandGraph() {
    QStringList stages;
    for (int i = 0; i < 3; ++i)
        stages << QStringLiteral("highpass=f=100");
    for (int i = 0; i < 3; ++i)
        stages << QStringLiteral("lowpass=f=3400");
    return stages.join(QLatin1Char(','));
}

// FFmpeg's FFT denoiser, following both the noise floor and the residual it leaves (following
// the noise floor alone, FFmpeg 5.1's settled far under a steady hiss and took 1 to 2 dB off
// it). On speech over white hiss of -60 to -45 dBFS (root mean square), the pauses fall by 15 dB
// or more, faint hiss to silence, and speech keeps its level within about a dB. What it cannot
// tell from noise is what lies near its residual floor: a speaker at peaks of -40 dBFS loses
// about 4 dB, and hiss of -40 dBFS and louder at 44.1 kHz falls by 6 dB at most. It holds back
// no more than one FFT window.
QString DenoiseGraph() {
    return QStringLiteral("afftdn=nr=20:nf=-40:tn=1:tr=1:rf=-45");
}

// A compressor that follows the speech's short-term loudness, with no look-ahead (a leveller
// that looks seconds ahead makes libmpv refill, and repeat or skip sound, at every switch):
// above -50 dBFS, each 20 dB louder comes out 1 dB louder, and 36 dB of make-up gain puts a
// speaker at peaks of -30 dBFS where one at -3 dBFS stays; a new speaker is followed within half
// a second. In front of it, a downward expander takes whatever stays under -55 dBFS (a pause's
// hiss) further down, so that the make-up gain does not raise the pauses to the speech's level.
// Behind it, a limiter holds the peaks that pass before the compressor has caught up (a
// syllable's start after a pause) under -0.9 dBFS; it looks 5 ms ahead.
QString LevelGraph() {
    return QStringLiteral("agate=threshold=0.0018:ratio=8:range=0.01:attack=10:release=250,"
                          "acompressor=threshold=0.00316:ratio=20:attack=20:release=500:"
                          "makeup=64:knee=2:detection=rms,"
                          "alimiter=limit=0.9:level=0");
}

} // namespace

namespace Clarity {

QString AudioFilters(const ClaritySwitches& switches) {
    QStringList entries{QStringLiteral("@float:lavfi=[%1]").arg(Float)};
    const QString channel = ChannelGraph(switches.channel);
    if (!channel.isEmpty())
        entries << Entry("channel", channel);
    if (switches.speechBand)
        entries << Entry("band", BandGraph());
    if (switches.noiseReduction)
        entries << Entry("denoise", DenoiseGraph());
    if (switches.levelVoices)
        entries << Entry("level", LevelGraph());
    const int boost = std::clamp(switches.boostPercent, ClaritySwitches::MinBoostPercent,
                                 ClaritySwitches::MaxBoostPercent);
    // The limiter's own output levelling is off: it would raise everything to full scale.
    if (boost > ClaritySwitches::MinBoostPercent)
        entries << Entry("boost",
                         QStringLiteral("volume=%1,alimiter=limit=0.9:level=0")
                             .arg(QLocale::c().toString(boost / 100.0, 'f', 2)));
    return entries.join(QLatin1Char(','));
}

} // namespace Clarity
