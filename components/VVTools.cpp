#include "VVTools.h"

namespace VVTools {
QString Vox2Wav(const QString&, const QString&) { return QStringLiteral("not built yet"); }
bool HasVoxEnding(const QString&) { return false; }
QString WaveNameFor(const QString& voxFileName) { return voxFileName; }
} // namespace VVTools
