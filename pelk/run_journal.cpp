/*
 * Keeps a journal file and its picture in memory in step by sending both through one path. Load
 * reads the file's lines back, ParseLine turns them into records, and Apply replays them; later
 * calls such as Begin, Sent and Done go through Append, which writes a line and then gives the
 * same record to Apply. Load has to come first, as it sets the path that Append opens and Remove
 * deletes. Lines that fail to parse are passed over.
 */
#include "pelk/run_journal.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "dos/errors.h"
#include "dos/fsops.h"
#include "fidoutil/crc32.h"
#include "fidoutil/number_text.h"
#include "fidoutil/text.h"
#include "pelk/checked_line.h"

namespace pelk {

namespace {

// The two eight-digit CRCs that TicketKey joins; ParseLine cuts the key by this width, so the two
// must change together.
constexpr size_t kKeyWidth = 16;

uint32_t TextCrc(const std::string& text) { return fido::Crc32(text.data(), text.size()); }

std::string Payload(char kind, const std::string& key, const std::string& slot,
                    const std::string& text) {
  std::string payload(1, kind);
  if (!key.empty()) payload += " " + key;
  if (!slot.empty()) payload += " " + slot;
  if (kind == 'R' || !text.empty()) payload += " " + text;
  return payload;
}

// The record of a whole line, or false for one that is cut or not a journal line.
bool ParseLine(const std::string& line, char& kind, std::string& key, std::string& slot,
               std::string& text) {
  std::string payload;
  if (!CheckedPayload(line, payload)) return false;
  kind = payload[0];
  std::string rest = payload.size() > 2 ? payload.substr(2) : "";
  if (kind == 'P' || kind == 'Q') {
    text = rest;
    return true;
  }
  if (rest.size() < kKeyWidth) return false;
  key = rest.substr(0, kKeyWidth);
  rest = rest.size() > kKeyWidth + 1 ? rest.substr(kKeyWidth + 1) : "";
  if (kind == 'S') {
    // The slot ends at the first space, so a path may hold spaces but a slot may not.
    const size_t space = rest.find(' ');
    if (space == std::string::npos) return false;
    slot = rest.substr(0, space);
    rest = rest.substr(space + 1);
  }
  text = rest;
  return true;
}

}  // namespace

std::string TicketKey(const std::string& name, uint32_t ticketCrc) {
  return fido::HexText8(ticketCrc) + fido::HexText8(TextCrc(fido::UpperText(name)));
}

void RunJournal::Load(const std::string& path) {
  path_ = path;
  const RecordLines lines = ReadRecordLines(path);
  for (const std::string& line : lines.lines) {
    Record record;
    if (ParseLine(line, record.kind, record.key, record.slot, record.text)) Apply(record);
  }
  // A line cut by a crash is ended, so that the next line written starts a line of its own.
  if (lines.cutEnd) Append(Record{});
}

bool RunJournal::TakeChanged() { return std::exchange(changed_, false); }

// The pointer leads into the map: later appends leave it valid and may change what it shows, but
// Remove ends it.
const RunJournal::TicketState* RunJournal::Find(const std::string& key) const {
  const auto found = tickets_.find(key);
  return found == tickets_.end() ? nullptr : &found->second;
}

void RunJournal::Begin(const std::string& key) { Append({'B', key, "", ""}); }

void RunJournal::Sent(const std::string& key, const std::string& slot, const std::string& path) {
  Append({'S', key, slot, path});
}

void RunJournal::Report(const std::string& key, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) Append({'R', key, "", line});
}

void RunJournal::Done(const std::string& key, bool deletesFile) {
  Append({'D', key, "", deletesFile ? "1" : "0"});
}

bool RunJournal::PostingUndecided(int32_t& high) const {
  high = postingHigh_;
  return postingUndecided_;
}

void RunJournal::Posting(int32_t high, size_t blocks) {
  const std::string text =
      fido::NumberText(high) + " " + fido::NumberText(static_cast<int64_t>(blocks));
  Append({'P', "", "", text});
  dos::ThrowIfError(file_.Commit());
}

void RunJournal::Posted() { Append({'Q', "", "", ""}); }

void RunJournal::Remove() {
  (void)file_.Close();
  // No file is no error, since a run that appended nothing may never have created one. The state
  // in memory is cleared after the deletion, so a failure here leaves it whole.
  const dos::Status deleted = dos::Delete(path_);
  if (deleted.Code() != dos::kFileNotFound) dos::ThrowIfError(deleted);
  tickets_.clear();
  unposted_.clear();
  postingUndecided_ = false;
  postingCovers_ = 0;
  ticketsSincePosting_ = false;
}

void RunJournal::Apply(const Record& record) {
  if (record.kind == 'B' || record.kind == 'S' || record.kind == 'R' || record.kind == 'D') {
    ticketsSincePosting_ = true;
  }
  switch (record.kind) {
    case 'B': {
      TicketState& state = tickets_[record.key];
      state.done = false;
      // The report starts afresh, or a ticket done again would have its lines twice. The sent
      // slots stay, so that the repeated work can still find what was written before.
      state.report.clear();
      break;
    }
    case 'S':
      tickets_[record.key].sent[record.slot] = record.text;
      break;
    case 'R':
      tickets_[record.key].report.push_back(record.text);
      break;
    case 'D': {
      TicketState& state = tickets_[record.key];
      state.done = true;
      state.deletesFile = record.text == "1";
      if (!state.report.empty()) unposted_.push_back(state.report);
      break;
    }
    case 'P': {
      // A posting left undecided before this one was found not stored: this one holds its blocks.
      postingUndecided_ = true;
      ticketsSincePosting_ = false;
      char* end = nullptr;
      // For "120 3", strtol reads 120 and leaves end at the space, which strtoul skips to read 3.
      postingHigh_ = static_cast<int32_t>(std::strtol(record.text.c_str(), &end, 10));
      const size_t blocks = std::strtoul(end, nullptr, 10);
      // Capped so that the erase at Q cannot run past the end of the list.
      postingCovers_ = std::min(unposted_.size(), blocks);
      break;
    }
    case 'Q':
      if (postingUndecided_) {
        // Blocks are added at the back, so those finished after the P survive: with five unposted
        // and three covered, the last two remain.
        unposted_.erase(unposted_.begin(),
                        unposted_.begin() + static_cast<std::ptrdiff_t>(postingCovers_));
      }
      postingUndecided_ = false;
      postingCovers_ = 0;
      break;
    default:
      break;
  }
}

void RunJournal::Append(const Record& record) {
  if (!file_.IsOpen()) dos::ThrowIfError(file_.OpenAppend(path_));
  std::string line;
  // Kind 0 is the empty record Load uses to end a cut line: just the line end is written, and
  // Apply ignores it.
  if (record.kind != 0) {
    const std::string payload = Payload(record.kind, record.key, record.slot, record.text);
    line = CheckedLine(payload);
  }
  line += "\r\n";
  // Written before it is applied, so a failed write throws with the tickets and blocks in memory
  // unchanged.
  dos::ThrowIfError(file_.Write(line.data(), line.size()));
  changed_ = true;
  Apply(record);
}

}  // namespace pelk
