/*
 * Puts one file into a folder under its own or a numbered name without overwriting what is there.
 * Where bytes must be copied, CopyToTemporary builds and compares a complete temporary file inside
 * the destination folder, and RenameNoReplace then gives it its name. That rename decides whether
 * the name is free; the Exists look before it only saves work. MoveInto tries RenameInto first and
 * copies only when that returns nothing. On failure the temporary is unlinked and the reason comes
 * back as translated text.
 */
#include "FileTransfer.h"

#include "FileNames.h"
#include "ReadableFile.h"
#include "RenameNoReplace.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace FileTransfer {
namespace {

constexpr qint64 ChunkBytes = 1 << 20;
// More copies of one name than a recorder ever makes; past them the import is refused.
constexpr int MaxNumbered = 1000;

QString Tr(const char* text) {
    return QCoreApplication::translate("FileTransfer", text);
}

// Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole path is returned.
QString FileNameOf(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// lstat does not follow links, so a dangling symbolic link counts as a taken name. A failed lstat
// of whatever cause reads as free, which is harmless because the rename still refuses to replace.
bool Exists(const QString& path) {
    struct stat status {};
    return lstat(FileNames::Encode(path).constData(), &status) == 0;
}

// Reads exactly size bytes (fewer only at the end); -1 on an error.
qint64 ReadFull(QFile& file, char* data, qint64 size) {
    qint64 done = 0;
    while (done < size) {
        // A read may return less than was asked for. Filling the whole chunk lets SameContent
        // compare the two files block by block at the same offsets.
        const qint64 got = file.read(data + done, size - done);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// True when both regular files hold the same bytes.
bool SameContent(const QString& first, const QString& second) {
    QFile a;
    QFile b;
    // A file that cannot be opened counts as different, so a caller never takes it for a finished
    // copy. Unequal sizes settle the matter before any byte is read.
    if (!ReadableFile::Open(first, a).isEmpty() || !ReadableFile::Open(second, b).isEmpty() ||
        a.size() != b.size())
        return false;
    std::vector<char> left(ChunkBytes);
    std::vector<char> right(ChunkBytes);
    for (;;) {
        const qint64 got = ReadFull(a, left.data(), ChunkBytes);
        // Sizes were equal at the start, so unequal counts mean that a file changed length
        // meanwhile or that the second read failed with -1.
        if (got < 0 || ReadFull(b, right.data(), ChunkBytes) != got)
            return false;
        if (got == 0)
            return true;
        if (!std::equal(left.begin(), left.begin() + got, right.begin()))
            return false;
    }
}

bool WriteAll(int descriptor, const char* data, qint64 size) {
    while (size > 0) {
        // write may take only part of the data; the pointer and the remaining size move on by what
        // was taken, and the loop goes round for the rest.
        const ssize_t written = write(descriptor, data, size_t(size));
        // A signal arrived before anything was written: nothing is lost, so the same bytes are
        // tried again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// A copy of source under a hidden name in folder, on disk, with the source's time of last
// change, and compared with the source. Empty on success (temporary and stamp are set),
// otherwise the reason; nothing is left behind then.
QString CopyToTemporary(const QString& source, const QString& folder, QByteArray& temporary,
                        ReadableFile::Stamp& stamp) {
    QFile in;
    if (const QString reason = ReadableFile::Open(source, in); !reason.isEmpty())
        return Tr("%1 cannot be read (%2)").arg(source, reason);
    // Stamped before the first byte is read, so that a change at any point during the copy makes
    // the later stamp in Unchanged differ.
    const std::optional<ReadableFile::Stamp> before = ReadableFile::StampOf(in.handle());
    if (!before)
        return Tr("%1 cannot be read (%2)").arg(source, qt_error_string(errno));
    stamp = *before;
    // The temporary must lie in the destination folder, since a rename cannot cross file systems.
    // mkostemp overwrites the X characters in place, so temporary holds the real name afterwards.
    temporary = FileNames::Encode(folder) + "/.auralis-copy-XXXXXX";
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return Tr("%1 cannot be written (%2)").arg(folder, qt_error_string(errno));
    std::vector<char> buffer(ChunkBytes);
    QString error;
    for (;;) {
        const qint64 got = ReadFull(in, buffer.data(), ChunkBytes);
        if (got < 0) {
            error = Tr("%1 cannot be read (%2)").arg(source, in.errorString());
            break;
        }
        if (got == 0)
            break;
        if (!WriteAll(descriptor, buffer.data(), got)) {
            error = Tr("%1 cannot be written (%2)").arg(folder, qt_error_string(errno));
            break;
        }
    }
    // The access time is left alone. The modification time is split into seconds and the rest:
    // 1500000000 ns becomes 1 s and 500000000 ns.
    const timespec times[2] = {{0, UTIME_OMIT},
                               {time_t(stamp.modifiedNanoseconds / 1000000000),
                                long(stamp.modifiedNanoseconds % 1000000000)}};
    // The time is set after the last write because writing would move it again. fsync comes before
    // the file gets its final name, so that name never stands for bytes still only in memory.
    if (error.isEmpty() && (fsync(descriptor) != 0 || futimens(descriptor, times) != 0))
        error = Tr("%1 cannot be written (%2)").arg(folder, qt_error_string(errno));
    // close runs after an error too, or the descriptor would leak. It can itself report a delayed
    // write failure, but an earlier reason is kept.
    if (close(descriptor) != 0 && error.isEmpty())
        error = Tr("%1 cannot be written (%2)").arg(folder, qt_error_string(errno));
    if (error.isEmpty() && !SameContent(source, FileNames::Decode(temporary)))
        error = Tr("the copy of %1 in %2 differs from it").arg(source, folder);
    if (!error.isEmpty())
        unlink(temporary.constData());
    return error;
}

Result Taken(const QString& source, const QString& folder) {
    return {{}, Tr("a file named %1 is in %2 already").arg(FileNameOf(source), folder)};
}

// Puts the folder's names on disk, so that a name just given survives a power cut. 0 on
// success, otherwise the cause (an errno value).
int SyncFolder(const QString& folder) {
    // A folder's entries are synced through a descriptor on the folder itself. The cause is saved
    // before close, which may change errno.
    const int descriptor =
        open(FileNames::Encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    const int cause = fsync(descriptor) == 0 ? 0 : errno;
    close(descriptor);
    return cause;
}

// A file that can no longer be opened or stamped counts as changed, so in doubt MoveInto keeps the
// source.
bool Unchanged(const QString& path, const ReadableFile::Stamp& stamp) {
    QFile file;
    if (!ReadableFile::Open(path, file).isEmpty())
        return false;
    const std::optional<ReadableFile::Stamp> now = ReadableFile::StampOf(file.handle());
    return now && *now == stamp;
}

} // namespace

QString NumberedName(const QString& fileName, int number) {
    if (number <= 1)
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The number goes before the last dot: "memo.wav" with 2 gives "memo (2).wav", and "a.b.wav"
    // gives "a.b (2).wav". A dot at position 0 starts a hidden name, not an ending, so ".memo"
    // becomes ".memo (2)".
    const qsizetype stem = dot > 0 ? dot : fileName.size();
    return fileName.left(stem) + QStringLiteral(" (%1)").arg(number) + fileName.mid(stem);
}

// Walks the numbered names from 1 until one is free or already holds the same bytes. The temporary
// is made once, at the first free name, and kept for later numbers if that name is lost to someone
// else.
Result CopyInto(const QString& source, const QString& folder) {
    if (!ReadableFile::IsFolder(folder))
        return {{}, Tr("the folder %1 does not exist").arg(folder)};
    const QString name = FileNameOf(source);
    QByteArray temporary;
    ReadableFile::Stamp stamp;
    for (int number = 1; number <= MaxNumbered; ++number) {
        const QString destination = folder + QLatin1Char('/') + NumberedName(name, number);
        if (Exists(destination)) {
            if (SameContent(source, destination)) {
                // A temporary exists here only if an earlier rename lost its name; the file found
                // makes it superfluous.
                if (!temporary.isEmpty())
                    unlink(temporary.constData());
                return {destination, {}};
            }
            continue;
        }
        if (temporary.isEmpty())
            if (const QString error = CopyToTemporary(source, folder, temporary, stamp);
                !error.isEmpty())
                return {{}, error};
        if (RenameNoReplace(temporary, FileNames::Encode(destination)))
            return {destination, {}};
        if (errno != EEXIST) {
            // The text is built before unlink, which may overwrite errno.
            const QString error =
                Tr("%1 cannot be written (%2)").arg(destination, qt_error_string(errno));
            unlink(temporary.constData());
            return {{}, error};
        }
        // Taken since it was looked at: look at what took it.
        --number;
    }
    if (!temporary.isEmpty())
        unlink(temporary.constData());
    return {{}, Tr("%1 holds too many files named like %2").arg(folder, name)};
}

// Returns nothing for EXDEV alone, which tells MoveInto to copy; other outcomes are final. A file
// moved into the folder it already lies in is refused, because its own name is found there.
std::optional<Result> RenameInto(const QString& source, const QString& folder) {
    if (!ReadableFile::IsFolder(folder))
        return Result{{}, Tr("the folder %1 does not exist").arg(folder)};
    const QString destination = folder + QLatin1Char('/') + FileNameOf(source);
    if (Exists(destination))
        return Taken(source, folder);
    if (RenameNoReplace(FileNames::Encode(source), FileNames::Encode(destination)))
        return Result{destination, {}};
    // The name was taken between the look and the rename; the answer is the same as if it had been
    // seen.
    if (errno == EEXIST)
        return Taken(source, folder);
    if (errno != EXDEV)
        return Result{{}, Tr("%1 cannot be moved (%2)").arg(source, qt_error_string(errno))};
    return std::nullopt;
}

Result MoveInto(const QString& source, const QString& folder) {
    if (std::optional<Result> renamed = RenameInto(source, folder))
        return *renamed;
    const QString destination = folder + QLatin1Char('/') + FileNameOf(source);
    QByteArray temporary;
    ReadableFile::Stamp stamp;
    if (const QString error = CopyToTemporary(source, folder, temporary, stamp); !error.isEmpty())
        return {{}, error};
    if (!RenameNoReplace(temporary, FileNames::Encode(destination))) {
        // Saved first, because unlink may change errno before the cause is judged.
        const int cause = errno;
        unlink(temporary.constData());
        return cause == EEXIST
                   ? Taken(source, folder)
                   : Result{
                         {},
                         Tr("%1 cannot be written (%2)").arg(destination, qt_error_string(cause))};
    }
    // Checked before the source is removed: bytes added to it since the copy would otherwise be
    // lost. The file unlinked at destination is the copy just named here, since the rename
    // replaces nothing.
    if (!Unchanged(source, stamp)) {
        unlink(FileNames::Encode(destination).constData());
        return {{}, Tr("%1 changed while it was copied; it stays where it is").arg(source)};
    }
    // The source goes only once the copy's name is as safe on disk as its bytes.
    if (const int cause = SyncFolder(folder); cause != 0) {
        unlink(FileNames::Encode(destination).constData());
        return {{}, Tr("%1 cannot be written (%2)").arg(folder, qt_error_string(cause))};
    }
    // Both files now exist. The copy is complete and stays, so path and error are returned
    // together.
    if (unlink(FileNames::Encode(source).constData()) != 0)
        return {destination, Tr("%1 was copied to %2 but cannot be removed (%3)")
                                 .arg(source, folder, qt_error_string(errno))};
    return {destination, {}};
}

} // namespace FileTransfer
