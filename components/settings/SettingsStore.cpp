#include "SettingsStore.h"

#include <QSettings>
#include <memory>

namespace SettingsStore {
namespace {

struct Open {
    QString path;
    std::unique_ptr<QSettings> settings;
};

// One per thread: QSettings is reentrant, not thread-safe.
thread_local Open open;

QSettings& SettingsOf(const QString& path) {
    if (!open.settings || open.path != path) {
        open.settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        open.path = path;
    }
    return *open.settings;
}

// A QSettings keeps a failed write's values as changes still to be written, answers them to
// every reader of the file in this process and keeps its error status. The earlier texts are
// put back (they then equal the file's), and the next access starts over with a fresh QSettings.
void Undo(QSettings& settings, const QList<QPair<QString, std::optional<QVariant>>>& earlier) {
    for (const auto& [address, value] : earlier) {
        if (value)
            settings.setValue(address, *value);
        else
            settings.remove(address);
    }
    open.settings.reset();
}

} // namespace

std::optional<QString> Value(const QString& path, const QString& address) {
    QSettings& settings = SettingsOf(path);
    // Reads the file again when it changed on disk since it was last read.
    settings.sync();
    const QVariant value = settings.value(address);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

bool Write(const QString& path, const QList<QPair<QString, QString>>& values) {
    // A QSettings's error status stays once set: a write starts from a fresh one after an error.
    if (SettingsOf(path).status() != QSettings::NoError)
        open.settings.reset();
    QSettings& settings = SettingsOf(path);
    // Texts put back after an earlier failed write are still to be written: this write starts
    // only when they can be.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        open.settings.reset();
        return false;
    }
    QList<QPair<QString, std::optional<QVariant>>> earlier;
    for (const auto& [address, value] : values)
        earlier.append({address, settings.contains(address)
                                     ? std::optional<QVariant>(settings.value(address))
                                     : std::nullopt});
    for (const auto& [address, value] : values)
        settings.setValue(address, value);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    Undo(settings, earlier);
    return false;
}

} // namespace SettingsStore
