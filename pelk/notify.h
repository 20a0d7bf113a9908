// File-attach netmail: tells the mailer to send a file to a link.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "dos/commit_batch.h"
#include "fidoutil/address.h"

namespace msgbase {
class MsgBase;
}

namespace pelk {

// The sender name of every file attach.
inline constexpr const char* kFileAttachFrom = "Pelk 2.0";

// The netmail folder that file attaches go into, read once for all the attaches of a pass: the
// folder holds every attach of the run, and reading it again for each would make a run of n
// files cost n² names.
class FileAttachWriter {
 public:
  // `zone` is the system's own (its main address's): netmail in the folder without an INTL line
  // is intra-zone.
  FileAttachWriter(const std::string& netmailDir, uint16_t zone);
  ~FileAttachWriter();
  FileAttachWriter(const FileAttachWriter&) = delete;
  FileAttachWriter& operator=(const FileAttachWriter&) = delete;

  // Writes one file-attach message: from the origin to the destination, addressed to the name,
  // with the full path of the file to send as its subject; private, kill after sending, file
  // attached, local and hold for pickup, with no text. A message that cannot be stored (a
  // missing folder, a full disk) throws dos::IoError: without its attach a file waiting in an
  // outbound is never sent, so the run stops and the ticket is processed again; a folder that
  // holds the last message number stops it with error 18 and says what to do. Given a batch,
  // the message's file and folder are added to it (durable once it is flushed) instead of
  // committed one by one.
  void Send(const std::string& toName, const std::string& subject,
            const fido::FidoAddress& origin, const fido::FidoAddress& destination,
            dos::CommitBatch* commits = nullptr);

  // Whether a file attach of this subject waits in the folder unsent, written by this pass or an
  // earlier run (the case of the path does not count). The folder is read by the first call.
  bool IsWaiting(const std::string& subject);

 private:
  msgbase::MsgBase& Netmail();

  std::string netmailDir_;
  uint16_t zone_;
  std::unique_ptr<msgbase::MsgBase> netmail_;  // a *.MSG folder, opened by the first use
  bool scanned_ = false;
  std::set<std::string> waiting_;  // the subjects of unsent attaches, as stored and upper-cased
};

}  // namespace pelk
