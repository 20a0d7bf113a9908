/*
 * Turns the records of a Squish base into bytes and back, without touching a file or keeping any
 * state. An encoder and its decoder walk the same fields in the same order, and that order is the
 * layout on disk, so a change to one needs the same change in the other. Only the base header
 * decoder reports short input; the others return a record for the caller to check. The two control
 * information functions are not exact inverses, since reading adds a CR to each line for display.
 */
#include "msgbase/squish/squish_records.h"

#include <algorithm>

#include "fidoutil/byte_codec.h"
#include "msgbase/address_words.h"

namespace msgbase::squish {

namespace {

constexpr char kControlStart = '\x01';

// Packed dates are stored with the date word first.
void PutSwappedDate(fido::ByteWriter& w, fido::PackedDateTime packed) {
  // 1C6F4840h goes out as the words 1C6Fh and 4840h, bytes 6F 1C 40 48; a single U32 would put the
  // time word first.
  w.U16(static_cast<uint16_t>(packed >> 16));
  w.U16(static_cast<uint16_t>(packed));
}

fido::PackedDateTime GetSwappedDate(fido::ByteReader& r) {
  // The two reads need statements of their own, because C++ does not fix which operand of | is
  // evaluated first. The 32-bit type keeps the shift by 16 out of signed arithmetic.
  uint32_t date = r.U16();
  uint32_t time = r.U16();
  return (date << 16) | time;
}

}  // namespace

size_t BaseHeaderLength(uint16_t lengthField) {
  return lengthField == 0 ? kBaseHeaderSize : lengthField;
}

size_t FrameHeaderLength(const BaseHeader& header) {
  return header.frameHeaderSize == 0 ? kFrameHeaderSize : header.frameHeaderSize;
}

std::string EncodeBaseHeader(const BaseHeader& header) {
  fido::ByteWriter w;
  // Written as stored, so a length of 0 stays 0 on disk although the header then takes
  // kBaseHeaderSize bytes.
  w.U16(header.length);
  w.U16(header.reserved);
  w.U32(header.numMsgs);
  w.U32(header.highMsg);
  w.U32(header.skipMsgs);
  w.U32(header.highWater);
  w.U32(header.nextUmsgid);
  w.ZText(header.baseName, kBaseNameFieldSize);
  w.U32(header.beginFrame);
  w.U32(header.lastFrame);
  w.U32(header.freeFrame);
  w.U32(header.lastFreeFrame);
  w.U32(header.endFrame);
  w.U32(header.maxMsgs);
  w.U16(header.keepDays);
  w.U16(header.frameHeaderSize);
  // The max keeps the unsigned subtraction from wrapping when the length field is smaller than the
  // fixed fields: a length of 10 gives an empty tail, 300 gives 300 - kBaseHeaderMinSize bytes.
  const size_t tailSize =
      std::max(BaseHeaderLength(header.length), kBaseHeaderMinSize) - kBaseHeaderMinSize;
  std::string tail = header.tail.substr(0, tailSize);
  // A tail shorter than the length field calls for is filled with zeros, so the output size
  // depends on the length field alone.
  tail.resize(tailSize, '\0');
  w.Bytes(tail);
  return w.Take();
}

bool DecodeBaseHeader(std::string_view bytes, BaseHeader& header) {
  // Checked before anything is assigned, so a failed call leaves the caller's header as it was.
  if (bytes.size() < kBaseHeaderMinSize) return false;
  fido::ByteReader r(bytes);
  header.length = r.U16();
  header.reserved = r.U16();
  header.numMsgs = r.U32();
  header.highMsg = r.U32();
  header.skipMsgs = r.U32();
  header.highWater = r.U32();
  header.nextUmsgid = r.U32();
  header.baseName = r.ZText(kBaseNameFieldSize);
  header.beginFrame = r.U32();
  header.lastFrame = r.U32();
  header.freeFrame = r.U32();
  header.lastFreeFrame = r.U32();
  header.endFrame = r.U32();
  header.maxMsgs = r.U32();
  header.keepDays = r.U16();
  header.frameHeaderSize = r.U16();
  // Takes whatever follows the fields, not only what the length field covers, so the caller should
  // pass just the header's bytes.
  header.tail = std::string(bytes.substr(kBaseHeaderMinSize));
  return true;
}

std::string EncodeFrameHeader(const FrameHeader& header) {
  fido::ByteWriter w;
  // A default FrameHeader has signature 0 and none is filled in here; the caller must set
  // kFrameSignature, or the frame will not read back as one.
  w.U32(header.signature);
  w.U32(header.next);
  w.U32(header.prev);
  w.U32(header.frameLength);
  w.U32(header.msgLength);
  w.U32(header.controlLength);
  w.U16(header.type);
  w.U16(header.reserved);
  return w.Take();
}

FrameHeader DecodeFrameHeader(std::string_view bytes) {
  fido::ByteReader r(bytes);
  FrameHeader header;
  header.signature = r.U32();
  header.next = r.U32();
  header.prev = r.U32();
  header.frameLength = r.U32();
  header.msgLength = r.U32();
  header.controlLength = r.U32();
  header.type = r.U16();
  header.reserved = r.U16();
  return header;
}

std::string EncodeXmsg(const Xmsg& xmsg) {
  fido::ByteWriter w;
  w.U32(xmsg.attr);
  w.ZText(xmsg.from, kXmsgNameFieldSize);
  w.ZText(xmsg.to, kXmsgNameFieldSize);
  w.ZText(xmsg.subject, kXmsgSubjectFieldSize);
  PutAddressWords(w, xmsg.orig);
  PutAddressWords(w, xmsg.dest);
  PutSwappedDate(w, xmsg.dateWritten);
  PutSwappedDate(w, xmsg.dateArrived);
  w.I16(xmsg.utcOffset);
  w.U32(xmsg.replyTo);
  // The whole array is written, unused entries as 0, which keeps the record at its fixed size.
  for (uint32_t reply : xmsg.replies) w.U32(reply);
  w.U32(xmsg.umsgid);
  w.ZText(xmsg.dateString, kXmsgDateStringFieldSize);
  return w.Take();
}

Xmsg DecodeXmsg(std::string_view bytes) {
  fido::ByteReader r(bytes);
  Xmsg xmsg;
  xmsg.attr = r.U32();
  xmsg.from = r.ZText(kXmsgNameFieldSize);
  xmsg.to = r.ZText(kXmsgNameFieldSize);
  xmsg.subject = r.ZText(kXmsgSubjectFieldSize);
  xmsg.orig = GetAddressWords(r);
  xmsg.dest = GetAddressWords(r);
  xmsg.dateWritten = GetSwappedDate(r);
  xmsg.dateArrived = GetSwappedDate(r);
  xmsg.utcOffset = r.I16();
  xmsg.replyTo = r.U32();
  for (uint32_t& reply : xmsg.replies) reply = r.U32();
  xmsg.umsgid = r.U32();
  xmsg.dateString = r.ZText(kXmsgDateStringFieldSize);
  return xmsg;
}

std::string EncodeIndexRecord(const IndexRecord& record) {
  fido::ByteWriter w;
  w.U32(record.offset);
  w.U32(record.umsgid);
  w.U32(record.hash);
  return w.Take();
}

IndexRecord DecodeIndexRecord(std::string_view bytes) {
  fido::ByteReader r(bytes);
  IndexRecord record;
  record.offset = r.U32();
  record.umsgid = r.U32();
  record.hash = r.U32();
  return record;
}

std::string ControlInfoLines(std::string_view info) {
  // Without a NUL, find gives npos and substr keeps the whole input.
  info = info.substr(0, info.find('\0'));
  std::string lines;
  // A 01h starts a line and ends the one before it; bytes ahead of the first 01h are skipped. In
  // 01h A CR 01h 01h B CR LF the lines start at 0, 3 and 4, and the middle one, a bare 01h, is
  // dropped.
  for (size_t at = info.find(kControlStart); at != std::string_view::npos;) {
    size_t next = info.find(kControlStart, at + 1);
    std::string_view line = info.substr(at, next == std::string_view::npos ? next : next - at);
    // Some writers end each line with a CR of their own.
    while (line.size() > 1 && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.size() > 1) {
      lines.append(line);
      lines += '\r';
    }
    at = next;
  }
  return lines;
}

std::string EncodeControlInfo(const std::vector<std::string>& lines) {
  // No lines give no bytes at all, not a lone NUL.
  if (lines.empty()) return {};
  std::string info;
  // Each line must bring its own 01h: without it, ControlInfoLines would read the line as part of
  // the one before, or skip it if it came first.
  for (const std::string& line : lines) info += line;
  // The NUL is appended as a character; a "\0" literal would add nothing.
  info += '\0';
  return info;
}

}  // namespace msgbase::squish
