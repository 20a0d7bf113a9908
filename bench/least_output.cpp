/*
 * Replays the output of a finished run with plain system calls and times it. Two listings of the
 * tree, before and after, are first turned into a plan, outside the timing: which new files are
 * copies of received ones, which are published whole and which files grow. The tickets are then
 * worked through in order, each doing its copies and its share of the rest, while a background
 * thread flushes and deletes for the groups already written. Apart from the copies, the bytes are
 * filler.
 */
#include "bench/least_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "bench/timing.h"

namespace bench {

namespace {

// As pelk does: one flush to disk per group of tickets.
constexpr size_t kTicketsPerFlush = 128;

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  std::perror(("least_output: " + what + " " + path).c_str());
  std::exit(1);
}

// Both cut after the last slash; without one, `npos + 1` wraps to 0, giving an empty folder and
// the whole path as name.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

void WriteFully(int fd, const char* bytes, size_t size, const std::string& path) {
  while (size > 0) {
    const ssize_t done = write(fd, bytes, size);
    if (done <= 0) Fail("write", path);
    bytes += done;
    size -= static_cast<size_t>(done);
  }
}

void ReadToEnd(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("open", path);
  char block[1 << 14];
  while (read(fd, block, sizeof block) > 0) {
  }
  close(fd);
}

void CopyFrom(int source, size_t size, const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) Fail("create", path);
  // copy_file_range advances this offset and leaves the descriptor's own position alone, so one
  // open source serves several destinations from byte 0.
  loff_t offset = 0;
  while (static_cast<size_t>(offset) < size) {
    if (copy_file_range(source, &offset, fd, nullptr, size - static_cast<size_t>(offset), 0) <= 0) {
      Fail("copy_file_range", path);
    }
  }
  close(fd);
}

// A mailer must never see a part of it: written unnamed in its folder, then linked under its
// name; a temporary name and a rename where the file system cannot.
void Publish(const std::string& path, const char* bytes, size_t size) {
  const std::string folder = FolderOf(path);
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd >= 0) {
    WriteFully(fd, bytes, size, path);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // Following the /proc link gives the unnamed file its name; unlike the rename below, this
    // fails if the path already exists.
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      Fail("link", path);
    }
    close(fd);
    return;
  }
  const std::string temporary = folder + "WRITING.TMP";
  const int tfd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (tfd < 0) Fail("create", temporary);
  WriteFully(tfd, bytes, size, temporary);
  close(tfd);
  if (rename(temporary.c_str(), path.c_str()) != 0) Fail("rename", path);
}

// Which file of the pelk run's tree is made how, and by which ticket.
struct Plan {
  std::vector<std::vector<std::string>> copiesOf;         // by ticket: destinations
  std::vector<std::pair<std::string, size_t>> whole;      // published, spread over the tickets
  std::vector<std::pair<std::string, size_t>> appended;   // bytes added, spread likewise
  std::vector<bool> removed;                              // by ticket: file and ticket deleted
  std::vector<std::string> otherRemoved;
  std::set<std::string> newFolders;
  size_t largestPiece = 0;
};

// Sorts the paths of `after` by comparing them with `before`: a file grown from 100 to 160 bytes
// becomes an append of 60, an unchanged size is skipped, and a new file is tested as a copy, then
// as a whole file, and is otherwise an append of its full size. The root and the whole folders
// must end in a slash, because paths are joined and compared as plain strings.
Plan PlanOf(const OutputPlace& place, const FileTree& before, const FileTree& after) {
  Plan plan;
  const size_t tickets = place.tickets.size();
  plan.copiesOf.resize(tickets);
  std::map<std::string, size_t> ticketOfName;
  std::set<std::string> receivedPaths;
  for (size_t i = 0; i < tickets; ++i) {
    ticketOfName[NameOf(place.tickets[i].file)] = i;
    receivedPaths.insert(place.tickets[i].file);
    receivedPaths.insert(place.tickets[i].ticket);
  }
  const std::set<std::string> wholeFolders(place.wholeFolders.begin(), place.wholeFolders.end());
  for (const auto& [relative, size] : after) {
    const std::string path = place.root + relative;
    const auto old = before.find(relative);
    if (old != before.end()) {
      if (size < old->second) Fail("a file that shrank is not written by this program:", path);
      if (size > old->second) plan.appended.emplace_back(path, size - old->second);
      continue;
    }
    // The listings hold no folders, so the disk is asked: a folder the run made counts as new only
    // if it is gone again by now.
    if (!std::filesystem::exists(FolderOf(path))) plan.newFolders.insert(FolderOf(path));
    const auto copied = ticketOfName.find(NameOf(path));
    if (copied != ticketOfName.end() && path != place.tickets[copied->second].file) {
      plan.copiesOf[copied->second].push_back(path);
    } else if (wholeFolders.count(FolderOf(path)) != 0) {
      plan.whole.emplace_back(path, size);
      plan.largestPiece = std::max(plan.largestPiece, size);
    } else {
      plan.appended.emplace_back(path, size);
    }
  }
  for (const auto& [path, size] : plan.appended) {
    // Shares are rounded, so one can exceed the plain quotient by a byte: 10 bytes over 4 tickets
    // go out as 2, 3, 2, 3, and 10 / 4 + 1 = 3 covers them.
    plan.largestPiece = std::max(plan.largestPiece, size / std::max<size_t>(tickets, 1) + 1);
  }
  plan.removed.resize(tickets);
  for (size_t i = 0; i < tickets; ++i) {
    plan.removed[i] = after.count(place.tickets[i].file.substr(place.root.size())) == 0;
  }
  for (const auto& [relative, size] : before) {
    const std::string path = place.root + relative;
    if (after.count(relative) == 0 && receivedPaths.count(path) == 0) {
      plan.otherRemoved.push_back(path);
    }
  }
  return plan;
}

// Carries out one plan. It keeps references to the place and the plan, so both must outlive it.
// The background thread reads only these and `syncFolder_`, which do not change during the run, so
// it needs no lock.
class Output {
 public:
  Output(const OutputPlace& place, const Plan& plan)
      : place_(place), plan_(plan), bytes_(plan.largestPiece, 'x') {
    syncFolder_ = open(place.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (syncFolder_ < 0) Fail("open", place.root);
  }
  ~Output() { close(syncFolder_); }

  void Run() {
    for (const std::string& folder : plan_.newFolders) std::filesystem::create_directories(folder);
    for (const auto& [path, size] : plan_.appended) {
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
      if (fd < 0) Fail("open", path);
      appendTo_.push_back(fd);
    }
    const size_t tickets = place_.tickets.size();
    size_t next = 0;
    for (size_t i = 0; i < tickets; ++i) {
      WriteTicket(i);
      // 300 tickets are flushed as 0-127, 128-255 and 256-299; the second test catches the short
      // last group.
      if (i + 1 - next == kTicketsPerFlush || i + 1 == tickets) {
        FlushAndDeleteBehind(next, i + 1);
        next = i + 1;
      }
    }
    if (deleter_.joinable()) deleter_.join();
    for (const std::string& path : plan_.otherRemoved) unlink(path.c_str());
    for (int fd : appendTo_) close(fd);
    // Each group's deletions come after its own flush, so the last ones need this call to be
    // written out within the timing.
    syncfs(syncFolder_);
  }

 private:
  void WriteTicket(size_t i) {
    const size_t tickets = place_.tickets.size();
    const ReceivedTicket& t = place_.tickets[i];
    ReadToEnd(t.ticket);
    if (!plan_.copiesOf[i].empty()) {
      const int source = open(t.file.c_str(), O_RDONLY | O_CLOEXEC);
      if (source < 0) Fail("open", t.file);
      const size_t size = static_cast<size_t>(lseek(source, 0, SEEK_END));
      for (const std::string& destination : plan_.copiesOf[i]) CopyFrom(source, size, destination);
      close(source);
    }
    const size_t whole = plan_.whole.size();
    // Each range starts where the previous ticket's ended, so every file is published exactly
    // once: 5 files over 3 tickets go 1, 2, 2.
    for (size_t w = i * whole / tickets; w < (i + 1) * whole / tickets; ++w) {
      Publish(plan_.whole[w].first, bytes_.data(), plan_.whole[w].second);
    }
    for (size_t a = 0; a < appendTo_.size(); ++a) {
      const size_t total = plan_.appended[a].second;
      // A difference of running totals, so the shares add up to `total` exactly despite the
      // rounding.
      const size_t share = (i + 1) * total / tickets - i * total / tickets;
      if (share > 0) WriteFully(appendTo_[a], bytes_.data(), share, plan_.appended[a].first);
    }
  }

  // The flush and then the deletions run beside the next tickets, as pelk runs them.
  void FlushAndDeleteBehind(size_t from, size_t to) {
    // Waits for the group before, so at most one such thread runs; assigning over a thread that is
    // still joinable would end the program.
    if (deleter_.joinable()) deleter_.join();
    deleter_ = std::thread([this, from, to] {
      // Flushing comes first, so that the copies are written out before the received file they
      // came from is deleted.
      syncfs(syncFolder_);
      for (size_t i = from; i < to; ++i) {
        if (!plan_.removed[i]) continue;
        unlink(place_.tickets[i].file.c_str());
        unlink(place_.tickets[i].ticket.c_str());
      }
    });
  }

  const OutputPlace& place_;
  const Plan& plan_;
  const std::string bytes_;
  std::vector<int> appendTo_;
  int syncFolder_;
  std::thread deleter_;
};

}  // namespace

double LeastOutputSeconds(const OutputPlace& place, const FileTree& before, const FileTree& after) {
  const Plan plan = PlanOf(place, before, after);
  const auto start = std::chrono::steady_clock::now();
  Output(place, plan).Run();
  return SecondsSince(start);
}

}  // namespace bench
