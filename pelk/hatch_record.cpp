/*
 * Keeps the last hatch both in memory and as an append-only file of checksummed lines. Load
 * replays those lines into the fields, Stage starts the file afresh for a new hatch, and NoteDone
 * closes it once the journal reports its ticket done. Stage and NoteDone write through Append,
 * which needs the path set by Load, so Load comes first.
 */
#include "pelk/hatch_record.h"

#include "dos/errors.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "fidoutil/file_helpers.h"
#include "fidoutil/words.h"
#include "pelk/checked_line.h"

namespace pelk {

void HatchRecord::Load(const std::string& path) {
  path_ = path;
  const RecordLines record = ReadRecordLines(path);
  for (const std::string& line : record.lines) {
    std::string payload;
    // A cut D line is skipped here too, so the hatch stays open and NoteDone can append D again.
    if (!CheckedPayload(line, payload)) continue;
    std::string rest = payload;
    const std::string kind = fido::NextWord(rest);
    if (kind == "S") {
      identity_ = fido::NextWord(rest);
      key_ = fido::NextWord(rest);
      ticketName_ = fido::NextWord(rest);
      done_ = false;
    } else if (kind == "D") {
      done_ = true;
    }
  }
  cutLine_ = record.cutEnd;
}

bool HatchRecord::Waiting(const std::string& inboundDir) const {
  if (done_ || key_.empty()) return false;
  const std::string ticket = inboundDir + ticketName_;
  // The key is rebuilt from the name and the file's present CRC, so other bytes under the same
  // name do not match.
  return dos::Exists(ticket) && TicketKey(ticketName_, fido::FileCrc32(ticket)) == key_;
}

void HatchRecord::Stage(const std::string& identity, const std::string& key,
                        const std::string& ticketName) {
  // The old record goes first: a crash before the new one is written leaves no ticket staged.
  const dos::Status deleted = dos::Delete(path_);
  if (deleted.Code() != dos::kFileNotFound) dos::ThrowIfError(deleted);
  cutLine_ = false;
  identity_ = identity;
  key_ = key;
  ticketName_ = ticketName;
  done_ = false;
  Append("S " + identity + " " + key + " " + ticketName);
  const std::string folder = dos::DirectoryPart(path_);
  // Append commits the file's contents; this commits the directory entry of the newly made file. A
  // bare file name has no folder part, hence ".".
  dos::ThrowIfError(dos::CommitDir(folder.empty() ? "." : folder));
}

void HatchRecord::NoteDone(const RunJournal& journal) {
  if (done_ || key_.empty()) return;
  const RunJournal::TicketState* state = journal.Find(key_);
  if (state == nullptr || !state->done) return;
  done_ = true;
  Append("D");
}

void HatchRecord::Append(const std::string& payload) {
  dos::File file;
  dos::ThrowIfError(file.OpenAppend(path_));
  // A line a crash cut is ended first, so that this one is a line of its own.
  const std::string line = (cutLine_ ? "\r\n" : "") + CheckedLine(payload) + "\r\n";
  dos::ThrowIfError(file.Write(line.data(), line.size()));
  dos::ThrowIfError(file.Commit());
  dos::ThrowIfError(file.Close());
  cutLine_ = false;
}

}  // namespace pelk
