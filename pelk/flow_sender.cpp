#include "pelk/flow_sender.h"

#include "dos/errors.h"
#include "dos/path.h"
#include "fidoutil/number_text.h"
#include "pelk/bso_layout.h"
#include "pelk/busy_flag.h"
#include "pelk/flow_file.h"

namespace pelk {

FlowSender::FlowSender(const config::MainConfig& main, std::string pendingPath, SenderNote note,
                       std::chrono::milliseconds busyWait)
    : ownZone_(main.mainAddress.zone),
      flavour_(main.bsoFlavour),
      pendingPath_(std::move(pendingPath)),
      note_(std::move(note)),
      busyWait_(busyWait),
      stored_(LoadPendingFlowLines(pendingPath_)) {
  // Other zones' folders are named after the root as the host spells it, as the mailer names
  // them.
  dos::ThrowIfError(dos::HostPath(main.bsoRoot, root_));
  for (const PendingFlowLine& pending : stored_) Add(pending.link, pending.line);
}

void FlowSender::Send(const config::LinkEntry& link, const std::string& path,
                      dos::CommitBatch&) {
  Add(link.address, FlowLine(path));
}

void FlowSender::Add(const fido::FidoAddress& link, const std::string& line) {
  Waiting& waiting = waiting_[fido::AddrToText4D(link)];
  waiting.link = link;
  if (waiting.known.insert(line).second) waiting.lines.push_back(line);
}

void FlowSender::Deliver(dos::CommitBatch& commits) {
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (Write(it->second, commits)) {
      it = waiting_.erase(it);
    } else {
      ++it;
    }
  }
  std::vector<PendingFlowLine> pending = Pending();
  if (pending == stored_) return;
  StorePendingFlowLines(pendingPath_, pending, commits);
  stored_ = std::move(pending);
}

bool FlowSender::Write(const Waiting& waiting, dos::CommitBatch& commits) {
  const std::string key = fido::AddrToText4D(waiting.link);
  const FlowFileNames names = FlowFileNamesOf(root_, ownZone_, waiting.link, flavour_);
  MakeFlowFolder(names.folder);
  BusyFlag flag;
  const bool waitedBefore = foundBusy_.count(key) != 0;
  dos::ThrowIfError(
      flag.Take(names.busyFlag, waitedBefore ? std::chrono::milliseconds(0) : busyWait_));
  if (!flag.Held()) {
    if (!waitedBefore) {
      note_(fido::AddrToText(waiting.link) + " is busy (" + names.busyFlag +
            "): its " + fido::NumberText(static_cast<int64_t>(waiting.lines.size())) +
            " files wait in " + pendingPath_ + " for the next run");
      foundBusy_.insert(key);
    }
    return false;
  }
  AppendFlowLines(names.flowFile, waiting.lines, commits);
  dos::ThrowIfError(flag.Release());
  return true;
}

std::vector<PendingFlowLine> FlowSender::Pending() const {
  std::vector<PendingFlowLine> pending;
  for (const auto& [key, waiting] : waiting_) {
    for (const std::string& line : waiting.lines) pending.push_back({waiting.link, line});
  }
  return pending;
}

}  // namespace pelk
