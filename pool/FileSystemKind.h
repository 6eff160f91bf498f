#pragma once

#include <QString>

namespace FileSystemKind {

// Whether the folder lies on a file system that other machines change too (NFS, SMB/CIFS, or a
// FUSE file system such as sshfs; statfs's f_type says which): inotify reports only this
// machine's changes there, so the folder must also be polled. False for a local file system and
// for a folder that cannot be read. Blocks on the file system; any thread.
bool IsNetwork(const QString& folder);

} // namespace FileSystemKind
