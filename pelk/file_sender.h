// How pelk has the mailer send a file it put in a link's outbound folder (a copy, a link ticket,
// an ALLTICS archive): a file-attach netmail in the netmail folder, or with !BSO a line in the
// link's flow file.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "config/configuration.h"
#include "dos/commit_batch.h"

namespace pelk {

struct RunContext;

class FileSender {
 public:
  virtual ~FileSender() = default;

  // Asks for the file (its whole path) to be sent to the link, unless it is asked for already and
  // not yet sent: by this pass or an earlier run. What it writes joins `commits`. A request that
  // cannot be stored throws dos::IoError: without it the file would wait for ever.
  virtual void Send(const config::LinkEntry& link, const std::string& path,
                    dos::CommitBatch& commits) = 0;
  // Runs `work` while the mailer cannot be sending from the link's folder, for work that changes
  // a file the mailer may have been asked for (the day's ALLTICS archive). With flow files that
  // is under the link's busy flag; when another program keeps it, `work` waits for a later run
  // and the sender says so.
  // File attaches give no such hold; `work` runs at once.
  virtual void WhileLinkIdle(const config::LinkEntry& link, const std::function<void()>& work) = 0;
  // Records what Send asked for and has not written for the mailer yet where the next run finds
  // it, into `commits`: before the journal says the tickets they stand for are done with.
  virtual void Record(dos::CommitBatch& commits) = 0;
  // Writes what Send asked for and has not written yet into `commits`; runs before the batch is
  // flushed, and so before any received file that the requests stand for is deleted.
  virtual void Deliver(dos::CommitBatch& commits) = 0;
};

// Where a sender says what it could not do now and leaves for the next run (a busy link).
using SenderNote = std::function<void(const std::string& line)>;

// The sender the configuration asks for.
std::unique_ptr<FileSender> MakeFileSender(const RunContext& ctx, SenderNote note);

}  // namespace pelk
