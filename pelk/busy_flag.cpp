#include "pelk/busy_flag.h"

#include <thread>

#include "config/run_lock.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "dos/temporary_files.h"

namespace pelk {
namespace {

constexpr std::chrono::milliseconds kPoll(100);
constexpr size_t kMostRead = 32;  // a process id and a line end, with room to spare

// The process id a flag starts with (after blanks), or 0 when it holds none.
long FlagProcessId(const std::string& text) {
  size_t i = text.find_first_not_of(" \t");
  long pid = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) pid = pid * 10 + (text[i] - '0');
  return pid;
}

}  // namespace

std::chrono::milliseconds BusyFlagWait() {
  return config::WaitFromEnvironment(kBusyWaitVariable, kDefaultBusyWaitSeconds);
}

BusyFlag::~BusyFlag() { (void)Release(); }

dos::Status BusyFlag::Take(const std::string& path, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const dos::Status created = Create(path);
    if (created.Code() != dos::kFileExists) return created;
    if (RemovedWhenStale(path)) continue;
    if (std::chrono::steady_clock::now() >= deadline) return dos::Status();
    std::this_thread::sleep_for(kPoll);
  }
}

dos::Status BusyFlag::Release() {
  if (!Held()) return dos::Status();
  const dos::Status removed = dos::Delete(path_);
  path_.clear();
  return removed;
}

dos::Status BusyFlag::Create(const std::string& path) {
  // Written whole under a temporary name, then renamed into place (never over a flag): a flag of
  // ours always holds our id, even when the run stops as it makes it. What such a stop leaves
  // is a temporary, which the next run removes.
  dos::File flag;
  std::string temporary;
  dos::Status status = flag.CreateUnique(dos::DirectoryPart(path), temporary);
  if (!status.Ok()) return status;
  const std::string text = std::to_string(dos::CurrentProcessId()) + "\n";
  status = flag.Write(text.data(), text.size());
  const dos::Status closed = flag.Close();
  if (status.Ok()) status = closed;
  if (status.Ok()) status = dos::Rename(temporary, path);
  if (status.Ok()) {
    path_ = path;
    return status;
  }
  (void)dos::Delete(temporary);
  // A rename onto a name that exists is refused as on DOS.
  if (status.Code() == dos::kAccessDenied && dos::Exists(path)) {
    return dos::Status(dos::kFileExists, "create", path);
  }
  return status;
}

bool BusyFlag::RemovedWhenStale(const std::string& path) {
  dos::File flag;
  if (!flag.Open(path, dos::Access::kRead).Ok()) return false;
  std::string text(kMostRead, '\0');
  size_t got = 0;
  if (!flag.Read(text.data(), text.size(), got).Ok()) return false;
  (void)flag.Close();
  text.resize(got);
  // A flag without an id may be one just made and not yet written: it counts as held. Two
  // programs that find one stale flag at once could each remove it and one the other's new
  // flag; pelk runs one at a time (the run lock), and the mailer removes only its own.
  const long pid = FlagProcessId(text);
  if (pid <= 0 || pid == dos::CurrentProcessId() || dos::ProcessRuns(pid)) return false;
  const dos::Status removed = dos::Delete(path);
  return removed.Ok() || removed.Code() == dos::kFileNotFound;
}

}  // namespace pelk
