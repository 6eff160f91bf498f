#include "FileSystemKind.h"

#include "FileNames.h"

#include <cstdint>
#include <sys/vfs.h>

namespace FileSystemKind {
namespace {

// statfs's f_type of the file systems whose files other machines change.
constexpr std::uint32_t NetworkTypes[] = {
    0x6969,     // NFS
    0x517B,     // SMB
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2
    0x65735546, // FUSE: sshfs, and any FUSE file system (polling a local one does no harm)
    0x5346414F, // AFS
    0x00C36400, // Ceph
    0x01021997, // 9p
    0x73757245, // CODA
};

} // namespace

bool IsNetwork(const QString& folder) {
    struct statfs system {};
    if (folder.isEmpty() || statfs(FileNames::Encode(folder).constData(), &system) != 0)
        return false;
    // f_type is signed and 32 bits wide on some machines: CIFS's value would be negative.
    const auto type = static_cast<std::uint32_t>(system.f_type);
    for (const std::uint32_t network : NetworkTypes) {
        if (type == network)
            return true;
    }
    return false;
}

} // namespace FileSystemKind
