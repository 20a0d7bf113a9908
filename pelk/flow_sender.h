// File requests as lines of the links' flow files in a binkley-style outbound (!BSO).
//
// Send only collects the lines; Record appends them to the pending list beside the configuration
// (pending_flow_lines.h), one write for a ticket, before the journal says its ticket is done
// with; Deliver writes each link's lines under its busy flag, one append for the link and the
// group of tickets, then leaves in the list only the lines of the links that stayed busy. Those
// are offered again by each Deliver and by the next run, without waiting again for a link found
// busy once in this pass. A run stopped anywhere leaves every line owed in the list or in its
// flow file, or both: the next run adds none twice.
#pragma once

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pelk/busy_flag.h"
#include "pelk/file_sender.h"
#include "pelk/pending_flow_lines.h"

namespace pelk {

class FlowSender : public FileSender {
 public:
  // Reads the pending list at `pendingPath`: its lines wait with those Send adds.
  FlowSender(const config::MainConfig& main, std::string pendingPath, SenderNote note,
             std::chrono::milliseconds busyWait);

  // The line of the file (resolved to its host path now) waits for Deliver.
  void Send(const config::LinkEntry& link, const std::string& path,
            dos::CommitBatch& commits) override;
  // Holds the link's busy flag while `work` runs; the link's lines written meanwhile need not
  // take it again.
  void WhileLinkIdle(const config::LinkEntry& link, const std::function<void()>& work) override;
  // Appends the lines asked for since the last Record or Deliver to the pending list.
  void Record(dos::CommitBatch& commits) override;
  // Writes the waiting lines of every link whose busy flag it takes; keeps the others in the
  // pending list (one note per link), which joins `commits` when it changed.
  void Deliver(dos::CommitBatch& commits) override;

 private:
  struct Waiting {
    fido::FidoAddress link;
    std::vector<std::string> lines;  // in the order asked for
    std::set<std::string> known;
    size_t recorded = 0;  // the first lines, which the pending list holds
  };

  void Add(const fido::FidoAddress& link, const std::string& line);
  // Writes the link's lines under its busy flag: false when the flag stayed another's.
  bool Write(const Waiting& waiting, dos::CommitBatch& commits);
  // Takes the link's busy flag, waiting for it once a pass; says (once) when another kept it,
  // with what waits for the next run.
  void TakeBusyFlag(BusyFlag& flag, const fido::FidoAddress& link, const std::string& waits);
  // The waiting lines, or only those the pending list does not hold yet.
  std::vector<PendingFlowLine> Lines(bool onlyUnrecorded) const;

  std::string root_;  // host path
  uint16_t ownZone_;
  char flavour_;
  std::string pendingPath_;
  SenderNote note_;
  std::chrono::milliseconds busyWait_;
  std::map<std::string, Waiting> waiting_;  // by the link's 4D address
  std::set<std::string> foundBusy_;         // links not waited for again
  std::set<std::string> noted_;             // each said once
  std::string heldLink_;                    // the link whose flag WhileLinkIdle holds
};

}  // namespace pelk
