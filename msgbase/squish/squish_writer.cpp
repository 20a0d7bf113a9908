// Composing and storing messages; purging to the maximum, deleting, rewriting a header.
#include <algorithm>

#include "fidoutil/date_text.h"
#include "fidoutil/date_time.h"
#include "fidoutil/text.h"
#include "msgbase/squish/squish_hash.h"
#include "msgbase/squish/squish_msg_base.h"

namespace msgbase {

using namespace squish;

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kControlStart = '\x01';

}  // namespace

void SquishMsgBase::ClearText() {
  text_.clear();
  control_.clear();
  textPos_ = 0;
}

void SquishMsgBase::StartNewMessage() {
  xmsg_ = {};
  Fields() = MessageHeader{};
  frame_ = {};
  ClearText();
  kludges_.clear();
  endOfText_ = false;
  LineOpen = false;
}

void SquishMsgBase::WriteText(const std::string& text) {
  for (char c : text) WriteChar(c);
}

void SquishMsgBase::WriteChar(char c) {
  text_ += c;
  textPos_ = static_cast<int64_t>(text_.size());
  if (c == kCr) {
    LineOpen = false;
  } else if (c != kLf) {
    LineOpen = true;
  }
}

void SquishMsgBase::WriteLine(const std::string& text) {
  WriteText(text);
  WriteChar(kCr);
}

void SquishMsgBase::WriteKludge(const std::string& line) {
  std::string kludge = line.starts_with(kControlStart) ? line : kControlStart + line;
  // A line end would end the control line early for every reader.
  std::erase_if(kludge, [](char c) { return c == kCr || c == kLf || c == '\0'; });
  kludges_.push_back(std::move(kludge));
}

uint16_t SquishMsgBase::WriteMessage() {
  StoreXmsgFields();
  const MessageHeader& h = Fields();
  const fido::DateTimeRec written = fido::MessageTextsToDateTime(h.date, h.time);
  xmsg_.dateString =
      fido::CutTo(fido::FormatDateMask(written, kDateStringMask) +
                      fido::CutTo(h.time, kTimeTextWidth) + std::string(kDateStringSeconds),
                  kDateStringWidth - 1);
  xmsg_.dateWritten = fido::PackTime(written);
  xmsg_.dateArrived = fido::CurrentPackedTime();

  if (!LockBase()) return Finish(kLockFailed, "lock", FileName(kDataExt));
  if (!indexLoaded_) {
    UnlockBase();
    return Finish(dos::Status(kNoIndex, "store a message in", FileName(kIndexExt)));
  }
  if (UmsgidsUsedUp(header_.nextUmsgid)) {
    UnlockBase();
    return Finish(dos::Status(kNoUmsgidLeft, "give a message number in", FileName(kDataExt)));
  }
  // The control information, then the text with one NUL after it, counted in the message length;
  // the buffer keeps the text as composed.
  const std::string control = EncodeControlInfo(kludges_);
  const std::string stored = control + text_ + '\0';
  const uint32_t msgLength = static_cast<uint32_t>(kXmsgSize + stored.size());
  std::optional<FreeFrame> reused = FindFreeFrame(msgLength);
  const uint32_t f = reused ? reused->offset : AppendOffset();
  if (!reused && int64_t{f} + int64_t(frameHeaderLength_) + msgLength > int64_t{UINT32_MAX}) {
    UnlockBase();
    return Finish(dos::Status(kBaseFull, "store a message in", FileName(kDataExt)));
  }

  frame_ = {};
  frame_.signature = kFrameSignature;
  // A damaged header may name the reused frame as the last message frame; it cannot follow itself.
  frame_.prev = header_.lastFrame != f ? header_.lastFrame : 0;
  frame_.frameLength = reused ? reused->header.frameLength : msgLength;
  frame_.msgLength = msgLength;
  frame_.controlLength = static_cast<uint32_t>(control.size());
  frame_.type = kMessageFrame;
  currentFrame_ = f;
  currentGone_ = true;  // until it is stored
  // The frame is written whole before any chain points at it.
  uint16_t rc = WriteFrameHeaderAt(f, frame_);
  if (rc == 0) rc = WriteXmsgAt(XmsgOffset(f), xmsg_);
  if (rc == 0) rc = WriteFrameText(f, stored);
  if (rc != 0) {
    // The release may fail as well; the failure told is the store's.
    const dos::Status failure = LastStatus();
    // What the frame overwrote goes back: a free frame's header, or nothing past the old end.
    if (reused) {
      WriteFrameHeaderAt(f, reused->header);
    } else {
      (void)dataFile_.Truncate(f);
    }
    UnlockBase();
    return Finish(failure);
  }

  const BaseHeader before = header_;
  if (reused) TakeFreeFrame(*reused);
  // Every step so far succeeded: a failure recorded from here on is the link's.
  ClearLastStatus();
  if (frame_.prev != 0 && !LinkFrameAfter(frame_, frame_.prev, f)) {
    // A read or write that failed leaves the chain as it was; only a chain whose last frame is
    // no message frame (a damaged base) begins again at the new one.
    if (!LastStatus().Ok() && !reused) {
      const dos::Status failure = LastStatus();
      (void)dataFile_.Truncate(f);
      UnlockBase();
      return Finish(failure);
    }
    frame_.prev = 0;
    WriteFrameHeaderAt(f, frame_);
  }
  if (frame_.prev == 0) header_.beginFrame = f;
  header_.lastFrame = f;
  if (!reused) header_.endFrame = static_cast<uint32_t>(XmsgOffset(f) + msgLength);

  const uint32_t umsgid = header_.nextUmsgid;
  header_.nextUmsgid = UmsgidAfter(umsgid);
  index_.push_back({f, umsgid, IndexHash(xmsg_)});
  MarkIndexChanged(index_.size() - 1, index_.size());
  header_.numMsgs = static_cast<uint32_t>(index_.size());
  header_.highMsg = header_.numMsgs;
  currentUmsgid_ = umsgid;
  currentGone_ = false;

  // Under no lock of the caller's the header and the index are written here, where a failure can
  // still take an appended message back out; the unlock then has nothing new to write.
  if (lockLevel_ == 1) {
    rc = WriteBaseHeader();
    if (rc == 0) rc = WriteIndex();
    if (rc != 0) {
      const dos::Status failure = LastStatus();
      if (!reused) TakeBackAppended(f, before);
      UnlockBase();
      return failure.Ok() ? Finish(rc, "store a message in", FileName(kDataExt)) : Finish(failure);
    }
  }
  PurgeToMaximum();
  ordinal_ = MessageCount();
  // The message is stored: what the unlock writes again is written already.
  UnlockBase();
  ClearLastStatus();
  return 0;
}

void SquishMsgBase::TakeBackAppended(uint32_t f, const BaseHeader& before) {
  if (frame_.prev != 0) PatchLink(frame_.prev, true, 0, kMessageFrame);
  (void)dataFile_.Truncate(f);
  header_ = before;
  index_.pop_back();
  currentGone_ = true;
  WriteBaseHeader();
  WriteIndex();
}

void SquishMsgBase::PurgeToMaximum() {
  const uint32_t maximum = header_.maxMsgs;
  const uint32_t protectedCount = header_.skipMsgs;
  if (maximum == 0 || protectedCount >= maximum) return;
  while (MessageCount() > int64_t{maximum}) {
    const size_t before = index_.size();
    DeleteByUmsgid(index_[protectedCount].umsgid);
    if (index_.size() >= before) break;  // nothing could be deleted
  }
}

uint16_t SquishMsgBase::DeleteByUmsgid(uint32_t umsgid) {
  if (!LockBase()) return Finish(kLockFailed, "lock", FileName(kDataExt));
  uint16_t rc = 0;
  // Records move down: they must be those on disk, not ones kept from an earlier lock.
  if (indexLoaded_ && !indexFresh_) {
    WriteIndex();
    ReadIndex();
  }
  if (!indexLoaded_) {
    rc = Record(kNoIndex, "delete a message in", FileName(kIndexExt));
  } else {
    auto found = std::find_if(index_.begin(), index_.end(),
                              [&](const IndexRecord& r) { return r.umsgid == umsgid; });
    if (found != index_.end()) RemoveMessageAt(static_cast<size_t>(found - index_.begin()));
  }
  if (!UnlockBase() && rc == 0) rc = LastStatus().Code();
  return Finish(rc, "update", FileName(kDataExt));
}

void SquishMsgBase::RemoveMessageAt(size_t i) {
  const uint32_t f = index_[i].offset;
  FrameHeader h;
  // An index record that leads to no message frame only leaves the index.
  if (f >= headerLength_ && ReadFrameHeaderAt(f, h) == 0 && h.IsMessage()) {
    if (h.prev == 0 || header_.beginFrame == f) header_.beginFrame = h.next;
    if (h.next == 0 || header_.lastFrame == f) header_.lastFrame = h.prev;
    UnlinkFrame(h);
    h.type = kFreeFrame;
    h.next = 0;
    if (header_.freeFrame != 0 && header_.lastFreeFrame != 0 &&
        LinkFrameAfter(h, header_.lastFreeFrame, f)) {
      header_.lastFreeFrame = f;
    } else {
      h.prev = 0;
      header_.freeFrame = header_.lastFreeFrame = f;
    }
    if (WriteFrameHeaderAt(f, h) == 0 && freeCache_.Loaded()) freeCache_.Add(f, h.frameLength);
  }
  index_.erase(index_.begin() + static_cast<std::ptrdiff_t>(i));
  MarkIndexChanged(i, index_.size());
  header_.numMsgs = static_cast<uint32_t>(index_.size());
  if (header_.highMsg > 0) --header_.highMsg;
  if (static_cast<int64_t>(i) < ordinal_) --ordinal_;
}

uint16_t SquishMsgBase::DeleteMessage() {
  // A message already gone is not in the index any more, and nothing happens.
  const uint16_t rc = DeleteByUmsgid(currentUmsgid_);
  if (rc == 0) currentGone_ = true;
  return rc;
}

uint16_t SquishMsgBase::RewriteHeader() {
  if (!LockBase()) return Finish(kLockFailed, "lock", FileName(kDataExt));
  uint16_t rc = kMessageGone;
  // Only the frame of the message this object loaded, and only while it still is that message:
  // another program may have deleted it and reused its frame.
  auto found = std::find_if(index_.begin(), index_.end(), [&](const IndexRecord& r) {
    return r.offset == currentFrame_ && r.umsgid == currentUmsgid_;
  });
  FrameHeader onDisk;
  if (!currentGone_ && found != index_.end() && ReadFrameHeaderAt(currentFrame_, onDisk) == 0 &&
      onDisk.IsMessage()) {
    StoreXmsgFields();
    rc = WriteXmsgAt(XmsgOffset(currentFrame_), xmsg_);
    if (rc == 0) {
      found->hash = IndexHash(xmsg_);
      const size_t i = static_cast<size_t>(found - index_.begin());
      MarkIndexChanged(i, i + 1);
    }
  }
  if (!UnlockBase() && rc == 0) rc = LastStatus().Code();
  return Finish(rc, "update", FileName(kDataExt));
}

}  // namespace msgbase
