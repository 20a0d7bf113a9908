#include "dos/find.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "dos/ascii_case.h"
#include "dos/errors.h"
#include "dos/os_calls.h"
#include "dos/packed_time.h"
#include "dos/path.h"

namespace dos {

namespace {

// One part of a name against one part of a mask: "*" takes any run of characters, "?" any one
// character or, at the end of the name, none (DOS pads names with blanks that "?" matches).
bool MatchPart(const char* name, const char* mask) {
  for (; *mask != '\0'; ++mask) {
    if (*mask == '*') {
      for (const char* rest = name;; ++rest) {
        if (MatchPart(rest, mask + 1)) return true;
        if (*rest == '\0') return false;
      }
    }
    if (*name == '\0') {
      if (*mask != '?') return false;
    } else if (*mask == '?' || UpperAscii(*mask) == UpperAscii(*name)) {
      ++name;
    } else {
      return false;
    }
  }
  return *name == '\0';
}

// The name and extension of a text: the parts before and after its last ".".
void SplitExtension(const std::string& text, std::string& base, std::string& extension) {
  size_t dot = text.rfind('.');
  base = text.substr(0, dot);
  extension = dot == std::string::npos ? "" : text.substr(dot + 1);
}

bool IsOwnerReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

}  // namespace

bool MatchMask(const std::string& name, const std::string& mask) {
  // A mask without a "." is matched against the whole name, so "*" also takes every name.
  if (mask.find('.') == std::string::npos) return MatchPart(name.c_str(), mask.c_str());
  std::string nameBase, nameExtension, maskBase, maskExtension;
  SplitExtension(name, nameBase, nameExtension);
  SplitExtension(mask, maskBase, maskExtension);
  return MatchPart(nameBase.c_str(), maskBase.c_str()) &&
         MatchPart(nameExtension.c_str(), maskExtension.c_str());
}

namespace {

int Search(const std::string& pathMask, uint8_t attributes, std::vector<FindEntry>& entries) {
  entries.clear();
  std::string directory = DirectoryPart(pathMask);
  std::string mask = NamePart(pathMask);
  if (mask.empty()) mask = "*.*";
  std::string host = ".";
  if (!directory.empty()) {
    if (int code = HostPath(directory, host).Code()) return code;
  }
  DIR* dir = Os().opendir(host.c_str());
  if (dir == nullptr) {
    return errno == ENOENT || errno == ENOTDIR ? kPathNotFound : ErrnoToDos(errno);
  }
  int dirFd = dirfd(dir);
  while (dirent* item = Os().readdir(dir)) {
    std::string name = item->d_name;
    if (name == "." || name == ".." || !MatchMask(name, mask)) continue;
    bool hidden = name[0] == '.';
    if (hidden && (attributes & kAttrHidden) == 0) continue;
    struct stat st;
    if (Os().fstatat(dirFd, name.c_str(), &st, 0) != 0) continue;  // gone, or a dangling link
    FindEntry entry;
    if (S_ISDIR(st.st_mode)) {
      if ((attributes & kAttrDirectory) == 0) continue;
      entry.attributes = kAttrDirectory;
    } else if (S_ISREG(st.st_mode)) {
      entry.attributes = kAttrArchive;
    } else {
      continue;  // devices, sockets and pipes are nothing DOS could list
    }
    if (hidden) entry.attributes |= kAttrHidden;
    if (IsOwnerReadOnly(st)) entry.attributes |= kAttrReadOnly;
    entry.name = std::move(name);
    entry.size = S_ISREG(st.st_mode) ? st.st_size : 0;
    entry.packedTime = PackTime(st.st_mtime);
    entries.push_back(std::move(entry));
  }
  Os().closedir(dir);
  std::vector<std::pair<std::string, size_t>> order;
  order.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) order.emplace_back(UpperCased(entries[i].name), i);
  // Names equal but for case (possible here, not on DOS) fall back to their bytes.
  std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return entries[a.second].name < entries[b.second].name;
  });
  std::vector<FindEntry> sorted;
  sorted.reserve(entries.size());
  for (const auto& [key, index] : order) sorted.push_back(std::move(entries[index]));
  entries = std::move(sorted);
  return entries.empty() ? kFileNotFound : kOk;
}

}  // namespace

Status FindFiles(const std::string& pathMask, uint8_t attributes, std::vector<FindEntry>& entries) {
  return StatusOf(Search(pathMask, attributes, entries), "search", pathMask);
}

}  // namespace dos
