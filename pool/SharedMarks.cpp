/*
 * Keeps marks as compact JSON, one file per marked dictation, and reads them back singly or for a
 * whole folder. Write puts the encoded mark in a temporary file and renames it to its final name.
 * Read lists the folder and ReadOne goes straight to one file, both by way of ReadMark. The size
 * and time in a mark are only carried along: nothing here compares them with the dictation.
 */
#include "SharedMarks.h"

#include "PoolPaths.h"
#include "ShareFile.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <optional>

namespace SharedMarks {
namespace {

// These keys are the file format: after a renamed key, marks already stored would read as the
// default for that field.
const QString DoneKey = QStringLiteral("done");
const QString UrgentKey = QStringLiteral("urgent");
const QString NoteKey = QStringLiteral("note");
const QString ByKey = QStringLiteral("by");
const QString SizeKey = QStringLiteral("size");
const QString ModifiedKey = QStringLiteral("modifiedMs");

QByteArray Encode(const SharedMark& mark) {
    const QJsonObject object{{PoolPaths::ProgramKey, PoolPaths::Program},
                             {DoneKey, mark.done},
                             {UrgentKey, mark.urgent},
                             {NoteKey, mark.note},
                             {ByKey, mark.by},
                             {SizeKey, mark.size},
                             {ModifiedKey, mark.modifiedMs}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<SharedMark> Decode(const QByteArray& bytes) {
    // Bytes that are not a JSON object give an empty object here, so they fail the program check
    // below just as a foreign file does.
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    if (object.value(PoolPaths::ProgramKey).toString() != PoolPaths::Program)
        return std::nullopt;
    SharedMark mark;
    mark.done = object.value(DoneKey).toBool();
    mark.urgent = object.value(UrgentKey).toBool();
    mark.note = object.value(NoteKey).toString();
    mark.by = object.value(ByKey).toString();
    // A missing or mistyped key reads as false, empty or 0. toInteger keeps 64 bits; a time such
    // as 1700000000000 would not fit toInt.
    mark.size = object.value(SizeKey).toInteger();
    mark.modifiedMs = object.value(ModifiedKey).toInteger();
    return mark;
}

// A mark replaced by another machine just as it is opened may be read short: that machine's
// share client can still take the size of the old file for the new one. Read again then.
constexpr int ReadAttempts = 3;

std::optional<SharedMark> ReadMark(const QString& path) {
    for (int attempt = 0; attempt < ReadAttempts; ++attempt) {
        const ShareFile::Content content = ShareFile::Read(path);
        // A failed read ends the attempts at once; only content that does not decode is read
        // again, without a pause.
        if (content.error != 0)
            return std::nullopt;
        if (const std::optional<SharedMark> mark = Decode(content.bytes))
            return mark;
    }
    return std::nullopt;
}

QString CannotWrite(const QString& path, int error) {
    return QCoreApplication::translate("SharedMarks", "The mark of %1 could not be saved: %2.")
        .arg(path, qt_error_string(error));
}

} // namespace

QString Write(const QString& path, const SharedMark& mark) {
    const QString folder = PoolPaths::Watched(path);
    if (const int error = ShareFile::MakePoolFolder(folder, PoolPaths::Marks))
        return CannotWrite(path, error);
    const QString target = PoolPaths::For(path, PoolPaths::Marks, PoolPaths::MarkSuffix);
    // A name like a.wav.mark.1f3c.tmp does not end in the mark suffix, so Read passes over it.
    // Being in the target's folder, it can be renamed without crossing file systems.
    const QString temporary =
        target + QLatin1Char('.') + ShareFile::RandomDigits() + QStringLiteral(".tmp");
    if (const int error = ShareFile::CreateExclusive(temporary, Encode(mark)))
        return CannotWrite(path, error);
    // If the rename fails, the previous mark still stands and only the temporary file has to go.
    if (const int error = ShareFile::Rename(temporary, target)) {
        ShareFile::Remove(temporary);
        return CannotWrite(path, error);
    }
    return {};
}

void Remove(const QString& path) {
    ShareFile::Remove(PoolPaths::For(path, PoolPaths::Marks, PoolPaths::MarkSuffix));
}

std::optional<SharedMark> ReadOne(const QString& path) {
    return ReadMark(PoolPaths::For(path, PoolPaths::Marks, PoolPaths::MarkSuffix));
}

QHash<QString, SharedMark> Read(const QString& folder, QString& error) {
    error.clear();
    QHash<QString, SharedMark> marks;
    const QString marksFolder = MarkFolder(folder);
    QStringList names;
    if (const int failure = ShareFile::List(marksFolder, names)) {
        // A missing folder means that nothing has been marked yet, so error stays empty.
        if (failure != ENOENT) {
            error = QCoreApplication::translate("SharedMarks",
                                                "The marks in the folder %1 cannot be read: %2.")
                        .arg(folder, qt_error_string(failure));
        }
        return marks;
    }
    for (const QString& name : std::as_const(names)) {
        // The key is the name without the suffix: a.wav.mark is stored under a.wav. A file that
        // vanishes after the listing or does not decode is left out without setting error.
        if (name.endsWith(PoolPaths::MarkSuffix)) {
            if (const std::optional<SharedMark> mark = ReadMark(marksFolder + u'/' + name))
                marks.insert(name.chopped(PoolPaths::MarkSuffix.size()), *mark);
        }
    }
    return marks;
}

QString MarkFolder(const QString& folder) {
    return PoolPaths::In(folder, PoolPaths::Marks);
}

} // namespace SharedMarks
