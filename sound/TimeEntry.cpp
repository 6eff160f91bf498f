#include "TimeEntry.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("TimeEntry", text);
}

QString Examples() {
    return Tr("Type a time such as 1:02, 01:02:03.5, 62, -5 or +5.");
}

// Plain ASCII digits, at least one, at most 9.
bool IsDigits(QStringView text) {
    return !text.isEmpty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The last part: digits, optionally a point or comma and more digits.
std::optional<double> Seconds(QString text) {
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QStringView whole = QStringView(text).left(point < 0 ? text.size() : point);
    if (!IsDigits(whole))
        return std::nullopt;
    if (point >= 0 && !IsDigits(QStringView(text).mid(point + 1)))
        return std::nullopt;
    return QLocale::c().toDouble(text);
}

} // namespace

namespace TimeEntry {

std::optional<Target> Parse(const QString& text, QString& cause) {
    QString rest = text.trimmed();
    if (rest.isEmpty()) {
        cause = Examples();
        return std::nullopt;
    }
    Target target;
    double sign = 1;
    if (rest.startsWith(QLatin1Char('-')) || rest.startsWith(QLatin1Char('+'))) {
        target.relative = true;
        sign = rest.startsWith(QLatin1Char('-')) ? -1 : 1;
        rest = rest.mid(1);
    }
    const QStringList parts = rest.split(QLatin1Char(':'));
    const auto notATime = [&cause, &text] {
        cause = Tr("\"%1\" is not a time. %2").arg(text.trimmed(), Examples());
        return std::nullopt;
    };
    if (parts.size() > 3)
        return notATime();
    const std::optional<double> seconds = Seconds(parts.last());
    if (!seconds)
        return notATime();
    double total = *seconds;
    double unit = 60;
    for (qsizetype i = parts.size() - 2; i >= 0; --i, unit *= 60) {
        if (!IsDigits(parts[i]))
            return notATime();
        total += parts[i].toDouble() * unit;
    }
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (QLocale::c().toDouble(QString(parts[i]).replace(QLatin1Char(','), QLatin1Char('.'))) >=
            60) {
            cause = Tr("\"%1\": minutes and seconds after a colon go up to 59.")
                        .arg(text.trimmed());
            return std::nullopt;
        }
    }
    if (total > MaxHours * 3600.0) {
        cause = Tr("\"%1\" is more than %2 hours.").arg(text.trimmed()).arg(MaxHours);
        return std::nullopt;
    }
    target.seconds = sign * total;
    return target;
}

double Resolve(const Target& target, double position, double duration) {
    const double wanted = target.relative ? position + target.seconds : target.seconds;
    return duration > 0 ? std::clamp(wanted, 0.0, duration) : std::max(wanted, 0.0);
}

} // namespace TimeEntry
