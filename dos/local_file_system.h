// Which file systems this machine's kernel alone changes: every change passes through it, it
// reports each one (inotify), and one sync of the file system makes everything on it durable.
#pragma once

namespace dos {

// True for the local file systems by their statfs type (ext2/3/4, XFS, Btrfs, tmpfs, F2FS); false
// for network and other file systems, which get the slow and sure path.
inline bool IsLocalFileSystem(long type) {
  switch (type) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // XFS
    case 0x9123683E:  // Btrfs
    case 0x01021994:  // tmpfs
    case 0xF2F52010:  // F2FS
      return true;
    default:
      return false;
  }
}

}  // namespace dos
