#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

// The rate list: fourteen fixed texts, read as decimal numbers with a point, 1.00 = normal speed.
namespace PlayRate {

inline const QStringList Items = {
    QStringLiteral("0.60"), QStringLiteral("0.65"), QStringLiteral("0.70"), QStringLiteral("0.75"),
    QStringLiteral("0.80"), QStringLiteral("0.85"), QStringLiteral("0.90"), QStringLiteral("0.95"),
    QStringLiteral("1.00"), QStringLiteral("1.05"), QStringLiteral("1.10"), QStringLiteral("1.15"),
    QStringLiteral("1.20"), QStringLiteral("2.00")};
inline const QString NormalRate = QStringLiteral("1.00");
inline const QString Increment = QStringLiteral("Increment");
inline const QString Decrement = QStringLiteral("Decrement");

// The rate a list text stands for, whatever the locale's decimal separator.
double RateOf(const QString& text);

// Selects the next item for "Increment", the previous one for any other direction; nothing at
// either end. Selecting fires the list's own change signal, which sends the rate.
void StepPlayRate(QComboBox& list, const QString& direction);

} // namespace PlayRate
