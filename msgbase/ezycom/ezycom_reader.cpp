// Reading an area: the seeks over the header records, the header, the text, the counts.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "dos/errors.h"
#include "msgbase/ezycom/ezycom_msg_base.h"

namespace msgbase {

using namespace ezycom;

namespace {

// Walks the header records of one area and reads the messages they describe. A seek sets current_
// and found_, ReadHeader loads that record into header_, and StartReadText takes the offset and
// length from header_, so the calls must come in that order. The text is then held whole in text_,
// where ReadChar moves textPos_ along. The record count is worked out from the header file's size
// at each call and not kept.
constexpr int64_t kRecordSize = static_cast<int64_t>(kHeaderRecordSize);
// Records read at once when the whole header file is counted.
constexpr size_t kCountWindowRecords = 1024;

// Record 3 starts at 2 * 186 = 372. The product is 64-bit, since some 11.5 million records would
// overflow 32 bits.
int64_t RecordStart(int32_t number) { return static_cast<int64_t>(number - 1) * kRecordSize; }

}  // namespace

int32_t EzyMsgBase::RecordCount() const {
  int64_t size = 0;
  if (!headerFile_.IsOpen() || !headerFile_.Size(size).Ok()) return 0;
  // The division drops an incomplete last record: 400 bytes count as 2 records.
  return static_cast<int32_t>(
      std::min<int64_t>(size / kRecordSize, std::numeric_limits<int32_t>::max()));
}

bool EzyMsgBase::CurrentIsRecord() const { return current_ >= 1 && current_ <= RecordCount(); }

uint16_t EzyMsgBase::ReadRecord(int32_t number, HeaderRecord& record) {
  if (number < 1 || number > RecordCount()) {
    return Record(kNoCurrentMessage, "read a message header in", HeaderPath());
  }
  size_t got = 0;
  int code = headerFile_.ReadAt(RecordStart(number), record.Data(), kHeaderRecordSize, got).Code();
  // A short read without an error becomes one, so half a record is not taken for a whole one.
  if (code == 0 && got != kHeaderRecordSize) code = dos::kReadPastEnd;
  return Record(code, "read", HeaderPath());
}

// Reads just the attribute byte. A failed read counts as not live and records no status, so the
// seeks step over it.
bool EzyMsgBase::IsLiveRecord(int32_t number) {
  if (number < 1 || number > RecordCount()) return false;
  uint8_t attributes = 0;
  size_t got = 0;
  return headerFile_.ReadAt(RecordStart(number) + kMsgAttrOffset, &attributes, 1, got).Ok() &&
         got == 1 && (attributes & kAttrDeleted) == 0;
}

void EzyMsgBase::SeekFirst(int32_t number) {
  // One before the wanted record, as SeekNext starts at current_ + 1; 0 and negative numbers start
  // at record 1.
  current_ = std::max(number, 1) - 1;
  SeekNext();
}

// Marked records are passed over. Running off the end leaves the walk after the last record, so
// that SeekPrior goes back to the last live one.
void EzyMsgBase::SeekNext() {
  const int32_t count = RecordCount();
  for (int64_t n = int64_t{std::max(current_, 0)} + 1; n <= count; ++n) {
    if (IsLiveRecord(static_cast<int32_t>(n))) {
      current_ = static_cast<int32_t>(n);
      found_ = true;
      return;
    }
  }
  current_ = std::max(current_, count);
  found_ = false;
}

void EzyMsgBase::SeekPrior() {
  // A position past the end is pulled back to the last record: from 50 in a file of 10, the walk
  // starts at 10.
  for (int64_t n = std::min<int64_t>(int64_t{current_} - 1, RecordCount()); n >= 1; --n) {
    if (IsLiveRecord(static_cast<int32_t>(n))) {
      current_ = static_cast<int32_t>(n);
      found_ = true;
      return;
    }
  }
  current_ = 0;
  found_ = false;
}

bool EzyMsgBase::SeekFound() { return found_; }

int32_t EzyMsgBase::GetMsgPos() { return current_; }

void EzyMsgBase::SetMsgPos(int32_t position) {
  current_ = position;
  // Unlike after a seek, true here also for a record marked deleted.
  found_ = CurrentIsRecord();
}

void EzyMsgBase::ReadHeader() {
  if (!CurrentIsRecord()) return;
  LineOpen = false;
  textEnd_ = false;
  text_.clear();
  textPos_ = 0;
  // Read into a local record first, so a failed read leaves a cleared header_ and not a partly
  // filled one.
  HeaderRecord record;
  if (Finish(ReadRecord(current_, record), "read", HeaderPath()) == 0) {
    header_ = record;
  } else {
    header_.Clear();
  }
  LoadRecordFields();
}

// The text is held to the read limit and to what the text file has from the offset on.
void EzyMsgBase::StartReadText() {
  text_.clear();
  textPos_ = 0;
  // Set before the checks, so both early returns leave an empty text that has ended.
  textEnd_ = true;
  int64_t fileSize = 0;
  if (Finish(textFile_.Size(fileSize)) != 0) return;
  const int64_t offset = static_cast<int32_t>(header_.U32(kTextOffsetOffset));
  const int64_t length = static_cast<int32_t>(header_.U32(kTextLengthOffset));
  if (offset < 0 || offset > fileSize) {
    Finish(dos::Status(kTextBeyondFile, "read", TextPath()));
    return;
  }
  textEnd_ = false;
  LineOpen = false;
  // With length 20000, offset 1000 and a file of 9000 bytes, the smallest of 20000, 16000 and 8000
  // wins: 8000. A negative length gives 0.
  const int64_t wanted = std::min(
      {std::max<int64_t>(length, 0), static_cast<int64_t>(kReadTextLimit), fileSize - offset});
  text_.resize(static_cast<size_t>(wanted));
  size_t got = 0;
  const uint16_t code = Finish(textFile_.ReadAt(offset, text_.data(), text_.size(), got));
  text_.resize(code == 0 ? got : 0);
}

char EzyMsgBase::ReadChar() {
  // SetTextPos takes any position, so the range is checked at every call.
  if (textPos_ < 0 || static_cast<size_t>(textPos_) >= text_.size() || text_[textPos_] == '\0') {
    // Set only by the call that finds nothing: after 3 characters, the fourth call ends the text.
    textEnd_ = true;
    return '\0';
  }
  return text_[textPos_++];
}

bool EzyMsgBase::EndOfText() { return textEnd_; }
bool EzyMsgBase::LastLineWrapped() { return LineOpen; }
int32_t EzyMsgBase::GetTextPos() { return textPos_; }
void EzyMsgBase::SetTextPos(int32_t position) { textPos_ = position; }

int32_t EzyMsgBase::GetHighMsgNumber() { return RecordCount(); }

int32_t EzyMsgBase::GetMsgCount() {
  const int32_t count = RecordCount();
  std::vector<uint8_t> window(kCountWindowRecords * kHeaderRecordSize);
  int32_t live = 0;
  for (int32_t first = 1; first <= count; first += static_cast<int32_t>(kCountWindowRecords)) {
    size_t got = 0;
    // A failed read ends the count with what was found so far.
    if (!headerFile_.ReadAt(RecordStart(first), window.data(), window.size(), got).Ok()) break;
    for (size_t at = 0; at + kHeaderRecordSize <= got; at += kHeaderRecordSize) {
      if ((window[at + kMsgAttrOffset] & kAttrDeleted) == 0) ++live;
    }
    if (got < window.size()) break;
  }
  return live;
}

}  // namespace msgbase
