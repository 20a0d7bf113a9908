// Moving over the messages of a Squish base; the header and the text of the current one.
#include <algorithm>

#include "msgbase/squish/squish_msg_base.h"

namespace msgbase {

using namespace squish;

namespace {

// The text a ReadLine gives back is a short text.
constexpr uint16_t kMaxLineLength = 255;

}  // namespace

int32_t SquishMsgBase::GetMsgNumber() {
  return OrdinalInRange() ? static_cast<int32_t>(index_[static_cast<size_t>(ordinal_ - 1)].umsgid)
                          : -1;
}

int64_t SquishMsgBase::GetIndexOfs() const {
  return OrdinalInRange() ? int64_t{index_[static_cast<size_t>(ordinal_ - 1)].offset} : -1;
}

uint32_t SquishMsgBase::GetIndexHash() const {
  return OrdinalInRange() ? index_[static_cast<size_t>(ordinal_ - 1)].hash : 0;
}

uint32_t SquishMsgBase::GetMaxUmsgid() const {
  uint32_t highest = 0;
  for (const IndexRecord& r : index_) highest = std::max(highest, r.umsgid);
  return highest;
}

int32_t SquishMsgBase::GetMsgPos() { return GetMsgNumber(); }
void SquishMsgBase::SetMsgPos(int32_t position) { SeekFirst(position); }
int32_t SquishMsgBase::GetMsgOrdinal() { return static_cast<int32_t>(ordinal_); }

void SquishMsgBase::SeekFirst(int32_t number) {
  RefreshIndex();
  ordinal_ = 1;
  while (OrdinalInRange() && int64_t{index_[static_cast<size_t>(ordinal_ - 1)].umsgid} < number) {
    ++ordinal_;
  }
}

void SquishMsgBase::SeekNext() {
  if (ordinal_ <= MessageCount()) ++ordinal_;
}

void SquishMsgBase::SeekPrior() { ordinal_ = ordinal_ < 2 ? 0 : ordinal_ - 1; }

bool SquishMsgBase::SeekFound() { return OrdinalInRange(); }

void SquishMsgBase::ReadHeader() {
  if (!OrdinalInRange()) return;
  const IndexRecord& record = index_[static_cast<size_t>(ordinal_ - 1)];
  currentFrame_ = record.offset;
  currentUmsgid_ = record.umsgid;
  xmsg_ = {};
  // An index record that leads to no message frame reads as a message that is gone.
  currentGone_ = currentFrame_ < headerLength_ || ReadFrameHeader() != 0 || !frame_.IsMessage();
  if (currentGone_) {
    frame_ = {};
  } else if (ReadXmsgAt(XmsgOffset(currentFrame_), xmsg_) != 0) {
    xmsg_ = {};
  }
  LoadXmsgFields();
}

void SquishMsgBase::StartReadText() {
  ReadFrameText();
  // The control information is shown as control lines ahead of the text: they take the text
  // positions right before the text's first one.
  const size_t control = std::min<size_t>(frame_.controlLength, text_.size());
  control_ = ControlInfoLines(std::string_view(text_).substr(0, control));
  textPos_ -= static_cast<int64_t>(control_.size());
}

void SquishMsgBase::ReadFrameText() {
  text_.clear();
  endOfText_ = false;
  LineOpen = false;
  textPos_ = int64_t{frame_.controlLength} + 1;
  if (currentGone_ || !frame_.IsMessage()) {
    endOfText_ = true;
    return;
  }
  // Control information and text: the message length less its header record, never more than the
  // frame holds nor than the file has past the header record (a damaged length asks no more).
  const uint32_t stored = std::min(frame_.msgLength, frame_.frameLength);
  int64_t fileSize = 0;
  (void)dataFile_.Size(fileSize);
  const int64_t inFile = std::max<int64_t>(fileSize - TextOffset(currentFrame_), 0);
  const size_t wanted = static_cast<size_t>(
      std::min<int64_t>(stored > kXmsgSize ? stored - kXmsgSize : 0, inFile));
  text_.resize(wanted);
  size_t got = 0;
  if (int rc = dataFile_.ReadAt(TextOffset(currentFrame_), text_.data(), wanted, got).Code()) {
    Record(rc, "read", dataFile_.PathText());
    got = 0;
  }
  text_.resize(got);
}

char SquishMsgBase::ReadChar() {
  const int64_t textStart = int64_t{frame_.controlLength} + 1;
  if (textPos_ < textStart) {
    const int64_t index = textPos_ - (textStart - static_cast<int64_t>(control_.size()));
    if (index < 0) {
      endOfText_ = true;
      return '\0';
    }
    ++textPos_;
    return control_[static_cast<size_t>(index)];
  }
  // The text position counts from 1.
  if (textPos_ < 1 || textPos_ > static_cast<int64_t>(text_.size()) ||
      text_[static_cast<size_t>(textPos_ - 1)] == '\0') {
    endOfText_ = true;
    return '\0';
  }
  return text_[static_cast<size_t>(textPos_++ - 1)];
}

bool SquishMsgBase::EndOfText() { return endOfText_; }

std::string SquishMsgBase::ReadLine(uint16_t maxLength) {
  return MsgBase::ReadLine(std::min(maxLength, kMaxLineLength));
}

bool SquishMsgBase::LastLineWrapped() { return LineOpen; }

int32_t SquishMsgBase::GetTextPos() {
  return static_cast<int32_t>(std::clamp<int64_t>(textPos_, INT32_MIN, INT32_MAX));
}

void SquishMsgBase::SetTextPos(int32_t position) { textPos_ = position; }

}  // namespace msgbase
