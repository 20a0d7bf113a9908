/*
 * Times a bare sequence of system calls that reads each ticket and its file, copies the file to
 * every outbound and the area folder, and writes tickets, attaches and database records of fixed
 * sizes. Output does the writing on the calling thread, while one helper thread at a time flushes
 * a finished group and then deletes its inputs. The contents are filler; only sizes and the number
 * of operations count.
 */
#include "bench/least_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/timing.h"

namespace bench {

namespace {

// As pelk does: one flush to disk per group of tickets.
constexpr size_t kTicketsPerFlush = 128;
// About the sizes of what pelk writes for a ticket.
constexpr size_t kLinkTicketSize = 224;
constexpr size_t kAttachSize = 214;
// One size for each descriptor in database_, matched by index.
constexpr size_t kDatabaseRecordSizes[] = {41, 194, 40};

// Must follow the failed call directly, since perror reports errno. std::exit does not unwind the
// stack, so a living Output is not destroyed.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  std::perror((what + " " + path).c_str());
  std::exit(1);
}

std::string ReadAll(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("open", path);
  std::string bytes;
  char block[1 << 16];
  ssize_t got;
  while ((got = read(fd, block, sizeof block)) > 0) bytes.append(block, static_cast<size_t>(got));
  close(fd);
  return bytes;
}

void WriteNew(const std::string& path, const std::string& bytes) {
  // O_EXCL makes an existing name an error, so the target folders must not hold these files
  // beforehand.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) Fail("create", path);
  if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    Fail("write", path);
  }
  close(fd);
}

// Written under a name of its own, then renamed, as a mailer must never see a partial file.
void WriteThenRename(const std::string& folder, const std::string& name, const std::string& bytes) {
  // In the same folder as the target, so the rename stays within one file system. The rename also
  // frees the name for the next call.
  const std::string temporary = folder + "WRITING.TMP";
  WriteNew(temporary, bytes);
  if (rename(temporary.c_str(), (folder + name).c_str()) != 0) Fail("rename", folder + name);
}

class Output {
 public:
  explicit Output(const OutputPlace& place) : place_(place) {
    for (size_t i = 0; i < 3; ++i) {
      const std::string path = place.fileBaseFolder + "LEAST" + std::to_string(i) + ".DAT";
      database_[i] = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
      if (database_[i] < 0) Fail("create", path);
    }
    // syncfs flushes the whole file system its descriptor lies on, here that of the netmail
    // folder.
    syncFolder_ = open(place.netmailFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  ~Output() {
    for (int fd : database_) close(fd);
    close(syncFolder_);
  }

  void Run() {
    const std::string linkTicket(kLinkTicketSize, 'T');
    const std::string attach(kAttachSize, 'M');
    // The first ticket not yet handed to a flush.
    size_t next = 0;
    for (size_t i = 0; i < place_.tickets.size(); ++i) {
      const ReceivedTicket& t = place_.tickets[i];
      // Read for its cost alone; the contents are dropped.
      ReadAll(t.ticket);
      const std::string bytes = ReadAll(t.file);
      // Without a slash, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole string.
      const std::string name = t.file.substr(t.file.rfind('/') + 1);
      for (const std::string& outbound : place_.outbounds) {
        WriteNew(outbound + name, bytes);
        WriteThenRename(outbound, "PE" + std::to_string(100000 + i) + ".TIC", linkTicket);
        WriteThenRename(place_.netmailFolder, std::to_string(++attaches_) + ".msg", attach);
      }
      WriteNew(t.areaFolder + name, bytes);
      for (size_t d = 0; d < 3; ++d) {
        const std::string record(kDatabaseRecordSizes[d], 'R');
        if (write(database_[d], record.data(), record.size()) < 0) Fail("write", "database");
      }
      // With 300 tickets this holds at i = 127, 255 and 299, giving groups of 128, 128 and 44.
      if (i + 1 - next == kTicketsPerFlush || i + 1 == place_.tickets.size()) {
        FlushAndDeleteBehind(next, i + 1);
        next = i + 1;
      }
    }
    // The last group must be finished before the clock stops, and destroying a joinable
    // std::thread would end the program.
    if (deleter_.joinable()) deleter_.join();
    // The tickets waiting in the outbounds are sent one file attach each.
    for (size_t n = 0; n < place_.tickets.size() * place_.outbounds.size(); ++n) {
      WriteThenRename(place_.netmailFolder, std::to_string(++attaches_) + ".msg", attach);
    }
    syncfs(syncFolder_);
  }

 private:
  // The flush and then the deletions run beside the next tickets, as pelk runs them.
  void FlushAndDeleteBehind(size_t from, size_t to) {
    // Waits for the previous group, so at most one flush is pending and a slow disk holds up the
    // writer.
    if (deleter_.joinable()) deleter_.join();
    // The bounds are captured by value because this call returns while the thread still runs.
    deleter_ = std::thread([this, from, to] {
      // Must come before the deletions, so that the inputs go only after their copies were
      // flushed.
      syncfs(syncFolder_);
      for (size_t i = from; i < to; ++i) {
        unlink(place_.tickets[i].file.c_str());
        unlink(place_.tickets[i].ticket.c_str());
      }
    });
  }

  // Not a copy: the caller's place must outlive this object and its thread.
  const OutputPlace& place_;
  int database_[3];
  int syncFolder_;
  size_t attaches_ = 0;
  std::thread deleter_;
};

}  // namespace

double LeastOutputSeconds(const OutputPlace& place) {
  const auto start = std::chrono::steady_clock::now();
  // The temporary is destroyed at the end of this statement, so opening and closing the
  // descriptors is timed too.
  Output(place).Run();
  return SecondsSince(start);
}

}  // namespace bench
