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

} // namespace

namespace Clarity {

QString AudioFilters(const ClaritySwitches& switches) {
    QStringList entries{QStringLiteral("@float:lavfi=[%1]").arg(Float)};
    const QString channel = ChannelGraph(switches.channel);
    if (!channel.isEmpty())
        entries << Entry("channel", channel);
    if (switches.speechBand)
        entries << Entry("band", BandGraph());
    // Tracking the noise floor: a telephone line's hiss and a room's hum change within a file.
    if (switches.noiseReduction)
        entries << Entry("denoise", QStringLiteral("afftdn=nr=12:nf=-40:tn=1"));
    // Speech normalisation half-wave by half-wave: it needs no look-ahead (a leveller that
    // looks seconds ahead makes libmpv refill, and repeat or skip sound, at every switch).
    // Gains of up to 12.5 raise a quiet speaker within about a second (r is added to the gain
    // each half-wave); below 2 % of full scale (a pause's noise) nothing is raised.
    if (switches.levelVoices)
        entries << Entry("level", QStringLiteral("speechnorm=e=12.5:r=0.01:t=0.02:l=1"));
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
