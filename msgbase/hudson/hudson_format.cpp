/*
 * Converts the records of the base between structs and byte strings. Encoders append their fields
 * through a ByteWriter and decoders take them back through a ByteReader in the same order, so the
 * sequence of calls is itself the disk layout; the offset constants are not consulted here. A
 * field that is added, moved or resized on one side must change on the other side too, and in the
 * size and offset constants. BoardEntry is the range-checked way into the per-board tables.
 */
#include "msgbase/hudson/hudson_format.h"

#include "fidoutil/byte_codec.h"

namespace msgbase::hudson {

namespace {

void EncodeBoardTable(fido::ByteWriter& w, const std::array<uint16_t, kBoardCount>& table) {
  for (uint16_t entry : table) w.U16(entry);
}

std::array<uint16_t, kBoardCount> DecodeBoardTable(fido::ByteReader& r) {
  std::array<uint16_t, kBoardCount> table{};
  // The loop variable is a reference, so the reads land in the table itself, 2 bytes for each of
  // the 200 entries.
  for (uint16_t& entry : table) entry = r.U16();
  return table;
}

}  // namespace

std::string EncodeBaseInfo(const BaseInfo& info) {
  fido::ByteWriter w;
  w.U16(info.lowMsg);
  w.U16(info.highMsg);
  w.U16(info.totalMsgs);
  EncodeBoardTable(w, info.activeMsgs);
  return w.Take();
}

BaseInfo DecodeBaseInfo(std::string_view bytes) {
  fido::ByteReader r(bytes);
  BaseInfo info;
  info.lowMsg = r.U16();
  info.highMsg = r.U16();
  info.totalMsgs = r.U16();
  info.activeMsgs = DecodeBoardTable(r);
  return info;
}

std::string EncodeIndexRecord(const IndexRecord& record) {
  fido::ByteWriter w;
  w.U16(record.msgNum);
  w.U8(record.board);
  return w.Take();
}

IndexRecord DecodeIndexRecord(std::string_view bytes) {
  fido::ByteReader r(bytes);
  IndexRecord record;
  record.msgNum = r.U16();
  record.board = r.U8();
  return record;
}

std::string EncodeAddressee(std::string_view name) {
  fido::ByteWriter w;
  // One length byte and 35 characters make the 36 bytes of kToIndexRecordSize.
  w.ShortText(name, kNameWidth);
  return w.Take();
}

std::string DecodeAddressee(std::string_view bytes) {
  fido::ByteReader r(bytes);
  return r.ShortText(kNameWidth);
}

std::string EncodeHeader(const Header& h) {
  fido::ByteWriter w;
  w.U16(h.msgNum);
  w.U16(h.prevReply);
  w.U16(h.nextReply);
  w.U16(h.timesRead);
  w.U16(h.startBlock);
  w.U16(h.numBlocks);
  w.U16(h.destNet);
  w.U16(h.destNode);
  w.U16(h.origNet);
  w.U16(h.origNode);
  w.U8(h.destZone);
  w.U8(h.origZone);
  w.U16(h.cost);
  w.U8(h.msgAttr);
  w.U8(h.netAttr);
  w.U8(h.board);
  // From here each text takes a length byte plus its width: time starts at 27, date at 33, the
  // names at 42 and 78, and the subject at 114, where 1 + 72 bytes complete the 187.
  w.ShortText(h.postTime, kTimeWidth);
  w.ShortText(h.postDate, kDateWidth);
  w.ShortText(h.whoTo, kNameWidth);
  w.ShortText(h.whoFrom, kNameWidth);
  w.ShortText(h.subject, kSubjectWidth);
  return w.Take();
}

Header DecodeHeader(std::string_view bytes) {
  fido::ByteReader r(bytes);
  Header h;
  h.msgNum = r.U16();
  h.prevReply = r.U16();
  h.nextReply = r.U16();
  h.timesRead = r.U16();
  h.startBlock = r.U16();
  h.numBlocks = r.U16();
  h.destNet = r.U16();
  h.destNode = r.U16();
  h.origNet = r.U16();
  h.origNode = r.U16();
  h.destZone = r.U8();
  h.origZone = r.U8();
  h.cost = r.U16();
  h.msgAttr = r.U8();
  h.netAttr = r.U8();
  h.board = r.U8();
  h.postTime = r.ShortText(kTimeWidth);
  h.postDate = r.ShortText(kDateWidth);
  h.whoTo = r.ShortText(kNameWidth);
  h.whoFrom = r.ShortText(kNameWidth);
  h.subject = r.ShortText(kSubjectWidth);
  return h;
}

std::string EncodeTextBlock(std::string_view characters) {
  fido::ByteWriter w;
  w.ShortText(characters, kBlockCapacity);
  return w.Take();
}

std::string DecodeTextBlock(std::string_view bytes) {
  fido::ByteReader r(bytes);
  return r.ShortText(kBlockCapacity);
}

std::string EncodeLastRead(const LastReadRecord& record) {
  fido::ByteWriter w;
  EncodeBoardTable(w, record);
  return w.Take();
}

LastReadRecord DecodeLastRead(std::string_view bytes) {
  fido::ByteReader r(bytes);
  return DecodeBoardTable(r);
}

uint16_t* BoardEntry(std::array<uint16_t, kBoardCount>& table, unsigned board) {
  if (!IsBoardNumber(board)) return nullptr;
  // Boards count from 1 and the table from 0, so board 200 is entry 199. The pointer leads into
  // the caller's table: writing through it changes that table, and it must not outlive it.
  return &table[board - 1];
}

}  // namespace msgbase::hudson
