#pragma once

#include <QString>

// The per-user base folders of the XDG rules: the variable when it holds an absolute path,
// otherwise the usual folder under the home folder.
namespace XdgPaths {

QString ConfigHome();
QString CacheHome();
QString StateHome();

} // namespace XdgPaths
