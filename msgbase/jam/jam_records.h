// The JAM records, encoded and decoded field by field (layouts in jam_format.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "msgbase/jam/jam_format.h"

namespace msgbase::jam {

struct BaseHeader {
  uint32_t dateCreated = 0;
  uint32_t modCounter = 0;
  uint32_t activeMsgs = 0;
  uint32_t passwordCrc = kNoPassword;
  uint32_t baseMsgNum = 1;
};

// kBaseHeaderSize bytes, reserved bytes zero.
std::string EncodeBaseHeader(const BaseHeader& header);
// False when the bytes are fewer than kBaseHeaderSize or lack the signature.
bool DecodeBaseHeader(std::string_view bytes, BaseHeader& header);

// The fixed part of a message header.
struct MsgHeader {
  uint16_t revision = 0;
  uint32_t subfieldLen = 0;
  uint32_t timesRead = 0;
  uint32_t msgIdCrc = kNoIdCrc;
  uint32_t replyCrc = kNoIdCrc;
  uint32_t replyTo = 0;
  uint32_t reply1st = 0;
  uint32_t replyNext = 0;
  uint32_t dateWritten = 0;
  uint32_t dateReceived = 0;
  uint32_t dateProcessed = 0;
  uint32_t messageNumber = 0;
  uint32_t attribute = 0;
  uint32_t attribute2 = 0;
  uint32_t offset = 0;
  uint32_t txtLen = 0;
  uint32_t passwordCrc = kNoPassword;
  uint32_t cost = 0;
};

// kMsgHeaderSize bytes, signature first.
std::string EncodeMsgHeader(const MsgHeader& header);
// False when the bytes are fewer than kMsgHeaderSize or lack the signature.
bool DecodeMsgHeader(std::string_view bytes, MsgHeader& header);

struct IndexRecord {
  uint32_t toCrc = kEmptyCrc;
  uint32_t hdrOffset = kEmptyCrc;
};

std::string EncodeIndexRecord(const IndexRecord& record);
// `bytes` holds at least kIndexRecordSize bytes.
IndexRecord DecodeIndexRecord(std::string_view bytes);
// The index alone says the slot is empty: HdrOffset has its top bit set (DeleteMessage writes
// FFFFFFFFh into both fields). ToCRC FFFFFFFFh alone does not empty a slot, since it is also the
// CRC of an empty receiver name; the reader looks at the header for that.
bool IsEmptySlot(const IndexRecord& record);

struct LastReadRecord {
  uint32_t userCrc = 0;
  uint32_t userId = 0;
  uint32_t lastReadMsg = 0;
  uint32_t highReadMsg = 0;
};

std::string EncodeLastRead(const LastReadRecord& record);
// `bytes` holds at least kLastReadRecordSize bytes.
LastReadRecord DecodeLastRead(std::string_view bytes);

// Appends one subfield to `area` unless it would reach kSubfieldAreaSize bytes; false when it
// was dropped.
bool AppendSubfield(std::string& area, uint16_t kind, std::string_view text);

// Calls `visit` for each subfield of the first `subfieldLen` bytes of `area` (never beyond the
// area itself, nor beyond kSubfieldAreaSize). A subfield whose DatLen runs past those bounds
// yields the bytes that are there.
void ForEachSubfield(std::string_view area, uint32_t subfieldLen,
                     const std::function<void(uint16_t kind, std::string_view text)>& visit);

// The name CRC of index records and the MSGID/REPLY fields: CRC-32 over the text with A-Z
// lowered, started at FFFFFFFFh and not inverted. The empty text gives FFFFFFFFh.
uint32_t NameCrc(std::string_view text);

}  // namespace msgbase::jam
