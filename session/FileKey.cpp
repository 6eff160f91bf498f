/*
 * Turns a name or file: address into a key by resolving its path and reading the file's status.
 */
#include "FileKey.h"

#include "Addresses.h"
#include "FileNames.h"

#include <QUrl>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

std::optional<FileKey> FileKey::Of(const QString& name) {
    if (name.isEmpty() || Addresses::IsWebAddress(name))
        return std::nullopt;
    const QUrl url(name);
    const QString local = url.isLocalFile() ? url.toLocalFile() : name;
    char resolved[PATH_MAX];
    struct stat status {};
    // realpath follows symbolic links, so two links to one recording give the same key; a missing
    // file fails here.
    if (realpath(FileNames::Encode(local).constData(), resolved) == nullptr ||
        stat(resolved, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // Nanoseconds are cut to milliseconds: 12 s and 345678901 ns give 12345.
    return FileKey{FileNames::Decode(resolved), status.st_size,
                   qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000};
}
