/*
 * Turns a dictation's flags into WebVTT text and stores it beside the recording. Write takes the
 * name from PathFor, has WebVtt build the whole text in memory, and hands it to AtomicFile.
 */
#include "FlagsFile.h"

#include "AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace FlagsFile {
namespace {

// hh:mm:ss.ttt, as WebVTT writes a cue's times.
QByteArray CueTime(double seconds) {
    // Rounded once, before the split, so that a carry reaches every field: 59.9996 s becomes 60000
    // ms and prints as 00:01:00.000.
    const auto milliseconds = static_cast<qint64>(std::llround(seconds * 1000));
    return QStringLiteral("%1:%2:%3.%4")
        .arg(milliseconds / 3'600'000, 2, 10, QLatin1Char('0'))
        .arg(milliseconds / 60'000 % 60, 2, 10, QLatin1Char('0'))
        .arg(milliseconds / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(milliseconds % 1000, 3, 10, QLatin1Char('0'))
        .toLatin1();
}

} // namespace

QString PathFor(const QString& dictation) {
    const QFileInfo file(dictation);
    // Only the last ending is replaced: "a.b.wav" gives "a.b.vtt". A name without one is kept
    // whole.
    const QString base = file.completeSuffix().isEmpty() ? file.fileName() : file.completeBaseName();
    return file.dir().filePath(base + QStringLiteral(".vtt"));
}

QByteArray WebVtt(const QList<DictationFlag>& flags) {
    QByteArray text = "WEBVTT\n";
    for (qsizetype i = 0; i < flags.size(); ++i) {
        const double start = flags[i].position;
        double end = start + CueSeconds;
        // Flags at 10 and 12 make the first cue 10 to 12; at 10 and 20 it is 10 to 15. A next flag
        // at the same or an earlier position is ignored, so that a cue never ends at or before its
        // start.
        if (i + 1 < flags.size() && flags[i + 1].position > start)
            end = std::min(end, flags[i + 1].position);
        // "-->" would end the cue's text early; a blank line would end the cue.
        const QString note = QString(flags[i].note).replace(QStringLiteral("-->"), QStringLiteral("->"));
        text += '\n' + CueTime(start) + " --> " + CueTime(end) + '\n' +
                QString(QStringLiteral("?? ") + note).trimmed().toUtf8() + '\n';
    }
    return text;
}

QString Write(const QString& dictation, const QList<DictationFlag>& flags) {
    if (flags.isEmpty())
        return {};
    const QString path = PathFor(dictation);
    AtomicFile file;
    if (file.Open(path) && file.Write(WebVtt(flags)) && file.Commit())
        return {};
    return QCoreApplication::translate("FlagsFile", "The flags could not be written to %1 (%2).")
        .arg(path, file.ErrorString());
}

} // namespace FlagsFile
