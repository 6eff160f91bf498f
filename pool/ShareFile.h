#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The file operations of the pool, in plain POSIX calls, because their atomicity is what keeps
// typists apart on a share: an exclusive create, a rename, a hard link and a rewrite that never
// creates. Each returns 0 or the errno of the call that failed. Names are encoded with
// FileNames (a name that is not UTF-8 is the same file as everywhere in the program). All block
// on the share; any thread.
namespace ShareFile {

// The most a pool file is read of; a larger one is not ours and fails to parse.
constexpr qsizetype Largest = 1 << 20;

// Makes <folder>/<pool folder>/<part> where missing; folder itself must exist (ENOENT if not).
int MakePoolFolder(const QString& folder, const QString& part);

// Creates path with O_EXCL (EEXIST when any file has the name, on every kind of share) and
// writes bytes. A file created but not written whole is removed again.
int CreateExclusive(const QString& path, const QByteArray& bytes);

// Replaces the content of the existing file at path; never creates it (ENOENT when gone).
int Rewrite(const QString& path, const QByteArray& bytes);

struct Content {
    int error = 0;
    QByteArray bytes;
    // The file's time of last change as the share stamped it, in seconds.
    qint64 modified = 0;
};
// Up to Largest bytes of path and its time, both as the share has them now.
Content Read(const QString& path);

// The share's clock in the pool folder part of folder: the time stamped on a small file of
// tag's own written there now (then removed). Nothing when it cannot be written.
std::optional<qint64> Now(const QString& folder, const QString& part, const QString& tag);

// The time of the last change of the folder at path, in ms, as the share has it now: past this
// machine's cache of attributes, which NFS keeps for a folder up to a minute by default. Nothing
// when it is no folder or cannot be reached.
std::optional<qint64> FolderTime(const QString& path);

// The names in folder, without "." and "..".
int List(const QString& folder, QStringList& names);

int Remove(const QString& path);
int Rename(const QString& from, const QString& to);
// Gives the file at from the second name to, failing with EEXIST where that name is taken.
int Link(const QString& from, const QString& to);

// Random hex digits for a name of this process's own.
QString RandomDigits();

} // namespace ShareFile
