// PELK.HAT beside PELK.CFG: the last file hatched, from the moment its ticket is staged in the
// inbound. It is what makes a hatch safe to repeat after a crash: while the ticket waits, the
// runs take it as this system's own (it comes from no link); once the journal says the ticket
// is done with, the record says so for good, and the same hatch given again is refused instead
// of sending the file twice. A new hatch replaces it.
//
// Its lines, appended one write each, each made durable before pelk goes on:
//   S identity key ticket   the hatch of that identity is staged as the ticket of that journal
//                           key and name in the inbound
//   D                       that ticket is done with
// A line starts with the CRC-32 of the rest, as the journal's do, so a line a crash cut is
// passed over.
#pragma once

#include <string>

#include "dos/file.h"
#include "pelk/run_journal.h"

namespace pelk {

inline constexpr const char* kHatchRecordName = "PELK.HAT";

class HatchRecord {
 public:
  // Reads the record at `path` (none: no hatch recorded). Throws dos::IoError when it exists
  // and cannot be read.
  void Load(const std::string& path);

  bool Empty() const { return identity_.empty(); }
  const std::string& Identity() const { return identity_; }
  const std::string& TicketName() const { return ticketName_; }
  bool Done() const { return done_; }
  // Whether the ticket of the journal key is a staged hatch of this system that is not done yet.
  bool Vouches(const std::string& key) const { return !done_ && !key_.empty() && key == key_; }

  // Whether the staged ticket is not done yet and lies in the inbound (`inboundDir`, ending in a
  // separator), bytes and name those recorded.
  bool Waiting(const std::string& inboundDir) const;

  // Replaces the record by the hatch of `identity`, staged as the ticket `ticketName` of the
  // journal key `key`: on disk before the ticket takes its name. Throws dos::IoError.
  void Stage(const std::string& identity, const std::string& key, const std::string& ticketName);
  // Once the journal says the staged ticket is done with: records that on disk, before the
  // journal can go. Throws dos::IoError.
  void NoteDone(const RunJournal& journal);

 private:
  void Append(const std::string& payload);

  std::string path_;
  std::string identity_;
  std::string key_;
  std::string ticketName_;
  bool done_ = false;
  bool cutLine_ = false;  // the file ends in a line a crash cut
};

}  // namespace pelk
