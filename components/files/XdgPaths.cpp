#include "XdgPaths.h"

#include <QDir>

namespace XdgPaths {
namespace {

QString BaseFolder(const char* variable, const QString& fallbackUnderHome) {
    const QString value = qEnvironmentVariable(variable);
    // The XDG rules ignore a relative or empty value.
    if (value.isEmpty() || QDir::isRelativePath(value))
        return QDir::homePath() + QLatin1Char('/') + fallbackUnderHome;
    return value;
}

} // namespace

QString ConfigHome() {
    return BaseFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString CacheHome() {
    return BaseFolder("XDG_CACHE_HOME", QStringLiteral(".cache"));
}

QString ProgramCache() {
    return CacheHome() + QStringLiteral("/Corvane Software/Auralis2000");
}

QString StateHome() {
    return BaseFolder("XDG_STATE_HOME", QStringLiteral(".local/state"));
}

} // namespace XdgPaths
