// The Squish records, encoded and decoded field by field (layouts in squish_format.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fidoutil/address.h"
#include "fidoutil/date_time.h"
#include "msgbase/squish/squish_format.h"

namespace msgbase::squish {

struct BaseHeader {
  // The length field as stored (0 stands for kBaseHeaderSize).
  uint16_t length = kBaseHeaderSize;
  uint16_t reserved = 0;
  uint32_t numMsgs = 0;
  uint32_t highMsg = 0;
  uint32_t skipMsgs = 0;
  uint32_t highWater = 0;
  uint32_t nextUmsgid = 1;
  std::string baseName;
  uint32_t beginFrame = 0;
  uint32_t lastFrame = 0;
  uint32_t freeFrame = 0;
  uint32_t lastFreeFrame = 0;
  uint32_t endFrame = kBaseHeaderSize;
  uint32_t maxMsgs = 0;
  uint16_t keepDays = 0;
  // As stored (0 stands for kFrameHeaderSize).
  uint16_t frameHeaderSize = kFrameHeaderSize;
  // The bytes after the fields, up to the header's length, kept as they were read.
  std::string tail = std::string(kBaseHeaderSize - kBaseHeaderMinSize, '\0');

  friend bool operator==(const BaseHeader&, const BaseHeader&) = default;
};

// The number of bytes the header takes at the start of ".sqd": its length field, 0 read as
// kBaseHeaderSize.
size_t BaseHeaderLength(uint16_t lengthField);
// The frame header length a base header gives: its field, 0 read as kFrameHeaderSize.
size_t FrameHeaderLength(const BaseHeader& header);

// BaseHeaderLength(header.length) bytes.
std::string EncodeBaseHeader(const BaseHeader& header);
// Decodes the fields from the first bytes; false when there are fewer than kBaseHeaderMinSize.
bool DecodeBaseHeader(std::string_view bytes, BaseHeader& header);

struct FrameHeader {
  uint32_t signature = 0;
  uint32_t next = 0;
  uint32_t prev = 0;
  uint32_t frameLength = 0;
  uint32_t msgLength = 0;
  uint32_t controlLength = 0;
  uint16_t type = kMessageFrame;
  uint16_t reserved = 0;

  bool IsFrame() const { return signature == kFrameSignature; }
  bool IsMessage() const { return IsFrame() && type == kMessageFrame; }
  bool IsFree() const { return IsFrame() && type == kFreeFrame; }
};

// kFrameHeaderSize bytes.
std::string EncodeFrameHeader(const FrameHeader& header);
// Missing bytes read as zeros, so a cut header has no signature.
FrameHeader DecodeFrameHeader(std::string_view bytes);

// The message header record. Dates are DOS packed values; on disk their two words are swapped
// (the date word first).
struct Xmsg {
  uint32_t attr = 0;
  std::string from;
  std::string to;
  std::string subject;
  fido::FidoAddress orig{};
  fido::FidoAddress dest{};
  fido::PackedDateTime dateWritten = 0;
  fido::PackedDateTime dateArrived = 0;
  int16_t utcOffset = 0;
  uint32_t replyTo = 0;
  std::array<uint32_t, kXmsgReplyCount> replies{};
  uint32_t umsgid = 0;
  std::string dateString;
};

// kXmsgSize bytes; the texts are NUL-terminated within their fields.
std::string EncodeXmsg(const Xmsg& xmsg);
// Missing bytes read as zeros.
Xmsg DecodeXmsg(std::string_view bytes);

// The control information after the header record: control lines, each begun by 01h, one after
// the other with no line ends, and a NUL. Shown as the lines each ended by a CR; the lines given
// with their 01h and without a line end.
std::string ControlInfoLines(std::string_view info);
std::string EncodeControlInfo(const std::vector<std::string>& lines);

struct IndexRecord {
  uint32_t offset = 0;
  uint32_t umsgid = 0;
  uint32_t hash = 0;
  friend bool operator==(const IndexRecord&, const IndexRecord&) = default;
};

// The UMSGID a base gives after this one; kBlankUmsgid once none is left (it stays there, and
// keeps the header's count of messages below it).
constexpr uint32_t UmsgidAfter(uint32_t umsgid) {
  return umsgid < kBlankUmsgid - 1 ? umsgid + 1 : kBlankUmsgid;
}
// No UMSGID is left to give.
constexpr bool UmsgidsUsedUp(uint32_t next) { return next == 0 || next == kBlankUmsgid; }

std::string EncodeIndexRecord(const IndexRecord& record);
// `bytes` holds at least kIndexRecordSize bytes (missing ones read as zeros).
IndexRecord DecodeIndexRecord(std::string_view bytes);

}  // namespace msgbase::squish
