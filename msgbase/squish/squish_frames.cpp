// Frame records of ".sqd", the links of the two chains, and the free frames a store reuses.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "dos/errors.h"
#include "msgbase/squish/squish_msg_base.h"

namespace msgbase {

using namespace squish;

namespace {

// Reads the record of `size` bytes at the offset into `bytes`; `read` is what arrived (nothing
// when the read failed), and a file that ends inside the record is read past its end.
int ReadRecordAt(dos::File& file, int64_t offset, char* bytes, size_t size,
                 std::string_view& read) {
  size_t got = 0;
  int rc = file.ReadAt(offset, bytes, size, got).Code();
  read = std::string_view(bytes, rc == 0 ? got : 0);
  if (rc == 0 && got < size) rc = dos::kReadPastEnd;
  return rc;
}

}  // namespace

uint16_t SquishMsgBase::ReadFrameHeaderAt(int64_t offset, FrameHeader& header) {
  char bytes[kFrameHeaderSize] = {};
  std::string_view read;
  int rc = ReadRecordAt(dataFile_, offset, bytes, sizeof bytes, read);
  // A cut header decodes without its signature.
  header = DecodeFrameHeader(read);
  return Finish(dos::StatusOf(rc, "read", dataFile_.PathText()));
}

uint16_t SquishMsgBase::ReadFrameHeader() { return ReadFrameHeaderAt(currentFrame_, frame_); }

uint16_t SquishMsgBase::WriteFrameHeaderAt(int64_t offset, const FrameHeader& header) {
  const std::string bytes = EncodeFrameHeader(header);
  return Finish(dataFile_.WriteAt(offset, bytes.data(), bytes.size()));
}

uint16_t SquishMsgBase::ReadXmsgAt(int64_t offset, Xmsg& xmsg) {
  char bytes[kXmsgSize] = {};
  std::string_view read;
  int rc = ReadRecordAt(dataFile_, offset, bytes, sizeof bytes, read);
  xmsg = DecodeXmsg(read);
  return Finish(dos::StatusOf(rc, "read", dataFile_.PathText()));
}

uint16_t SquishMsgBase::WriteXmsgAt(int64_t offset, const Xmsg& xmsg) {
  const std::string bytes = EncodeXmsg(xmsg);
  return Finish(dataFile_.WriteAt(offset, bytes.data(), bytes.size()));
}

uint16_t SquishMsgBase::WriteFrameText(uint32_t offset, const std::string& stored) {
  return Finish(dataFile_.WriteAt(TextOffset(offset), stored.data(), stored.size()));
}

bool SquishMsgBase::PatchLink(uint32_t offset, bool nextLink, uint32_t value, uint16_t type) {
  FrameHeader header;
  // A link of a damaged chain may point anywhere: only a frame of the same chain is changed.
  if (offset < headerLength_ || ReadFrameHeaderAt(offset, header) != 0 || !header.IsFrame() ||
      header.type != type) {
    return false;
  }
  (nextLink ? header.next : header.prev) = value;
  return WriteFrameHeaderAt(offset, header) == 0;
}

void SquishMsgBase::UnlinkFrame(const FrameHeader& header) {
  if (header.prev != 0) PatchLink(header.prev, true, header.next, header.type);
  if (header.next != 0) PatchLink(header.next, false, header.prev, header.type);
}

bool SquishMsgBase::LinkFrameAfter(FrameHeader& record, uint32_t p, uint32_t v) {
  if (p == 0 || !PatchLink(p, true, v, record.type)) return false;
  record.prev = p;
  return true;
}

void SquishMsgBase::LoadFreeCache() {
  freeCache_.Reset(true);
  int64_t fileSize = 0;
  if (!dataFile_.Size(fileSize).Ok()) return;
  // The walk ends at a frame seen before, so a chain that loops is followed once.
  std::unordered_set<uint32_t> seen;
  for (uint32_t at = header_.freeFrame; at != 0 && seen.size() < kFreeCacheEntries;) {
    if (at < headerLength_ || !seen.insert(at).second) break;
    FrameHeader header;
    if (ReadFrameHeaderAt(at, header) != 0 || !header.IsFree()) break;
    // A frame said to reach beyond the file is no room to reuse.
    if (TextOffset(at) - int64_t{kXmsgSize} + header.frameLength <= fileSize) {
      freeCache_.Add(at, header.frameLength);
    }
    at = header.next;
  }
}

std::optional<SquishMsgBase::FreeFrame> SquishMsgBase::FindFreeFrame(uint32_t needed) {
  if (!freeCache_.Loaded()) LoadFreeCache();
  while (auto entry = freeCache_.TakeBestFit(needed)) {
    FreeFrame frame{entry->offset, {}};
    if (ReadFrameHeaderAt(frame.offset, frame.header) == 0 && frame.header.IsFree() &&
        frame.header.frameLength == entry->frameLength) {
      return frame;
    }
  }
  return std::nullopt;
}

void SquishMsgBase::TakeFreeFrame(const FreeFrame& frame) {
  const FrameHeader& h = frame.header;
  UnlinkFrame(h);
  if (h.prev == 0 || header_.freeFrame == frame.offset) header_.freeFrame = h.next;
  if (h.next == 0 || header_.lastFreeFrame == frame.offset) header_.lastFreeFrame = h.prev;
}

uint32_t SquishMsgBase::AppendOffset() {
  // At the end of the file, which the end of the used file never passes in a sound base: a damaged
  // header then can neither make a new frame overwrite another nor leave a gap in the file.
  int64_t fileSize = 0;
  if (!dataFile_.Size(fileSize).Ok()) fileSize = header_.endFrame;
  const int64_t at = std::max(fileSize, static_cast<int64_t>(headerLength_));
  return static_cast<uint32_t>(std::min<int64_t>(at, UINT32_MAX));
}

}  // namespace msgbase
