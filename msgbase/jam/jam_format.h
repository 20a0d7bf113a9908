// The JAM message base on disk: four files named by the base path plus ".jhr" (headers), ".jdt"
// (texts), ".jdx" (index) and ".jlr" (last-read records). Every size, offset, subfield kind and bit
// value the reader and the writer share is here; jam_records.h encodes and decodes the records.
// All numbers are little-endian; times are seconds since 1970 on the local clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "msgbase/attribute_bits.h"
#include "msgbase/message_header.h"

namespace msgbase::jam {

// File name extensions; the backend creates its files with lower-case names.
constexpr std::string_view kHeaderExt = ".jhr";
constexpr std::string_view kTextExt = ".jdt";
constexpr std::string_view kIndexExt = ".jdx";
constexpr std::string_view kLastReadExt = ".jlr";

// "JAM" and a zero byte, at the start of the base header and of every message header.
constexpr std::string_view kSignature{"JAM\0", 4};
constexpr size_t kSignatureSize = 4;

// The base header at the start of ".jhr".
constexpr size_t kBaseHeaderSize = 1024;
constexpr size_t kBaseDateCreatedOffset = 4;
constexpr size_t kBaseModCounterOffset = 8;
constexpr size_t kBaseActiveMsgsOffset = 12;
constexpr size_t kBasePasswordCrcOffset = 16;
constexpr size_t kBaseMsgNumOffset = 20;
constexpr size_t kBaseReservedOffset = 24;
constexpr size_t kBaseReservedSize = 1000;

// The fixed part of a message header; SubfieldLen bytes of subfields follow it.
constexpr size_t kMsgHeaderSize = 76;
constexpr size_t kMsgRevisionOffset = 4;
constexpr size_t kMsgSubfieldLenOffset = 8;
constexpr size_t kMsgTimesReadOffset = 12;
constexpr size_t kMsgIdCrcOffset = 16;
constexpr size_t kMsgReplyCrcOffset = 20;
constexpr size_t kMsgReplyToOffset = 24;
constexpr size_t kMsgReply1stOffset = 28;
constexpr size_t kMsgReplyNextOffset = 32;
constexpr size_t kMsgDateWrittenOffset = 36;
constexpr size_t kMsgDateReceivedOffset = 40;
constexpr size_t kMsgDateProcessedOffset = 44;
constexpr size_t kMsgNumberOffset = 48;
constexpr size_t kMsgAttributeOffset = 52;
constexpr size_t kMsgAttribute2Offset = 56;
constexpr size_t kMsgTextOffsetOffset = 60;
constexpr size_t kMsgTxtLenOffset = 64;
constexpr size_t kMsgPasswordCrcOffset = 68;
constexpr size_t kMsgCostOffset = 72;
constexpr uint16_t kRevision = 1;

// Subfields: LoID, HiID (always 0), DatLen, then DatLen bytes of text with no terminator. The
// subfields of one header are kept within kSubfieldAreaSize bytes, so a header is at most
// kMsgHeaderMaxSize bytes.
constexpr size_t kSubfieldHeadSize = 8;
constexpr size_t kSubfieldAreaSize = 8192;
constexpr size_t kMsgHeaderMaxSize = kMsgHeaderSize + kSubfieldAreaSize;

enum SubfieldKind : uint16_t {
  kOrigAddress = 0,
  kDestAddress = 1,
  kSenderName = 2,
  kReceiverName = 3,
  kMsgId = 4,
  kReplyId = 5,
  kSubjectLine = 6,
  kProgramId = 7,
  kTrace = 8,
  kAttachedFile = 9,
  kRequestedFile = 11,
  kOtherKludge = 2000,
  kSeenBy = 2001,
  kPathLine = 2002,
  kFlags = 2003,
};

// ".jdx": one record per message number; record n holds number BaseMsgNum + n.
constexpr size_t kIndexRecordSize = 8;
// ToCRC of an empty slot, and both fields of a record DeleteMessage empties.
constexpr uint32_t kEmptyCrc = 0xFFFFFFFF;
// HdrOffset with this bit set is an empty slot.
constexpr uint32_t kEmptyOffsetBit = 0x80000000;

// ".jlr": one record per user.
constexpr size_t kLastReadRecordSize = 16;

// PasswordCRC of a base or message without a password.
constexpr uint32_t kNoPassword = 0xFFFFFFFF;
// MSGIDcrc and REPLYcrc of a message without those control lines.
constexpr uint32_t kNoIdCrc = 0xFFFFFFFF;

// Bits of the header field Attribute.
enum AttributeFlag : uint32_t {
  kAttrLocal = 0x00000001,
  kAttrPrivate = 0x00000004,
  kAttrReceived = 0x00000008,
  kAttrSent = 0x00000010,
  kAttrKillSent = 0x00000020,
  kAttrHold = 0x00000080,
  kAttrCrash = 0x00000100,
  kAttrFileRequest = 0x00001000,
  kAttrFileAttach = 0x00002000,
  kAttrReceiptReq = 0x00010000,
  kAttrAuditReq = 0x00020000,
  kAttrTypeLocal = 0x00800000,
  kAttrTypeEcho = 0x01000000,
  kAttrTypeNet = 0x02000000,
  kAttrDeleted = 0x80000000,
};

// The interface's attributes in the header field Attribute. JAM has no is-receipt bit and keeps no
// export flag; deleted is set by DeleteMessage alone.
inline constexpr msgbase::AttributeBit kAttributeBits[] = {
    {Attribute::kLocal, kAttrLocal},
    {Attribute::kReceived, kAttrReceived},
    {Attribute::kPrivate, kAttrPrivate},
    {Attribute::kCrash, kAttrCrash},
    {Attribute::kKillSent, kAttrKillSent},
    {Attribute::kSent, kAttrSent},
    {Attribute::kFileAttach, kAttrFileAttach},
    {Attribute::kReceiptReq, kAttrReceiptReq},
    {Attribute::kAuditReq, kAttrAuditReq},
    {Attribute::kFileReq, kAttrFileRequest},
    {Attribute::kHold, kAttrHold},
};

// Widths the backend keeps.
constexpr size_t kNameWidth = 65;
constexpr size_t kSubjectWidth = 100;
constexpr size_t kAddressTextWidth = 128;
constexpr size_t kSearchNameWidth = 35;
constexpr size_t kProgramIdWidth = 40;
constexpr size_t kMsgIdWidth = 100;
constexpr size_t kPreludeLineWidth = 240;
constexpr size_t kBasePathWidth = 124;
constexpr size_t kDateTextWidth = 8;  // MM-DD-YY
constexpr size_t kTimeTextWidth = 5;  // HH:MM

// The header fields as the setters keep them.
inline constexpr HeaderFormat kHeaderFormat{
    .nameWidth = kNameWidth,
    .subjectWidth = kSubjectWidth,
    .dateWidth = kDateTextWidth,
    .timeWidth = kTimeTextWidth,
    .keepsCost = true,
    .keepsNextReply = true,
    .attributeBits = kAttributeBits,
};

// The control lines shown ahead of a message's text, as one buffer.
constexpr size_t kPreludeCapacity = 4097;

// The text of a message being written is gathered in memory up to this many characters; a longer
// text goes through a spill file.
constexpr size_t kTextBufferSize = 8192;
// Reading: the text window, and how far before the needed position it starts (so that a wrapped
// line can step back without a reload).
constexpr size_t kTextWindowSize = 8193;
constexpr int64_t kTextWindowLead = 80;
// Reading: the index window, and how many records before the needed one it starts.
constexpr size_t kIndexWindowRecords = 500;
constexpr int64_t kIndexWindowLead = 30;
// Last-read records are searched this many at a time.
constexpr size_t kLastReadBatch = 100;

// A base header or message header without its signature, or cut short: DOS "invalid data".
constexpr uint16_t kDamagedBase = 13;

}  // namespace msgbase::jam
