/*
 * Creates, opens, locks and closes a JAM base, and holds the fields of the current message for its
 * getters and setters. Every file name is derived from the area path, so SetAreaPath comes before
 * creating or opening. Opening reads the base header into memory; the outermost LockBase reads it
 * again, and the matching UnlockBase writes it back if it was marked as changed. The setters here
 * change memory only. Result codes pass through Record at the failing step and through Finish at
 * the end of the creating, opening and closing calls.
 */
#include "msgbase/jam/jam_msg_base.h"

#include <algorithm>
#include <limits>

#include "dos/errors.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "fidoutil/date_time.h"
#include "fidoutil/text.h"
#include "msgbase/shared_file.h"

namespace msgbase {

using namespace jam;

namespace {

std::string LowerText(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = fido::LowerChar(c);
  return lower;
}

}  // namespace

// Only the last part of the path is lowered; the directory keeps its case, so "MAIL/BASE" gives
// "MAIL/base.jhr".
std::string JamMsgBase::FileName(std::string_view extension) const {
  return dos::DirectoryPart(basePath_) + LowerText(dos::NamePart(basePath_)) +
         std::string(extension);
}

void JamMsgBase::SetAreaPath(const std::string& areaText) {
  basePath_ = fido::CutTo(areaText, kBasePathWidth);
}

// The header file alone decides, so data files left by a creation that stopped early do not count
// as a base.
bool JamMsgBase::BaseExists() { return FileExistsByName(FileName(kHeaderExt)); }

uint16_t JamMsgBase::CreateDataFiles() {
  // Created only when absent, never cut: another writer may be storing into them already.
  for (std::string_view extension : {kLastReadExt, kTextExt, kIndexExt}) {
    const std::string name = FileName(extension);
    if (uint16_t made = Record(WriteFileAt(name, nullptr, 0), "create", name)) return made;
  }
  return 0;
}

// Both limits are ignored, as the base header has no field for them. Creating a base that already
// exists gives 0 and keeps its header.
uint16_t JamMsgBase::CreateBase(uint16_t /*maxMessages*/, uint16_t /*keepDays*/) {
  const uint16_t rc = CreateHeaderFile();
  return Finish(rc, "create", FileName(kHeaderExt));
}

uint16_t JamMsgBase::CreateHeaderFile() {
  std::string directory = dos::DirectoryPart(basePath_);
  if (!directory.empty()) MakePath(directory);  // a failure shows in the creation below
  if (uint16_t rc = CreateDataFiles()) return rc;
  // The header file is what makes a base exist, so it comes last and whole: written aside, then
  // renamed into place without replacing. A base another program created meanwhile is kept.
  const std::string headerName = FileName(kHeaderExt);
  if (FileExistsByName(headerName)) return 0;
  BaseHeader header;
  header.dateCreated = static_cast<uint32_t>(fido::PackedToUnix(fido::CurrentPackedTime()));
  const std::string bytes = EncodeBaseHeader(header);
  dos::File file;
  std::string aside;
  // The temporary file is made in the base's own folder, because a rename cannot move a file to
  // another file system.
  const std::string folder = directory.empty() ? "." : directory;
  if (uint16_t rc = Record(file.CreateUnique(folder, aside))) return rc;
  uint16_t rc = Record(file.Write(bytes.data(), bytes.size()));
  // The bytes are made durable before the file gets its final name. Otherwise a power cut could
  // leave a ".jhr" that exists but is cut short, which OpenBase refuses as damaged.
  if (rc == 0) rc = Record(file.Commit());
  if (uint16_t closed = Record(file.Close()); rc == 0) rc = closed;
  if (rc == 0) rc = Record(dos::Rename(aside, headerName));
  if (rc != 0) {
    (void)dos::Delete(aside);
    if (FileExistsByName(headerName)) rc = 0;  // another writer's header came first
  }
  return rc;
}

// Runs after the base header is read and before the data files are opened. A header file of
// exactly 1024 bytes holds no message, so empty data files lose nothing; one fixed message header
// more makes it 1100, and nothing is created.
uint16_t JamMsgBase::RestoreEmptyDataFiles() {
  int64_t size = 0;
  if (uint16_t rc = Record(headerFile_.Size(size))) return rc;
  // With messages in the header file a missing file is damage; the open below reports it.
  if (size != static_cast<int64_t>(kBaseHeaderSize)) return 0;
  return CreateDataFiles();
}

uint16_t JamMsgBase::ReadBaseHeader() {
  std::string bytes(kBaseHeaderSize, '\0');
  size_t got = 0;
  if (uint16_t rc = Record(headerFile_.ReadAt(0, bytes.data(), bytes.size(), got))) return rc;
  // Cut to what was really read, so that the decoder sees a short file as short and not as padded
  // with zero bytes. A ".jhr" of 1000 bytes gives kDamagedBase.
  bytes.resize(got);
  if (DecodeBaseHeader(bytes, baseHeader_)) return 0;
  return Record(kDamagedBase, "read the base header of", headerFile_.PathText());
}

// Puts the copy in memory over the one on disk, so that copy must have been reread under the lock
// first, or another writer's counters would be lost.
uint16_t JamMsgBase::WriteBaseHeader() {
  std::string bytes = EncodeBaseHeader(baseHeader_);
  return Record(headerFile_.WriteAt(0, bytes.data(), bytes.size()));
}

// Each step runs only if the ones before it succeeded, so no data file is created beside a header
// that failed its check. After a failure the files opened so far stay open until CloseBase.
uint16_t JamMsgBase::OpenBase() {
  lockLevel_ = 0;
  lockHeld_ = false;
  const auto openShared = [this](dos::File& file, std::string_view extension) {
    return Record(ResetRetry(file, FileName(extension), OpenMode::kReadWriteDenyNone));
  };
  uint16_t rc = openShared(headerFile_, kHeaderExt);
  if (rc == 0) rc = ReadBaseHeader();
  if (rc == 0) rc = RestoreEmptyDataFiles();
  if (rc == 0) rc = openShared(textFile_, kTextExt);
  if (rc == 0) rc = openShared(indexFile_, kIndexExt);
  // Drops whatever was cached from a base opened earlier with this object; a start of -1 goes with
  // an empty window.
  indexWindow_.clear();
  indexWindowStart_ = -1;
  textWindow_.clear();
  textWindowStart_ = -1;
  return Finish(rc, "open", FileName(kHeaderExt));
}

// A failed close does not stop the others, and the first error is the one returned. Files that are
// not open are skipped, so this also works after an OpenBase that failed halfway.
uint16_t JamMsgBase::CloseBase() {
  uint16_t first = 0;
  for (dos::File* file : {&headerFile_, &textFile_, &indexFile_}) {
    if (!file->IsOpen()) continue;
    const std::string name = file->PathText();
    if (uint16_t rc = Record(file->Close()); first == 0) first = rc;
  }
  return Finish(first, "close", FileName(kHeaderExt));
}

// Calls nest: only the outermost one locks, on the first byte of ".jhr", and inner calls answer
// with its outcome. The level rises even when locking fails, so each call needs its own
// UnlockBase.
bool JamMsgBase::LockBase() {
  if (lockLevel_++ > 0) return lockHeld_;
  uint16_t rc = Record(LockRangeRetry(headerFile_, 0, 1), "lock", headerFile_.PathText());
  if (rc == 0) {
    // Another writer may have changed the counters since we last looked.
    rc = ReadBaseHeader();
    // Released here because UnlockBase skips the release when lockHeld_ is false; the byte would
    // otherwise stay locked.
    if (rc != 0) UnlockRange(headerFile_, 0, 1);
  }
  lockHeld_ = rc == 0;
  baseHeaderChanged_ = false;
  return lockHeld_;
}

// Inner calls only lower the level and answer true. False means there was no matching LockBase,
// the lock was never obtained, or the write or the release failed.
bool JamMsgBase::UnlockBase() {
  if (lockLevel_ == 0) return false;
  if (--lockLevel_ > 0) return true;
  if (!lockHeld_) return false;
  lockHeld_ = false;
  // Written back before the release, so the next writer reads our counters.
  uint16_t written = baseHeaderChanged_ ? WriteBaseHeader() : 0;
  baseHeaderChanged_ = false;
  // The lock is released even if the header could not be written, so that other writers are not
  // kept out.
  uint16_t released = Record(UnlockRange(headerFile_, 0, 1), "unlock", headerFile_.PathText());
  return written == 0 && released == 0;
}

// Derived from the size of the index, one 8-byte record per number. With BaseMsgNum 1, 24 bytes
// give 24 / 8 + 1 - 1 = 3, and a torn record making it 27 bytes still gives 3. An empty index, or
// one whose size cannot be read, gives BaseMsgNum - 1.
int64_t JamMsgBase::HighNumber() {
  int64_t size = 0;
  if (int rc = indexFile_.Size(size).Code()) {
    Record(rc, "measure", indexFile_.PathText());
    size = 0;
  }
  return static_cast<int64_t>(size / kIndexRecordSize) + BaseMsgNum() - 1;
}

int32_t JamMsgBase::GetHighMsgNumber() {
  // Clamped because a damaged BaseMsgNum can push the number past 32 bits signed: 4294967282 is
  // answered as 2147483647, where a plain cast would turn negative.
  return static_cast<int32_t>(std::clamp<int64_t>(HighNumber(), std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

void JamMsgBase::SetAttributeBits(uint32_t bits, bool on) {
  if (on) {
    header_.attribute |= bits;
  } else {
    header_.attribute &= ~bits;
  }
}

void JamMsgBase::SetAttribute(Attribute attribute, bool on) {
  SetAttributeBits(BitOf(kAttributeBits, attribute), on);
}

bool JamMsgBase::HasAttribute(Attribute attribute) {
  switch (attribute) {
    // Deleted has no entry in kAttributeBits, so its bit is tested directly.
    case Attribute::kDeleted:
      return (header_.attribute & kAttrDeleted) != 0;
    // With no export flag in the format, every message counts as still to be exported.
    case Attribute::kExportPending:
      return true;
    default:
      return WordHasAttribute(kAttributeBits, header_.attribute, attribute);
  }
}

void JamMsgBase::SetDestAddr(const fido::FidoAddress& address) { dest_ = address; }
void JamMsgBase::SetOrigAddr(const fido::FidoAddress& address) { orig_ = address; }
// Names, subject and addresses are kept apart from header_, since JAM stores them as subfields and
// not in the fixed header. Text is cut to its width on the way in, so the getters return the cut
// form.
void JamMsgBase::SetFromName(const std::string& name) { from_ = fido::CutTo(name, kNameWidth); }
void JamMsgBase::SetToName(const std::string& name) { to_ = fido::CutTo(name, kNameWidth); }
void JamMsgBase::SetSubject(const std::string& subject) {
  subject_ = fido::CutTo(subject, kSubjectWidth);
}
void JamMsgBase::SetCost(uint16_t cost) { header_.cost = cost; }
void JamMsgBase::SetReplyTo(int32_t number) { header_.replyTo = static_cast<uint32_t>(number); }
void JamMsgBase::SetFirstReply(int32_t number) { header_.reply1st = static_cast<uint32_t>(number); }
void JamMsgBase::SetNextReply(int32_t number) { header_.replyNext = static_cast<uint32_t>(number); }
void JamMsgBase::SetDate(const std::string& date) { date_ = fido::CutTo(date, kDateTextWidth); }
void JamMsgBase::SetTime(const std::string& time) { time_ = fido::CutTo(time, kTimeTextWidth); }
void JamMsgBase::SetAreaKind(uint8_t kind) { areaKind_ = kind; }

std::string JamMsgBase::GetFromName() { return from_; }
std::string JamMsgBase::GetToName() { return to_; }
std::string JamMsgBase::GetSubject() { return subject_; }
uint16_t JamMsgBase::GetCost() { return static_cast<uint16_t>(header_.cost); }
std::string JamMsgBase::GetDate() { return date_; }
std::string JamMsgBase::GetTime() { return time_; }
int32_t JamMsgBase::GetReplyTo() { return static_cast<int32_t>(header_.replyTo); }
int32_t JamMsgBase::GetFirstReply() { return static_cast<int32_t>(header_.reply1st); }
int32_t JamMsgBase::GetNextReply() { return static_cast<int32_t>(header_.replyNext); }
int32_t JamMsgBase::GetMsgNumber() { return static_cast<int32_t>(header_.messageNumber); }
fido::FidoAddress JamMsgBase::GetOrigAddr() { return orig_; }
fido::FidoAddress JamMsgBase::GetDestAddr() { return dest_; }

// A position in the base is the message number itself; there is no separate record position to
// convert.
int32_t JamMsgBase::GetMsgPos() { return GetMsgNumber(); }
uint16_t JamMsgBase::GetBoardNumber() { return 0; }
// Taken from the base header in memory, so messages stored by another program show only after the
// header is read again, as the outermost LockBase does. It counts active messages, not index
// slots.
int32_t JamMsgBase::GetMsgCount() { return static_cast<int32_t>(baseHeader_.activeMsgs); }
int32_t JamMsgBase::GetTextPos() { return static_cast<int32_t>(textPos_); }
void JamMsgBase::SetTextPos(int32_t position) { textPos_ = position; }

}  // namespace msgbase
