/*
 * Converts between typed settings and the texts kept in the store. Each Read overload fetches its
 * text through Text, which supplies the row's default for a missing key, then parses and checks
 * it, so bad stored text yields a fallback and not an error. Writing goes the other way: the Set
 * overloads turn values into texts and collect them in a Batch, and nothing reaches the store
 * until Save.
 */
#include "SettingsAccess.h"

#include "mod_RegistryAPI.h"

#include <QDir>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace SettingsSchema {
namespace {

// The C locale keeps the decimal point the same on every system, so Read can parse it. Tenths
// writes 1.26 as "1.3"; otherwise up to six significant digits are kept.
QString DecimalText(const DecimalKey& key, double value) {
    return key.precision == DecimalKey::Tenths ? QLocale::c().toString(value, 'f', 1)
                                               : QLocale::c().toString(value);
}

// What a missing key reads as, as a stored text.
QString DefaultText(const Row& key) {
    // The casts are unchecked: a row's kind must match its real type.
    switch (key.kind) {
    case Kind::Text:
        return static_cast<const TextKey&>(key).defaultText.toString();
    case Kind::Path:
        return {};
    case Kind::Amount:
        return QString::number(static_cast<const AmountKey&>(key).defaultSeconds);
    case Kind::Integer:
        return QString::number(static_cast<const IntegerKey&>(key).defaultValue);
    case Kind::Decimal: {
        const auto& decimal = static_cast<const DecimalKey&>(key);
        return DecimalText(decimal, decimal.defaultValue);
    }
    case Kind::Switch:
        return static_cast<const SwitchKey&>(key).defaultValue ? QStringLiteral("1")
                                                               : QStringLiteral("0");
    case Kind::Listed:
        return static_cast<const ListedKey&>(key).defaultText.toString();
    case Kind::Checked:
        return static_cast<const CheckedKey&>(key).defaultText.toString();
    }
    return {};
}

} // namespace

QString Text(const Row& key) {
    using namespace mod_RegistryAPI;
    return GetSettingValue(ApplicationName, SectionName, key.name.toString(), DefaultText(key));
}

qint32 Read(const AmountKey& key) {
    return mod_RegistryAPI::ToWholeSeconds(Text(key)).value_or(key.defaultSeconds);
}

// Out-of-range values are not clamped but replaced by the default. For Volume (0 to 100, default
// 100), " 80 " reads as 80, while "101", "+5" and an empty text read as 100.
int Read(const IntegerKey& key) {
    const QString text = Text(key).trimmed();
    // Digits only: no sign, as the row says.
    const bool digits = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    // Stays false when the digit test fails; toInt also leaves it false when the number overflows
    // an int.
    bool ok = false;
    const int value = digits ? text.toInt(&ok) : 0;
    return ok && value >= key.min && value <= key.max ? value : key.defaultValue;
}

double Read(const DecimalKey& key) {
    bool ok = false;
    const double value = QLocale::c().toDouble(Text(key).trimmed(), &ok);
    // NaN needs its own test, because both range comparisons are false for it.
    if (!ok || !std::isfinite(value) || value < key.min || value > key.max)
        return key.defaultValue;
    // The range was checked before rounding; 1.26 becomes 1.3.
    return key.precision == DecimalKey::Tenths ? std::round(value * 10) / 10 : value;
}

bool Read(const SwitchKey& key) {
    const QString text = Text(key).trimmed();
    if (text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("0"))
        return false;
    return key.defaultValue;
}

QString Read(const TextKey& key) {
    return Text(key);
}

// A relative path reads as empty, the same as a missing one.
QString Read(const PathKey& key) {
    const QString path = Text(key).trimmed();
    return QDir::isAbsolutePath(path) ? path : QString();
}

// A missing key reads as defaultText, which must itself be in allowed to be returned; otherwise
// garbageText is the answer.
QString Read(const ListedKey& key, const QStringList& allowed) {
    const QString text = Text(key).trimmed();
    return allowed.contains(text) ? text : key.garbageText.toString();
}

// The text is not trimmed, so accepts sees stray spaces too. It is called unconditionally and must
// not be null.
QString Read(const CheckedKey& key, bool (*accepts)(const QString&)) {
    const QString text = Text(key);
    return accepts(text) ? text : key.garbageText.toString();
}

Batch& Batch::Set(const AmountKey& key, const QString& amount) {
    return Add(key, amount);
}

// No range check on writing: a Volume of 101 would be queued as it is and read back as the
// default.
Batch& Batch::Set(const IntegerKey& key, int value) {
    return Add(key, QString::number(value));
}

Batch& Batch::Set(const DecimalKey& key, double value) {
    return Add(key, DecimalText(key, value));
}

Batch& Batch::Set(const SwitchKey& key, bool on) {
    return Add(key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

Batch& Batch::Set(const TextKey& key, const QString& text) {
    return Add(key, text);
}

Batch& Batch::Set(const PathKey& key, const QString& path) {
    return Add(key, path);
}

Batch& Batch::Set(const ListedKey& key, const QString& value) {
    return Add(key, value);
}

Batch& Batch::Set(const CheckedKey& key, const QString& value) {
    return Add(key, value);
}

// Appends without looking for an earlier entry of the same name, and returns the batch so that
// calls can be chained.
Batch& Batch::Add(const Row& key, const QString& text) {
    values_.append({key.name.toString(), text});
    return *this;
}

// The values stay in the batch, so a second call sends them again.
bool Batch::Save() const {
    using namespace mod_RegistryAPI;
    return SaveSettingValues(ApplicationName, SectionName, values_);
}

} // namespace SettingsSchema
