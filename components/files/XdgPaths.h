#pragma once

#include <QString>

// The per-user base folders of the XDG rules: the variable when it holds an absolute path,
// otherwise the usual folder under the home folder.
namespace XdgPaths {

QString ConfigHome();
QString CacheHome();
QString StateHome();

// This program's own cache folder: CacheHome()/Corvane Software/Auralis2000.
QString ProgramCache();

} // namespace XdgPaths
