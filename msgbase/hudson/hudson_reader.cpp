// Reading one board: the walk over msgidx.bbs (all boards mixed, in the order of storing), the
// header of the current message, and its text blocks.
#include <algorithm>

#include "dos/errors.h"
#include "fidoutil/number_text.h"
#include "msgbase/hudson/hudson_file_io.h"
#include "msgbase/hudson/hudson_msg_base.h"

namespace msgbase {

using namespace hudson;

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kSoftCr = static_cast<char>(0x8D);
constexpr char kSpace = ' ';

// Index records read at a time.
constexpr uint32_t kWindowRecords = 250;

// Above every 16-bit message number: a walk that ran off the end stands behind the last message,
// so that SeekPrior from there finds the last one.
constexpr int64_t kPastLastNumber = 0x10000;

}  // namespace

uint16_t HudsonMsgBase::ReadIndexWindow(uint32_t count) {
  window_.clear();
  std::string bytes;
  uint16_t code = Record(SeekToRecordOf(indexFile_, windowStart_, kIndexRecordSize));
  if (code == 0) {
    code = Record(ReadUpTo(indexFile_, std::min(count, kWindowRecords) * kIndexRecordSize, bytes));
  }
  if (code != 0) return Finish(kWindowUnreadable, "read", indexFile_.PathText());
  for (size_t at = 0; at + kIndexRecordSize <= bytes.size(); at += kIndexRecordSize) {
    window_.push_back(DecodeIndexRecord(std::string_view(bytes).substr(at, kIndexRecordSize)));
  }
  return 0;
}

// The record at the window position when it belongs to this board and is not deleted.
const IndexRecord* HudsonMsgBase::QualifyingRecord() const {
  if (windowPos_ < 1 || static_cast<size_t>(windowPos_) > window_.size()) return nullptr;
  const IndexRecord& record = window_[windowPos_ - 1];
  if (record.board != board_ || record.msgNum == kDeletedMsgNum) return nullptr;
  return &record;
}

// The record at the window position becomes the current message. Its number is known from the
// index before its header is read.
void HudsonMsgBase::StandOn(const IndexRecord& record) {
  currentNumber_ = record.msgNum;
  currentRecord_ = static_cast<int32_t>(windowStart_) + windowPos_ - 1;
  header_.msgNum = record.msgNum;
  seekEnd_ = false;
}

void HudsonMsgBase::SeekFirst(int32_t number) {
  windowStart_ = 0;
  windowPos_ = 0;
  seekEnd_ = false;
  ReadIndexWindow(kWindowRecords);
  currentNumber_ = int64_t{number} - 1;
  SeekNext();
}

void HudsonMsgBase::SeekNext() {
  for (;;) {
    ++windowPos_;
    if (static_cast<size_t>(windowPos_) > window_.size()) {
      windowStart_ += static_cast<uint32_t>(window_.size());
      ReadIndexWindow(kWindowRecords);
      windowPos_ = 1;
    }
    if (window_.empty()) {
      seekEnd_ = true;
      currentNumber_ = kPastLastNumber;
      currentRecord_ = -1;
      return;
    }
    const IndexRecord* record = QualifyingRecord();
    if (record != nullptr && record->msgNum > currentNumber_) {
      StandOn(*record);
      return;
    }
  }
}

void HudsonMsgBase::SeekPrior() {
  seekEnd_ = false;
  for (;;) {
    --windowPos_;
    while (windowPos_ < 1) {
      if (windowStart_ == 0) {
        windowPos_ = 0;
        seekEnd_ = true;
        currentRecord_ = -1;
        return;
      }
      uint32_t back = std::min(kWindowRecords, windowStart_);
      windowStart_ -= back;
      ReadIndexWindow(back);
      windowPos_ = static_cast<int32_t>(window_.size());
    }
    const IndexRecord* record = QualifyingRecord();
    if (record != nullptr && record->msgNum < currentNumber_) {
      StandOn(*record);
      return;
    }
  }
}

bool HudsonMsgBase::SeekFound() { return !seekEnd_; }

int32_t HudsonMsgBase::GetMsgPos() { return currentRecord_; }

// The walk goes on from the position as if a seek had stopped there.
void HudsonMsgBase::SetMsgPos(int32_t position) {
  currentRecord_ = position;
  seekEnd_ = true;
  if (position < 0) return;
  windowStart_ = static_cast<uint32_t>(position);
  windowPos_ = 1;
  ReadIndexWindow(kWindowRecords);
  if (!window_.empty()) StandOn(window_[0]);
}

void HudsonMsgBase::ReadHeader() {
  if (currentRecord_ < 0) return;
  if (currentRecord_ > 0xFFFF) {
    // Beyond any record a header number can name.
    Finish(dos::kReadPastEnd, "read", headerFile_.PathText());
    return;
  }
  origPoint_ = 0;
  destPoint_ = 0;
  std::string bytes;
  uint16_t code = SeekToRecord(static_cast<uint16_t>(currentRecord_));
  if (code == 0) code = Record(ReadExactly(headerFile_, kHeaderRecordSize, bytes));
  if (code == 0) {
    header_ = DecodeHeader(bytes);
    LoadHeaderFields();
    pointsKnown_ = false;
  }
  Finish(code, "read", headerFile_.PathText());
}

uint16_t HudsonMsgBase::LoadTextBlocks(std::vector<std::string>& blocks) {
  blocks.clear();
  size_t wanted = std::min<size_t>(header_.numBlocks, kMaxMessageBlocks);
  std::string bytes;
  uint16_t code = 0;
  if (Record(SeekToRecordOf(textFile_, header_.startBlock, kTextBlockSize)) != 0) {
    code = Record(kTextUnseekable, "seek", textFile_.PathText());
  } else {
    code = Record(ReadUpTo(textFile_, wanted * kTextBlockSize, bytes));
    // A header pointing past the end of msgtxt.bbs: what is there is delivered, nothing more.
    if (code == 0 && bytes.size() < wanted * kTextBlockSize) {
      code = Record(kTextShort, "read", textFile_.PathText());
    }
  }
  for (size_t at = 0; at + kTextBlockSize <= bytes.size(); at += kTextBlockSize) {
    blocks.push_back(DecodeTextBlock(std::string_view(bytes).substr(at, kTextBlockSize)));
  }
  return code;
}

// Netmail keeps its point addresses only in the TOPT and FMPT control lines of its text.
void HudsonMsgBase::ReadPointsFromText() {
  pointsKnown_ = true;
  origPoint_ = 0;
  destPoint_ = 0;
  if (!(header_.msgAttr & kMsgAttrNetmail)) return;
  std::vector<std::string> blocks;
  LoadTextBlocks(blocks);
  std::string text;
  for (const std::string& block : blocks) text += block;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = std::min(text.find(kCr, start), text.size());
    std::string_view line = std::string_view(text).substr(start, end - start);
    for (auto [kludge, point] :
         {std::pair{kToPointKludge, &destPoint_}, {kFromPointKludge, &origPoint_}}) {
      if (line.substr(0, kludge.size()) == kludge) {
        int32_t value = fido::TextToNumber(line.substr(kludge.size()));
        if (value > 0 && value <= 0xFFFF) *point = static_cast<uint16_t>(value);
      }
    }
    start = end + 1;
  }
}

void HudsonMsgBase::StartReadText() {
  LineOpen = false;
  LoadTextBlocks(blocks_);
  textBlock_ = 1;
  textIndex_ = 1;
  textEnd_ = false;
}

void HudsonMsgBase::MoveToValidPosition() {
  while (textBlock_ <= blocks_.size() && blocks_[textBlock_ - 1].size() < textIndex_) {
    ++textBlock_;
    textIndex_ = 1;
  }
}

bool HudsonMsgBase::InsideText() const { return textBlock_ <= blocks_.size(); }

char HudsonMsgBase::ReadChar() {
  MoveToValidPosition();
  char c = '\0';
  if (InsideText()) {
    c = blocks_[textBlock_ - 1][textIndex_ - 1];
  } else {
    textEnd_ = true;
  }
  ++textIndex_;
  return c;
}

bool HudsonMsgBase::EndOfText() { return textEnd_; }

bool HudsonMsgBase::LastLineWrapped() { return LineOpen; }

std::string HudsonMsgBase::ReadLine(uint16_t maxLength) {
  MoveToValidPosition();
  if (!InsideText()) textEnd_ = true;
  bool previousWrapped = LineOpen;
  LineOpen = true;
  std::string line;
  bool ended = false;
  size_t breakCount = 0;  // 0: no space stored
  uint32_t breakBlock = 0;
  uint32_t breakIndex = 0;
  while (line.size() < maxLength && !ended && InsideText()) {
    char c = blocks_[textBlock_ - 1][textIndex_ - 1];
    if (c == kCr) {
      ended = true;
      LineOpen = false;
    } else if (c == kSpace) {
      if (previousWrapped && line.empty()) {
        // The one blank that followed the break of the line before.
        previousWrapped = false;
      } else {
        line += c;
        breakCount = line.size();
        breakBlock = textBlock_;
        breakIndex = textIndex_;
      }
    } else if (c != kLf && c != kSoftCr) {
      line += c;
    }
    ++textIndex_;
    MoveToValidPosition();
  }
  if (ended) return line;
  if (!InsideText()) {
    if (line.empty()) textEnd_ = true;
    return line;
  }
  if (breakCount > 0) {
    line.resize(breakCount);
    textBlock_ = breakBlock;
    textIndex_ = breakIndex + 1;
  }
  return line;
}

int32_t HudsonMsgBase::GetTextPos() {
  return static_cast<int32_t>(textBlock_ * 65536 + textIndex_);
}

void HudsonMsgBase::SetTextPos(int32_t position) {
  uint32_t p = static_cast<uint32_t>(position);
  // Positions count from 1; a 0 from outside means the start, never the byte before a block.
  textBlock_ = std::max<uint32_t>(1, p / 65536);
  textIndex_ = std::max<uint32_t>(1, p % 65536);
}

}  // namespace msgbase
