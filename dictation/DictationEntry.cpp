#include "DictationEntry.h"

#include "FileNames.h"
#include "VVTools.h"

#include <QSet>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

QString DictationEntry::Name() const {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

namespace DictationFiles {

bool IsDictationName(const QString& name) {
    // What the player opens that a recorder, a phone or a dictation service produces.
    static const QStringList endings{
        QStringLiteral("wav"),  QStringLiteral("vox"),  QStringLiteral("mp3"),
        QStringLiteral("wma"),  QStringLiteral("m4a"),  QStringLiteral("aac"),
        QStringLiteral("ogg"),  QStringLiteral("oga"),  QStringLiteral("opus"),
        QStringLiteral("flac"), QStringLiteral("aif"),  QStringLiteral("aifc"),
        QStringLiteral("aiff"), QStringLiteral("au"),   QStringLiteral("snd"),
        QStringLiteral("amr"),  QStringLiteral("3gp"),  QStringLiteral("mp2"),
        QStringLiteral("mpg"),  QStringLiteral("mpeg"), QStringLiteral("mp4"),
        QStringLiteral("m4v"),  QStringLiteral("mov"),  QStringLiteral("qt"),
        QStringLiteral("asf"),  QStringLiteral("wm"),   QStringLiteral("wmv"),
        QStringLiteral("avi"),  QStringLiteral("mkv"),  QStringLiteral("webm")};
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && endings.contains(name.mid(dot + 1).toLower());
}

namespace {

// The entry for path in folder. With the folder's canonical path known (a scan), a name that is
// no symbolic link gets its key from that and the one status call: a folder of thousands of
// files lists without resolving each path again.
std::optional<DictationEntry> EntryAt(const QString& folder, const QString& path,
                                      const QString& realFolder) {
    const QByteArray encoded = FileNames::Encode(path);
    struct stat status {};
    if (lstat(encoded.constData(), &status) != 0)
        return std::nullopt;
    const bool symbolic = S_ISLNK(status.st_mode);
    if (symbolic)
        stat(encoded.constData(), &status);
    DictationEntry entry;
    entry.path = path;
    entry.folder = folder;
    entry.size = status.st_size;
    entry.modifiedMs = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    entry.readable = S_ISREG(status.st_mode) && access(encoded.constData(), R_OK) == 0;
    if (entry.readable && !symbolic && !realFolder.isEmpty())
        entry.key = FileKey{realFolder + path.mid(path.lastIndexOf(QLatin1Char('/'))), entry.size,
                            entry.modifiedMs};
    else if (entry.readable)
        entry.key = FileKey::Of(path);
    entry.readable = entry.key.has_value();
    return entry;
}

} // namespace

std::optional<DictationEntry> StatEntry(const QString& folder, const QString& path) {
    std::optional<DictationEntry> entry = EntryAt(folder, path, {});
    if (entry)
        entry->convertedWave = VVTools::IsConvertedWave(path);
    return entry;
}

QList<DictationEntry> ScanFolder(const QString& folder, QString& error) {
    QList<DictationEntry> entries;
    const QByteArray encoded = FileNames::Encode(folder);
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(encoded.constData()), closedir);
    if (!directory) {
        error = qt_error_string(errno);
        return entries;
    }
    error.clear();
    char resolved[PATH_MAX];
    QString realFolder;
    if (realpath(encoded.constData(), resolved) != nullptr && std::strcmp(resolved, "/") != 0)
        realFolder = FileNames::Decode(resolved);
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    while (const dirent* item = readdir(directory.get())) {
        const QString name = FileNames::Decode(item->d_name);
        if (name.startsWith(QLatin1Char('.')) || !IsDictationName(name))
            continue;
        if (std::optional<DictationEntry> entry = EntryAt(folder, prefix + name, realFolder))
            entries.append(*entry);
    }
    // The names at hand tell which WAVE files have their VOX file beside them, with no look at
    // the disk for each.
    QSet<QString> converted;
    for (const DictationEntry& entry : entries)
        if (VVTools::HasVoxEnding(entry.path))
            converted.insert(VVTools::WaveNameFor(entry.path));
    for (DictationEntry& entry : entries)
        entry.convertedWave = converted.contains(entry.path);
    return entries;
}

} // namespace DictationFiles
