/*
 * Tracks files changed since their last sync, so that DropUnsynced can put them back as if the
 * unsynced changes had been lost. Hooks around opens, writes, links, renames and unlinks keep
 * entries_, keyed by device and inode so that a file is recognised under a new name or another
 * descriptor. A sync removes entries or marks part of them durable, and clock_ tells which changes
 * came before it.
 */
#include "dos/unsynced_files.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

namespace dos {

// False for anything but a regular file or a folder, so pipes and devices are never tracked.
bool UnsyncedFiles::KeyOf(int fd, Key& key, bool& directory) const {
  struct stat st;
  if (calls_.fstat(fd, &st) != 0) return false;
  key = {st.st_dev, st.st_ino};
  directory = S_ISDIR(st.st_mode);
  return S_ISREG(st.st_mode) || directory;
}

std::string UnsyncedFiles::PathOf(int fd) const {
  char buffer[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
  // readlink adds no terminating NUL, so the length has to come from its result.
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

std::string UnsyncedFiles::AbsolutePath(const char* path) const {
  char buffer[PATH_MAX];
  return realpath(path, buffer) != nullptr ? buffer : path;
}

// Appends to content. After a read error the answer is false, though content may already hold part
// of the file.
bool UnsyncedFiles::ReadWhole(const std::string& path, std::string& content) const {
  const int fd = calls_.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  char block[64 * 1024];
  ssize_t got;
  while ((got = calls_.read(fd, block, sizeof block)) > 0) {
    content.append(block, static_cast<size_t>(got));
  }
  calls_.close(fd);
  return got == 0;
}

// Has to run before the open, since O_TRUNC destroys the bytes to be saved. A file already in
// entries_ is not read again: its entry holds the older, synced bytes.
UnsyncedFiles::Opening UnsyncedFiles::BeforeOpen(const char* path, int flags) {
  Opening opening;
  struct stat st;
  opening.existed = calls_.stat(path, &st) == 0;
  if (opening.existed && S_ISREG(st.st_mode) && (flags & O_TRUNC) != 0 &&
      entries_.count({st.st_dev, st.st_ino}) == 0) {
    opening.snapshot = ReadWhole(path, opening.content);
  }
  return opening;
}

// True means the file has no entry yet and the caller should make one. A known file only gets a
// new time and loses bytesCommitted; its committed bytes stay as they were.
bool UnsyncedFiles::IsFirstChange(int fd, Key& key) {
  bool directory = false;
  if (!KeyOf(fd, key, directory) || directory) return false;
  ++clock_;
  auto known = entries_.find(key);
  if (known == entries_.end()) return true;
  known->second.lastChange = clock_;
  known->second.bytesCommitted = false;
  return false;
}

void UnsyncedFiles::AfterOpen(const Opening& opening, int fd) {
  Key key;
  if (!IsFirstChange(fd, key)) return;
  // An existing file opened without truncation gets its entry from BeforeWrite, at its first
  // write.
  if (opening.existed && !opening.snapshot) return;  // opened, not changed yet
  Entry entry;
  entry.path = PathOf(fd);
  entry.created = !opening.existed;
  entry.committed = opening.content;
  entry.lastChange = clock_;
  struct stat folder;
  // Keeps the slash, so "/a/b.txt" gives "/a/" and a file in the root gives "/". The folder's key
  // is what a later sync of that folder is matched against.
  const std::string folderPath = entry.path.substr(0, entry.path.rfind('/') + 1);
  if (calls_.stat(folderPath.c_str(), &folder) == 0) entry.folder = {folder.st_dev, folder.st_ino};
  if (!entry.path.empty()) entries_[key] = std::move(entry);
}

void UnsyncedFiles::AfterOpenUnnamed(int fd, const char* directory) {
  Key key;
  bool isDirectory = false;
  struct stat folder;
  if (!KeyOf(fd, key, isDirectory) || calls_.stat(directory, &folder) != 0) return;
  // The path stays empty, so DropUnsynced finds no file for this entry and passes over it.
  Entry entry;
  entry.created = true;
  entry.unnamed = true;
  entry.folder = {folder.st_dev, folder.st_ino};
  entry.lastChange = ++clock_;
  entries_[key] = std::move(entry);
}

void UnsyncedFiles::AfterLinkUnnamed(int fd, const char* to) {
  Key key;
  bool isDirectory = false;
  if (!KeyOf(fd, key, isDirectory)) return;
  Entry& entry = entries_[key];
  const bool bytesDurable = !entry.unnamed || entry.bytesCommitted;  // a new entry: synced whole
  entry.path = AbsolutePath(to);
  entry.created = true;
  entry.unnamed = false;
  entry.committed.clear();
  // Bytes not yet synced are left out, so if only the folder is synced afterwards, the file comes
  // back empty.
  if (bytesDurable) ReadWhole(entry.path, entry.committed);
  struct stat folder;
  const std::string folderPath = entry.path.substr(0, entry.path.rfind('/') + 1);
  if (calls_.stat(folderPath.c_str(), &folder) == 0) entry.folder = {folder.st_dev, folder.st_ino};
  entry.lastChange = ++clock_;
}

// Must run before the write, while the file still holds its old bytes.
void UnsyncedFiles::BeforeWrite(int fd) {
  Key key;
  if (!IsFirstChange(fd, key)) return;
  Entry entry;
  entry.path = PathOf(fd);
  entry.lastChange = clock_;
  if (!entry.path.empty() && ReadWhole(entry.path, entry.committed)) {
    entries_[key] = std::move(entry);
  }
}

// Syncing a file settles it completely, unless it has no name yet. Syncing a folder settles only
// the names of files created in it: one created, written and followed by a folder sync alone
// survives DropUnsynced, but with its committed bytes, which are empty for a new file.
void UnsyncedFiles::AfterCommit(int fd) {
  Key key;
  bool directory = false;
  if (!KeyOf(fd, key, directory)) return;
  if (!directory) {
    auto known = entries_.find(key);
    if (known != entries_.end() && known->second.unnamed) {
      known->second.bytesCommitted = true;  // its name, when it gets one, is not durable yet
    } else if (known != entries_.end()) {
      entries_.erase(known);
    }
    return;
  }
  for (auto& [file, entry] : entries_) {
    if (entry.created && entry.folder == key) entry.created = false;  // named, still empty
  }
}

void UnsyncedFiles::AfterSyncAll(uint64_t started) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // A change stamped later than started may have missed the sync, so its entry stays. With
    // started at 5, a change at 5 is settled and one at 6 is not.
    if (it->second.lastChange > started) {
      ++it;
    } else if (it->second.unnamed) {
      (it++)->second.bytesCommitted = true;
    } else {
      it = entries_.erase(it);
    }
  }
}

void UnsyncedFiles::AfterRename(const char* to) {
  struct stat st;
  if (calls_.lstat(to, &st) != 0) return;
  const Key key{st.st_dev, st.st_ino};
  const std::string path = AbsolutePath(to);
  for (auto it = entries_.begin(); it != entries_.end();) {
    // A noted file the rename replaced is gone, as the rename is kept.
    it = it->second.path == path && it->first != key ? entries_.erase(it) : std::next(it);
  }
  auto known = entries_.find(key);
  // The inode is unchanged by a rename, so the entry keeps its committed bytes and only its path
  // moves.
  if (known != entries_.end()) known->second.path = path;
}

void UnsyncedFiles::AfterUnlink(const std::string& absolutePath) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    it = it->second.path == absolutePath ? entries_.erase(it) : std::next(it);
  }
}

void UnsyncedFiles::DropUnsynced() {
  mutex_.lock();
  for (const auto& [key, entry] : entries_) {
    struct stat st;
    // The path may by now be gone or belong to another file, which must not be touched.
    if (calls_.lstat(entry.path.c_str(), &st) != 0 || Key{st.st_dev, st.st_ino} != key) continue;
    // The name itself was never synced, so the whole file goes.
    if (entry.created) {
      calls_.unlink(entry.path.c_str());
      continue;
    }
    const int fd = calls_.open(entry.path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC, 0);
    if (fd < 0) continue;
    for (size_t done = 0; done < entry.committed.size();) {
      const ssize_t n =
          calls_.write(fd, entry.committed.data() + done, entry.committed.size() - done);
      if (n <= 0) break;
      // A write may take only part of the bytes, so the loop goes on from where it stopped.
      done += static_cast<size_t>(n);
    }
    calls_.close(fd);
  }
}

}  // namespace dos
