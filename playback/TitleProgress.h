#pragma once

#include <QString>
#include <optional>

namespace TitleProgress {

inline const QString DesignCaption = QStringLiteral("Auralis 2000");

// "Auralis 2000 - 37%" for the caption: the played share as a whole percentage. Position and
// duration are rounded to hundredths of a minute first (halves away from zero), so the figure
// moves in steps and can read 100 slightly before the end. Nothing when the duration rounds to
// 0.00 minutes (no file, or one under 0.3 s).
std::optional<QString> Caption(double position, double duration);

} // namespace TitleProgress
