// The run journal, MIRT.JNL beside PELK.CFG: everything a run has decided, made durable before
// PELK.CFG is replaced, so that the next run can finish a run that stopped at any later point and
// nothing is done twice.
//
// A run decides against the configuration it read; once PELK.CFG is replaced, running the same
// requests again would answer them differently ("Already connected.") and no longer know which
// echoes it created. So the outcome is written down first: the new file's CRC-32 and size (to tell
// whether the replace happened), each request by number and identity (to delete or set it aside
// once answered, never another message that took its number), and every message to store, each
// with the MSGID serial that lets the next run see whether it is stored already.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dos/textfile.h"
#include "mirt/outgoing_netmail.h"

namespace mirt {

inline constexpr const char* kJournalName = "MIRT.JNL";

struct JournalRequest {
  int32_t number = 0;     // in the netmail folder
  uint32_t identity = 0;  // RequestIdentity of the message
  bool accepted = false;  // deleted once answered; a refused request is set aside
  std::string refusal;    // why it was refused, for the log line
  bool operator==(const JournalRequest&) const = default;
};

struct Journal {
  uint32_t configCrc = 0;  // CRC-32 of the PELK.CFG the run writes
  int64_t configSize = 0;
  std::vector<JournalRequest> requests;
  std::vector<NetmailMessage> messages;  // in the order they are stored, each with its MSGID
  bool operator==(const Journal&) const = default;
};

// The journal's lines (without line ends): every text field escaped, so that any byte a request
// brings (CR, Ctrl-Z) reads back as it was.
std::vector<std::string> JournalLines(const Journal& journal);

// Reads a journal written by JournalLines; false when the text is not a whole journal.
bool ReadJournal(dos::TextReader& reader, Journal& journal);

// Writes the journal durably under `path` through a temporary file renamed into place; throws
// dos::IoError naming the step that failed, with no journal left under `path`.
void WriteJournal(const Journal& journal, const std::string& path);

// Loads the journal at `path`: false when there is none. Throws dos::IoError when it cannot be
// read, and for a journal that is not whole (error 100, read past end).
bool LoadJournal(const std::string& path, Journal& journal);

}  // namespace mirt
