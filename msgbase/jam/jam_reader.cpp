// Reading a JAM base: the index window, the seeks, the header with its subfields, and the text
// with the control lines shown ahead of it and the SEEN-BY and PATH lines after it.
#include <algorithm>
#include <string_view>

#include "fidoutil/address.h"
#include "fidoutil/date_text.h"
#include "fidoutil/date_time.h"
#include "fidoutil/number_text.h"
#include "fidoutil/text.h"
#include "msgbase/jam/jam_msg_base.h"

namespace msgbase {

using namespace jam;

namespace {

// Turns a message number into a live message, its header fields and a stream of characters. The
// seeks and SetMsgPos move current_ and let CurrentIsLive look up the index and load the fixed
// header. ReadHeader then loads the whole header, and ApplySubfield sorts its subfields into
// names, addresses, subject and prelude_. StartReadText has to come after ReadHeader, since it
// needs the text offset and the finished prelude; ReadChar delivers from there until EndOfText.
// Index records and text come through windows that are kept between calls.
constexpr char kCr = '\r';

// The prefix of the control line a subfield is shown as ahead of the text, or none for the other
// kinds.
bool PreludePrefix(uint16_t kind, std::string_view& prefix) {
  switch (kind) {
    case kMsgId:
      prefix = "\x01MSGID: ";
      return true;
    case kReplyId:
      prefix = "\x01REPLY: ";
      return true;
    case kProgramId:
      prefix = "\x01PID: ";
      return true;
    case kTrace:
      prefix = "\x01Via ";
      return true;
    case kOtherKludge:
      prefix = "\x01";
      return true;
    case kFlags:
      prefix = "\x01" "FLAGS ";
      return true;
    default:
      return false;
  }
}

// Adds one line to a buffer of lines shown around the text; what does not fit is dropped.
void AddShownLine(std::string& lines, std::string_view prefix, std::string_view text) {
  auto add = [&lines](std::string_view part) {
    size_t room = kPreludeCapacity - lines.size();
    lines.append(part.substr(0, room));
  };
  add(prefix);
  add(text);
  add(std::string_view(&kCr, 1));
}

}  // namespace

uint16_t JamMsgBase::LocateIndexRecord(IndexRecord& record) {
  record = IndexRecord{};
  int64_t r = current_ - BaseMsgNum();
  if (r < 0) return 0;
  int64_t held = static_cast<int64_t>(indexWindow_.size());
  uint16_t rc = 0;
  if (r < indexWindowStart_ || r >= indexWindowStart_ + held) {
    indexWindowStart_ = std::max<int64_t>(0, r - kIndexWindowLead);
    std::string bytes(kIndexWindowRecords * kIndexRecordSize, '\0');
    size_t got = 0;
    rc = Record(indexFile_.ReadAt(indexWindowStart_ * static_cast<int64_t>(kIndexRecordSize),
                                  bytes.data(), bytes.size(), got));
    indexWindow_.clear();
    for (size_t at = 0; at + kIndexRecordSize <= got; at += kIndexRecordSize) {
      indexWindow_.push_back(DecodeIndexRecord(std::string_view(bytes).substr(at)));
    }
    held = static_cast<int64_t>(indexWindow_.size());
  }
  if (r >= indexWindowStart_ && r < indexWindowStart_ + held) {
    record = indexWindow_[static_cast<size_t>(r - indexWindowStart_)];
  }
  return rc;
}

uint16_t JamMsgBase::ReadHeaderAt(const IndexRecord& record, size_t maxBytes, MsgHeader& header,
                                  std::string& subfields) {
  if (IsEmptySlot(record)) return kDamagedBase;
  std::string bytes(maxBytes, '\0');
  size_t got = 0;
  if (uint16_t rc = Record(headerFile_.ReadAt(record.hdrOffset, bytes.data(), bytes.size(), got))) {
    return rc;
  }
  bytes.resize(got);
  if (!DecodeMsgHeader(bytes, header)) return kDamagedBase;
  subfields = bytes.substr(kMsgHeaderSize);
  return 0;
}

uint16_t JamMsgBase::LoadHeader(const IndexRecord& record) {
  MsgHeader loaded;
  std::string subfields;
  uint16_t rc = ReadHeaderAt(record, kMsgHeaderMaxSize, loaded, subfields);
  if (rc == 0) {
    header_ = loaded;
    LoadFixedFields();
    subfields_ = std::move(subfields);
  }
  return rc;
}

bool JamMsgBase::CurrentIsLive() {
  IndexRecord record;
  Finish(LocateIndexRecord(record), "read", indexFile_.PathText());
  if (IsEmptySlot(record)) return false;
  MsgHeader fixed;
  std::string none;
  uint16_t rc = ReadHeaderAt(record, kMsgHeaderSize, fixed, none);
  if (rc != kDamagedBase) Finish(rc, "read", headerFile_.PathText());
  // A header that is missing, damaged or marked deleted counts as an empty slot.
  if (rc != 0 || (fixed.attribute & kAttrDeleted) != 0) return false;
  header_ = fixed;
  LoadFixedFields();
  subfields_.clear();
  return true;
}

void JamMsgBase::SetMsgPos(int32_t position) {
  current_ = position;
  if (CurrentIsLive()) return;
  // No message stands there: nothing of the one before may answer for it.
  header_ = MsgHeader{};
  header_.messageNumber = static_cast<uint32_t>(position);
  header_.attribute = kAttrDeleted;
  LoadFixedFields();
  subfields_.clear();
}

void JamMsgBase::SeekFirst(int32_t number) {
  // One below the wanted number, because SeekNext steps before it looks. The 64-bit arithmetic
  // keeps the smallest int32_t from overflowing.
  current_ = std::max<int64_t>(static_cast<int64_t>(number) - 1, BaseMsgNum() - 1);
  SeekNext();
}

void JamMsgBase::SeekNext() {
  int64_t high = HighNumber();
  current_ = std::max(current_, BaseMsgNum() - 1);
  // Stops at one past the highest number however often it is called, so a SeekPrior from there
  // begins with the last message.
  if (current_ <= high) ++current_;
  while (current_ <= high && !CurrentIsLive()) ++current_;
}

void JamMsgBase::SeekPrior() {
  int64_t high = HighNumber();
  current_ = std::min(current_, high + 1);
  // The mirror of SeekNext: the walk stops at one below the base number.
  if (current_ >= BaseMsgNum()) --current_;
  while (current_ >= BaseMsgNum() && !CurrentIsLive()) --current_;
}

// Tests the range only. The seeks leave it when they find nothing, but after SetMsgPos a deleted
// number inside it still counts as found.
bool JamMsgBase::SeekFound() { return current_ >= BaseMsgNum() && current_ <= HighNumber(); }

void JamMsgBase::ReadHeader() {
  ClearLastStatus();
  LineOpen = false;
  MessageHeader& h = Fields();
  h.fromName.clear();
  h.toName.clear();
  h.subject.clear();
  prelude_.clear();
  epilogue_.clear();
  if (!SeekFound()) return;
  IndexRecord record;
  uint16_t rc = LocateIndexRecord(record);
  if (rc == 0) rc = LoadHeader(record);
  if (rc != 0) {
    header_ = MsgHeader{};
    LoadFixedFields();
    subfields_.clear();
    Finish(rc, "read a message header in", headerFile_.PathText());
    return;
  }
  fido::DateTimeRec written = fido::UnixToDateTime(header_.dateWritten);
  h.date = fido::FormatDateMask(written, "MM-DD-YY");
  // The message time text keeps its leading zero, as every other backend gives it.
  h.time = fido::ZeroPad(written.hour, 2) + ":" + fido::ZeroPad(written.min, 2);
  h.orig = {};
  h.dest = {};
  ForEachSubfield(subfields_, header_.subfieldLen,
                  [this](uint16_t kind, std::string_view text) { ApplySubfield(kind, text); });
  if (!epilogue_.empty() && !TextEndsItsLine()) epilogue_.insert(0, 1, kCr);
}

bool JamMsgBase::TextEndsItsLine() {
  if (header_.txtLen == 0) return true;
  char last = '\0';
  size_t got = 0;
  Record(textFile_.ReadAt(static_cast<int64_t>(header_.offset) + header_.txtLen - 1, &last, 1, got));
  return got == 1 && (last == kCr || last == '\n');
}

void JamMsgBase::ApplySubfield(uint16_t kind, std::string_view text) {
  std::string_view prefix;
  MessageHeader& h = Fields();
  switch (kind) {
    case kOrigAddress:
      fido::ParseAddrChecked(fido::CutTo(text, kAddressTextWidth), {}, h.orig);
      break;
    case kDestAddress:
      fido::ParseAddrChecked(fido::CutTo(text, kAddressTextWidth), {}, h.dest);
      break;
    case kSenderName:
      h.fromName = fido::CutTo(text, kNameWidth);
      break;
    case kReceiverName:
      h.toName = fido::CutTo(text, kNameWidth);
      break;
    case kSubjectLine:
      h.subject = fido::CutTo(text, kSubjectWidth);
      break;
    case kAttachedFile:
      if (IsFileAttach()) h.subject = fido::CutTo(text, kSubjectWidth);
      break;
    case kRequestedFile:
      if (IsFileReq()) h.subject = fido::CutTo(text, kSubjectWidth);
      break;
    case kSeenBy:
      // Seen-by lines follow the text as plain lines, the path line as a control line.
      AddShownLine(epilogue_, "SEEN-BY: ", fido::CutTo(text, kPreludeLineWidth));
      break;
    case kPathLine:
      AddShownLine(epilogue_, "\x01PATH: ", fido::CutTo(text, kPreludeLineWidth));
      break;
    default:
      if (PreludePrefix(kind, prefix)) {
        AddShownLine(prelude_, prefix, fido::CutTo(text, kPreludeLineWidth));
      }
      break;
  }
}

void JamMsgBase::StartReadText() {
  LineOpen = false;
  int64_t textSize = 0;
  Record(textFile_.Size(textSize));
  // A damaged Offset or TxtLen never reaches beyond the text file.
  int64_t start = header_.offset;
  int64_t end = start + static_cast<int64_t>(header_.txtLen);
  textStart_ = std::min(start, textSize);
  textEnd_ = std::min(end, textSize) - 1;
  textPos_ = prelude_.empty() ? textStart_ : -static_cast<int64_t>(prelude_.size());
  // A message stored after the window was read may lie where the window holds the bytes of a
  // store that failed and was cut off again.
  if (current_ > textWindowHigh_) textWindow_.clear();
}

char JamMsgBase::ReadChar() {
  if (textPos_ < 0) {
    int64_t index = static_cast<int64_t>(prelude_.size()) + textPos_;
    if (index < 0) {
      // A position set before the start of the prelude.
      textPos_ = prelude_.empty() ? textStart_ : -static_cast<int64_t>(prelude_.size());
      return '\0';
    }
    char c = prelude_[static_cast<size_t>(index)];
    if (++textPos_ == 0) textPos_ = textStart_;
    return c;
  }
  if (textPos_ > textEnd_) {
    // Past the stored text: the lines shown after it, then NUL.
    size_t index = static_cast<size_t>(textPos_ - textEnd_ - 1);
    if (index >= epilogue_.size()) return '\0';
    ++textPos_;
    return epilogue_[index];
  }
  int64_t held = static_cast<int64_t>(textWindow_.size());
  if (textPos_ < textWindowStart_ || textPos_ >= textWindowStart_ + held) {
    textWindowStart_ = std::max<int64_t>(0, textPos_ - kTextWindowLead);
    textWindowHigh_ = HighNumber();
    textWindow_.assign(kTextWindowSize, '\0');
    size_t got = 0;
    Record(textFile_.ReadAt(textWindowStart_, textWindow_.data(), textWindow_.size(), got));
    textWindow_.resize(got);
    held = static_cast<int64_t>(got);
  }
  char c = '\0';
  if (textPos_ >= textWindowStart_ && textPos_ < textWindowStart_ + held) {
    c = textWindow_[static_cast<size_t>(textPos_ - textWindowStart_)];
  }
  ++textPos_;
  return c;
}

bool JamMsgBase::EndOfText() {
  return textPos_ >= 0 &&
         (textPos_ > textEnd_ + static_cast<int64_t>(epilogue_.size()) || textPos_ < textStart_);
}

bool JamMsgBase::LastLineWrapped() { return LineOpen; }

}  // namespace msgbase
