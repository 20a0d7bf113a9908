// The run journal, PELK.JNL beside PELK.CFG: what the runs did with each received ticket whose
// received file and ticket are not yet deleted, and the report lines not yet posted. It is what
// lets a run stopped at any point be finished without forwarding, recording or reporting a file
// twice.
//
// A ticket's outputs are written and its received file and ticket deleted only once a group's
// flush has made them durable (durable_batch.h); the journal is one of the files of that flush.
// Its lines, appended as the work is done, one write each:
//   B key           the ticket's work begins (a run that finds no D for it does it again)
//   S key slot path a ticket was written for a link (slot: its address) or held ("held")
//   R key text      a line of the ticket's report block
//   D key 0|1       every output of the ticket is written; it waits only for its ticket (and,
//                   with 1, its received file) to be deleted
//   P high blocks   a report of the first `blocks` unposted blocks is being posted into an area
//                   whose highest number was `high`
//   Q               that report is stored
// A line starts with the CRC-32 of the rest, so the end of a write a crash cut is passed over.
// The key is made from the ticket's name and bytes (TicketKey). The file goes once every
// ticket's deletions are on disk and the report is found stored: the message bases do not all
// make a message durable as it is stored, so the last posting of a run is decided by the next
// run, which looks for the report in the area (and posts its blocks again when it is not there).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "dos/file.h"

namespace pelk {

inline constexpr const char* kRunJournalName = "PELK.JNL";
// The slot of a held ticket in S lines.
inline constexpr const char* kHeldSlot = "held";

// The key of a received ticket: the CRC-32 of its bytes and of its upper-cased name, in hex.
std::string TicketKey(const std::string& name, uint32_t ticketCrc);

class RunJournal {
 public:
  // What the journal says of one ticket.
  struct TicketState {
    bool done = false;
    bool deletesFile = false;                  // with its ticket (D 1)
    std::map<std::string, std::string> sent;   // slot → the ticket written for it
    std::vector<std::string> report;           // since its last B
  };

  // Reads the journal at `path` that earlier runs left (none: an empty journal); lines are
  // appended there from now on. Throws dos::IoError when it exists and cannot be read.
  void Load(const std::string& path);
  const std::string& Path() const { return path_; }
  // Whether any line was appended since the last call: the file is to be made durable.
  bool TakeChanged();

  // The state of the ticket, or nullptr when the journal does not know it.
  const TicketState* Find(const std::string& key) const;

  // Each appends one line, on disk with the next flush of the file. Throw dos::IoError.
  void Begin(const std::string& key);
  void Sent(const std::string& key, const std::string& slot, const std::string& path);
  void Report(const std::string& key, const std::vector<std::string>& lines);
  void Done(const std::string& key, bool deletesFile);

  // The report blocks of done tickets that no stored report holds, in the order done.
  const std::vector<std::vector<std::string>>& UnpostedBlocks() const { return unposted_; }
  // Whether a report was being posted and it is not known whether it was stored; `high` is the
  // area's highest number before it.
  bool PostingUndecided(int32_t& high) const;
  // Before a report of the first `blocks` unposted blocks is stored: appended and committed, so
  // that the next run can tell from the area whether it was stored.
  void Posting(int32_t high, size_t blocks);
  // The report begun by Posting is stored (or was found stored): its blocks are posted.
  void Posted();
  // Whether a ticket's line follows the last posting: a run went on after it.
  bool TicketsSincePosting() const { return ticketsSincePosting_; }
  // Deletes the journal, once nothing in it waits (no unposted block, no undecided posting) and
  // every deletion it covers is on disk.
  void Remove();

 private:
  struct Record {
    char kind = 0;
    std::string key;
    std::string slot;
    std::string text;
  };
  void Apply(const Record& record);
  void Append(const Record& record);

  std::string path_;
  dos::File file_;  // open for appending from the first line written
  bool changed_ = false;
  std::unordered_map<std::string, TicketState> tickets_;
  std::vector<std::vector<std::string>> unposted_;
  bool postingUndecided_ = false;
  int32_t postingHigh_ = 0;
  size_t postingCovers_ = 0;  // the unposted blocks the posting holds
  bool ticketsSincePosting_ = false;
};

}  // namespace pelk
