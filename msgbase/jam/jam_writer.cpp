// Building, storing, rewriting and deleting JAM messages.
#include <algorithm>
#include <string_view>

#include "dos/path.h"
#include "fidoutil/date_text.h"
#include "fidoutil/date_time.h"
#include "fidoutil/text.h"
#include "msgbase/jam/jam_msg_base.h"
#include "msgbase/shared_file.h"

namespace msgbase {

using namespace jam;

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kControlStart = '\x01';
// The update lock could not be taken.
constexpr uint16_t kLockFailed = 5;

uint32_t AreaKindBit(uint8_t kind) {
  switch (kind) {
    case kLocalArea:
      return kAttrTypeLocal;
    case kEchoArea:
      return kAttrTypeEcho;
    case kNetmailArea:
      return kAttrTypeNet;
    default:
      return 0;
  }
}

// The value of a control line after its keyword: leading colons dropped, blanks trimmed, cut.
std::string KludgeValue(std::string_view rest, size_t width) {
  return fido::CutTo(fido::StripBoth(fido::StripLeading(rest, ':')), width);
}

bool IsZero(const fido::FidoAddress& a) { return a == fido::FidoAddress{}; }

}  // namespace

void JamMsgBase::StartNewMessage() {
  spool_.Start(dos::DirectoryPart(basePath_));
  header_ = MsgHeader{};
  subfields_.clear();
  prelude_.clear();
  epilogue_.clear();
  MessageHeader& h = Fields();
  h = MessageHeader{};
  fido::PackedDateTime now = fido::CurrentPackedTime();
  h.date = fido::PackedToDateText(now);
  h.time = fido::CutTo(fido::PackedToTimeText(now), kTimeTextWidth);
  LineOpen = false;
}

void JamMsgBase::WriteChar(char c) {
  if (c == kCr) {
    LineOpen = false;
  } else if (c != kLf) {
    LineOpen = true;
  }
  spool_.Append(c);
}

void JamMsgBase::WriteText(const std::string& text) {
  for (char c : text) WriteChar(c);
}

void JamMsgBase::WriteLine(const std::string& text) {
  WriteText(text);
  WriteChar(kCr);
}

void JamMsgBase::WriteKludge(const std::string& line) {
  std::string_view s = line;
  if (!s.empty() && s.front() == kControlStart) s.remove_prefix(1);
  auto after = [&s](std::string_view keyword) { return s.substr(keyword.size()); };
  if (s.starts_with("PID")) {
    AppendSubfield(subfields_, kProgramId, KludgeValue(after("PID"), kProgramIdWidth));
  } else if (s.starts_with("MSGID")) {
    std::string id = KludgeValue(after("MSGID"), kMsgIdWidth);
    AppendSubfield(subfields_, kMsgId, id);
    header_.msgIdCrc = NameCrc(id);
  } else if (s.starts_with("INTL") || s.starts_with("TOPT") || s.starts_with("FMPT")) {
    // The addresses travel in their own subfields.
  } else if (s.starts_with("REPLY")) {
    std::string id = KludgeValue(after("REPLY"), kMsgIdWidth);
    AppendSubfield(subfields_, kReplyId, id);
    header_.replyCrc = NameCrc(id);
  } else if (s.starts_with("PATH")) {
    AppendSubfield(subfields_, kPathLine, KludgeValue(after("PATH"), kSubfieldAreaSize));
  } else if (s.starts_with("FLAGS ")) {
    AppendSubfield(subfields_, kFlags, KludgeValue(after("FLAGS"), kSubfieldAreaSize));
  } else if (s.starts_with("Via ")) {
    AppendSubfield(subfields_, kTrace, KludgeValue(after("Via"), kSubfieldAreaSize));
  } else {
    AppendSubfield(subfields_, kOtherKludge, fido::StripBoth(s));
  }
}

uint16_t JamMsgBase::WriteMessage() {
  // The text of a message always ends with a line end.
  if (LineOpen) {
    WriteChar(kCr);
    WriteChar(kLf);
  }
  Fields().attributes |= AreaKindBit(areaKind_);
  header_.revision = kRevision;
  header_.dateProcessed = static_cast<uint32_t>(fido::PackedToUnix(fido::CurrentPackedTime()));
  const fido::DateTimeRec written = fido::MessageTextsToDateTime(Fields().date, Fields().time);
  header_.dateWritten = static_cast<uint32_t>(fido::DateTimeToUnix(written));
  uint16_t rc = LockBase() ? StoreMessage() : kLockFailed;
  UnlockBase();
  Finish(rc, "store a message in", FileName(kHeaderExt));
  // After a failure the text is kept, so the caller may try again.
  if (rc == 0) {
    // The message is stored; a spill file left behind is worth telling, not a failure.
    Record(spool_.DropSpill());
    spool_.Start(dos::DirectoryPart(basePath_));
  }
  return rc;
}

uint16_t JamMsgBase::StoreMessage() {
  if (!spool_.Error().Ok()) return Record(spool_.Error());
  int64_t textSize = 0;
  int64_t indexSize = 0;
  int64_t headerSize = 0;
  for (auto [file, size] : {std::pair{&textFile_, &textSize}, std::pair{&indexFile_, &indexSize},
                            std::pair{&headerFile_, &headerSize}}) {
    if (uint16_t rc = Record(file->Size(*size))) return rc;
  }
  // A torn record at the end of the index is overwritten, so records stay aligned.
  int64_t records = indexSize / static_cast<int64_t>(kIndexRecordSize);
  header_.offset = static_cast<uint32_t>(textSize);
  header_.messageNumber = static_cast<uint32_t>(records + BaseMsgNum());
  header_.txtLen = static_cast<uint32_t>(spool_.Size());
  StoreFixedFields();

  const MessageHeader& h = Fields();
  std::string area = subfields_;
  if (!h.toName.empty()) AppendSubfield(area, kReceiverName, h.toName);
  if (!h.fromName.empty()) AppendSubfield(area, kSenderName, h.fromName);
  if (!h.subject.empty()) {
    AppendSubfield(area, IsFileReq() ? kRequestedFile : kSubjectLine, h.subject);
  }
  if (!IsZero(h.dest)) AppendSubfield(area, kDestAddress, fido::AddrToText4D(h.dest));
  if (!IsZero(h.orig)) AppendSubfield(area, kOrigAddress, fido::AddrToText4D(h.orig));
  header_.subfieldLen = static_cast<uint32_t>(area.size());
  std::string headerBytes = EncodeMsgHeader(header_) + area;
  std::string recordBytes =
      EncodeIndexRecord({NameCrc(h.toName), static_cast<uint32_t>(headerSize)});

  // Text, then header, then the index record that makes the message visible, so that a reader
  // following the index never meets a message without its header or text; the same order holds
  // on disk after a power cut, as each step is durable before the next.
  uint16_t rc = Record(textFile_.Seek(textSize));
  if (rc == 0) rc = Record(spool_.CopyTo(textFile_));
  if (rc == 0) {
    rc = Record(headerFile_.WriteAt(headerSize, headerBytes.data(), headerBytes.size()));
  }
  if (rc == 0) rc = Record(CommitFile(textFile_, commits_));
  if (rc == 0) rc = Record(CommitFile(headerFile_, commits_));
  if (rc == 0) {
    rc = Record(indexFile_.WriteAt(records * static_cast<int64_t>(kIndexRecordSize),
                                   recordBytes.data(), recordBytes.size()));
  }
  if (rc == 0) {
    ++baseHeader_.activeMsgs;
    ++baseHeader_.modCounter;
    rc = WriteBaseHeader();
    if (rc == 0) rc = Record(CommitFile(indexFile_, commits_));
    if (rc == 0) rc = Record(CommitFile(headerFile_, commits_));
    if (rc != 0) {
      --baseHeader_.activeMsgs;
      --baseHeader_.modCounter;
      (void)WriteBaseHeader();
    }
  }
  if (rc != 0) {
    // Nothing of a failed message stays behind.
    (void)textFile_.Truncate(textSize);
    (void)headerFile_.Truncate(headerSize);
    (void)indexFile_.Truncate(indexSize);
    return rc;
  }
  subfields_ = std::move(area);
  return 0;
}

uint16_t JamMsgBase::ReadIndexRecord(IndexRecord& record, int64_t& position) {
  int64_t r = current_ - BaseMsgNum();
  record = IndexRecord{};
  position = r * static_cast<int64_t>(kIndexRecordSize);
  if (r < 0) return kDamagedBase;
  std::string bytes(kIndexRecordSize, '\0');
  size_t got = 0;
  if (uint16_t rc = Record(indexFile_.ReadAt(position, bytes.data(), bytes.size(), got))) return rc;
  if (got < kIndexRecordSize) return kDamagedBase;
  record = DecodeIndexRecord(bytes);
  return 0;
}

uint16_t JamMsgBase::RewriteHeader() {
  uint16_t rc = kLockFailed;
  if (LockBase()) {
    IndexRecord record;
    int64_t position = 0;
    rc = ReadIndexRecord(record, position);
    MsgHeader onDisk;
    std::string none;
    if (rc == 0) rc = ReadHeaderAt(record, kMsgHeaderSize, onDisk, none);
    // Only the header of the message the buffer holds is overwritten, never another one (after
    // a WriteMessage the buffer holds the new message while the seeks stand elsewhere).
    if (rc == 0 && onDisk.messageNumber != header_.messageNumber) rc = kDamagedBase;
    if (rc == 0) {
      // The subfields are not rewritten, so their length stays as stored.
      header_.subfieldLen = onDisk.subfieldLen;
      StoreFixedFields();
      std::string bytes = EncodeMsgHeader(header_);
      rc = Record(headerFile_.WriteAt(record.hdrOffset, bytes.data(), bytes.size()));
    }
  }
  UnlockBase();
  return Finish(rc, "rewrite a message header in", headerFile_.PathText());
}

uint16_t JamMsgBase::DeleteMessage() {
  if (IsDeleted()) return 0;
  uint16_t rc = kLockFailed;
  if (LockBase()) {
    IndexRecord record;
    int64_t position = 0;
    rc = ReadIndexRecord(record, position);
    // Already emptied by another program: nothing to count again.
    if (rc == 0 && !IsEmptySlot(record)) {
      SetDeletedBit(true);
      rc = RewriteHeader();
      if (rc == 0) {
        std::string bytes = EncodeIndexRecord({kEmptyCrc, kEmptyCrc});
        rc = Record(indexFile_.WriteAt(position, bytes.data(), bytes.size()));
        // The header must not say deleted while the index and the counters do not.
        if (rc != 0) {
          SetDeletedBit(false);
          RewriteHeader();
        }
      } else {
        SetDeletedBit(false);
      }
      if (rc == 0) {
        if (baseHeader_.activeMsgs > 0) --baseHeader_.activeMsgs;
        ++baseHeader_.modCounter;
        baseHeaderChanged_ = true;
        int64_t r = current_ - BaseMsgNum();
        if (r >= indexWindowStart_ && r < indexWindowStart_ + static_cast<int64_t>(indexWindow_.size())) {
          indexWindow_[static_cast<size_t>(r - indexWindowStart_)] = {kEmptyCrc, kEmptyCrc};
        }
      }
    }
  }
  UnlockBase();
  return Finish(rc, "delete a message in", headerFile_.PathText());
}

}  // namespace msgbase
