/*
 * Turns seconds into marks and marks back into seconds. Text works in whole tenths and lays them
 * out by format, while both readers share one regular expression and SecondsOf, so they accept the
 * same marks whichever format wrote them. The offset is added on writing and subtracted on
 * reading.
 */
#include "Timestamp.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace Timestamp {
namespace {

// h:mm:ss or mm:ss with an optional fraction, standing on its own.
const QRegularExpression& Mark() {
    // Groups 1 to 4 are hours, minutes, seconds and fraction. The checks at both ends stop a match
    // inside a longer run of digits: 75:00 gives nothing, not 5:00. A fraction of four digits is
    // left out, so 1:02:03.4567 reads as 1:02:03.
    static const QRegularExpression mark(
        QStringLiteral("(?<![0-9:.])(?:([0-9]{1,3}):)?([0-5]?[0-9]):([0-5][0-9])"
                       "(?:[.-]([0-9]{1,3}))?(?![0-9:])"));
    return mark;
}

double SecondsOf(const QRegularExpressionMatch& found) {
    const QString fraction = found.captured(4);
    return found.captured(1).toDouble() * 3600 + found.captured(2).toDouble() * 60 +
           found.captured(3).toDouble() +
           (fraction.isEmpty() ? 0.0 : fraction.toDouble() / std::pow(10.0, double(fraction.size())));
}

// Far beyond any recording; keeps the arithmetic inside 64-bit integers.
constexpr double MaxSeconds = 1e9;

// The longest mark ("123:45:67.890") and the character after it, which decides whether the mark
// ends there.
constexpr qsizetype LongestMarkWithFollower = 14;

QString TwoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QList<Format> Formats() {
    return {Format::Bracketed, Format::BracketedTenths, Format::Plain, Format::Hashed};
}

QString Pattern(Format format) {
    switch (format) {
    case Format::Bracketed:
        return QStringLiteral("[hh:mm:ss]");
    case Format::BracketedTenths:
        return QStringLiteral("[hh:mm:ss.d]");
    case Format::Plain:
        return QStringLiteral("hh:mm:ss");
    case Format::Hashed:
        return QStringLiteral("#hh:mm:ss-d#");
    }
    return {};
}

std::optional<Format> FormatOf(const QString& pattern) {
    // Searches Formats(), so a format left out of that list cannot be read back from its pattern.
    for (Format format : Formats())
        if (Pattern(format) == pattern.trimmed())
            return format;
    return std::nullopt;
}

QString Text(double position, double offset, Format format) {
    // Written so that a total that is not a number fails the comparison and becomes 0.
    const double total = position + offset > 0 ? std::min(position + offset, MaxSeconds) : 0.0;
    // The small allowance keeps a total such as 0.3 s (2.999... tenths) in its own tenth.
    const auto tenths = static_cast<qint64>(std::floor(total * 10 + 1e-6));
    const qint64 seconds = tenths / 10;
    // A total of 3725.68 gives 37256 tenths and 3725 seconds, so 01:02:05 with tenth 6.
    const QString clock = TwoDigits(seconds / 3600) + QLatin1Char(':') +
                          TwoDigits(seconds / 60 % 60) + QLatin1Char(':') + TwoDigits(seconds % 60);
    const QString tenth = QString::number(tenths % 10);
    switch (format) {
    case Format::Bracketed:
        return QLatin1Char('[') + clock + QLatin1Char(']');
    case Format::BracketedTenths:
        return QLatin1Char('[') + clock + QLatin1Char('.') + tenth + QLatin1Char(']');
    case Format::Plain:
        return clock;
    case Format::Hashed:
        return QLatin1Char('#') + clock + QLatin1Char('-') + tenth + QLatin1Char('#');
    }
    return clock;
}

std::optional<double> Position(const QString& text, double offset) {
    const QRegularExpressionMatch found =
        Mark().match(QStringView(text).left(ScanLength + LongestMarkWithFollower));
    // capturedEnd is the index after the mark, so one ending exactly at the limit counts. A mark
    // 1:02:03 starting at 296 ends at 303 and is refused.
    if (!found.hasMatch() || found.capturedEnd() > ScanLength)
        return std::nullopt;
    return SecondsOf(found) - offset;
}

std::optional<double> PositionBefore(const QString& paragraph, qsizetype at, double offset) {
    std::optional<double> before;
    for (const QRegularExpressionMatch& found : Mark().globalMatch(paragraph)) {
        // Matches come in ascending order, so the first one past the cursor ends the search. With
        // marks at 0 and 20, index 19 gives the first and 20 the second.
        if (found.capturedStart() > at)
            break;
        before = SecondsOf(found) - offset;
    }
    return before;
}

} // namespace Timestamp
