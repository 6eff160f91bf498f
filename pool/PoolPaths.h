#pragma once

#include "ClaimStore.h"

#include <QFileInfo>
#include <QString>

// Where the pool keeps its files inside a watched folder. A dictation is a file directly in that
// folder; its claim and mark are named after its file name.
namespace PoolPaths {

// Named in every file of the pool, so that files of another program are told apart.
inline const QString Program = QStringLiteral("Auralis 2000");
inline const QString ProgramKey = QStringLiteral("program");

inline const QString Claims = QStringLiteral("claims");
inline const QString Marks = QStringLiteral("marks");
inline const QString Runs = QStringLiteral("runs");
inline const QString ClaimSuffix = QStringLiteral(".claim");
inline const QString MarkSuffix = QStringLiteral(".mark");

inline QString Pool(const QString& folder) {
    return folder + QLatin1Char('/') + ClaimStore::PoolFolder;
}
inline QString In(const QString& folder, const QString& part) {
    return Pool(folder) + QLatin1Char('/') + part;
}

// The watched folder of a dictation and the pool file of it in part, named file name + suffix.
inline QString Watched(const QString& dictation) {
    return QFileInfo(dictation).absolutePath();
}
inline QString For(const QString& dictation, const QString& part, const QString& suffix) {
    const QFileInfo file(dictation);
    return In(file.absolutePath(), part) + QLatin1Char('/') + file.fileName() + suffix;
}

} // namespace PoolPaths
