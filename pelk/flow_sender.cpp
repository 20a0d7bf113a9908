/*
 * Collects flow lines per link in waiting_ and writes them to the links' flow files later, under
 * each link's busy flag. Send only queues; Record adds the new lines to the pending list on disk,
 * and Deliver writes what it can and stores the list again if its contents changed. The
 * constructor reads that list back, so lines for a link that stayed busy are tried again by the
 * next run.
 */
#include "pelk/flow_sender.h"

#include "dos/errors.h"
#include "dos/path.h"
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
      busyWait_(busyWait) {
  // Other zones' folders are named after the root as the host spells it, as the mailer names
  // them.
  dos::ThrowIfError(dos::HostPath(main.bsoRoot, root_));
  for (const PendingFlowLine& pending : LoadPendingFlowLines(pendingPath_)) {
    Add(pending.link, pending.line);
  }
  // These lines came from the list, so Record must not append them a second time.
  for (auto& [key, waiting] : waiting_) waiting.recorded = waiting.lines.size();
}

void FlowSender::Send(const config::LinkEntry& link, const std::string& path,
                      dos::CommitBatch&) {
  Add(link.address, FlowLine(path));
}

void FlowSender::Add(const fido::FidoAddress& link, const std::string& line) {
  Waiting& waiting = waiting_[fido::AddrToText4D(link)];
  waiting.link = link;
  // The set drops repeats, also of lines loaded from an earlier run, while the vector keeps the
  // order of asking.
  if (waiting.known.insert(line).second) waiting.lines.push_back(line);
}

void FlowSender::Record(dos::CommitBatch& commits) {
  AppendPendingFlowLines(pendingPath_, Lines(true), commits);
  for (auto& [key, waiting] : waiting_) waiting.recorded = waiting.lines.size();
}

void FlowSender::Deliver(dos::CommitBatch& commits) {
  // The list is to hold exactly the lines left waiting.
  bool listChanges = false;
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    Waiting& waiting = it->second;
    if (Write(waiting, commits)) {
      // A link whose lines were never recorded leaves no trace in the list, so writing them
      // changes nothing there. A busy link with 2 of 3 lines recorded does change it: the third
      // has to be added.
      listChanges = listChanges || waiting.recorded != 0;
      it = waiting_.erase(it);
    } else {
      listChanges = listChanges || waiting.recorded != waiting.lines.size();
      ++it;
    }
  }
  if (!listChanges) return;
  StorePendingFlowLines(pendingPath_, Lines(false), commits);
  for (auto& [key, waiting] : waiting_) waiting.recorded = waiting.lines.size();
}

void FlowSender::WhileLinkIdle(const config::LinkEntry& link,
                               const std::function<void()>& work) {
  BusyFlag flag;
  TakeBusyFlag(flag, link.address, "its tickets wait in " + config::OutboundFolder(link));
  if (!flag.Held()) return;
  // Lets a Write for this link, called from within the work, go ahead under the flag held here. It
  // is cleared on both ways out, or later writes would skip taking the flag.
  heldLink_ = fido::AddrToText4D(link.address);
  try {
    work();
  } catch (...) {
    heldLink_.clear();
    throw;
  }
  heldLink_.clear();
  dos::ThrowIfError(flag.Release());
}

bool FlowSender::Write(const Waiting& waiting, dos::CommitBatch& commits) {
  const FlowFileNames names = FlowFileNamesOf(root_, ownZone_, waiting.link, flavour_);
  BusyFlag flag;
  if (heldLink_ != fido::AddrToText4D(waiting.link)) {
    TakeBusyFlag(flag, waiting.link, "its flow lines wait in " + pendingPath_);
    if (!flag.Held()) return false;
  }
  AppendFlowLines(names.flowFile, waiting.lines, commits);
  dos::ThrowIfError(flag.Release());
  return true;
}

void FlowSender::TakeBusyFlag(BusyFlag& flag, const fido::FidoAddress& link,
                              const std::string& waits) {
  const std::string key = fido::AddrToText4D(link);
  const FlowFileNames names = FlowFileNamesOf(root_, ownZone_, link, flavour_);
  // AppendFlowLines creates the flow file but no folder, so it depends on this call having come
  // first.
  MakeFlowFolder(names.folder);
  // The full wait is spent once per link; after a link was found busy, later attempts try without
  // waiting.
  const bool waitedBefore = foundBusy_.count(key) != 0;
  dos::ThrowIfError(
      flag.Take(names.busyFlag, waitedBefore ? std::chrono::milliseconds(0) : busyWait_));
  if (flag.Held()) return;
  foundBusy_.insert(key);
  const std::string note = fido::AddrToText(link) + " is busy (" + names.busyFlag + "): " + waits +
                           " for the next run";
  // Keyed by the whole text: one link can be noted once for its tickets and once for its flow
  // lines.
  if (noted_.insert(note).second) note_(note);
}

std::vector<PendingFlowLine> FlowSender::Lines(bool onlyUnrecorded) const {
  std::vector<PendingFlowLine> lines;
  for (const auto& [key, waiting] : waiting_) {
    // The recorded lines are a prefix of the vector, since new ones go at its end; with 2 recorded
    // of 5, indexes 2 to 4 are new.
    for (size_t i = onlyUnrecorded ? waiting.recorded : 0; i < waiting.lines.size(); ++i) {
      lines.push_back({waiting.link, waiting.lines[i]});
    }
  }
  return lines;
}

}  // namespace pelk
