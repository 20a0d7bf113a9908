// The Squish message base on disk: three files named by the base path plus ".sqd" (the base header,
// then the frames: one per message, and a chain of free frames), ".sqi" (one index record per
// message, in message order) and ".sql" (last-read numbers). Every size, offset, bit value and
// result code that the reader and the writer share is here; squish_records.h encodes and decodes
// the records. All numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "msgbase/attribute_bits.h"
#include "msgbase/message_header.h"

namespace msgbase::squish {

// File name extensions; the backend creates its files with lower-case names.
constexpr std::string_view kDataExt = ".sqd";
constexpr std::string_view kIndexExt = ".sqi";
constexpr std::string_view kLastReadExt = ".sql";

// The base header at offset 0 of ".sqd". Its first word gives its length: kBaseHeaderSize as this
// backend creates it, 0 read as kBaseHeaderSize; bytes past the fields are kept as they are.
constexpr size_t kBaseHeaderSize = 256;
constexpr size_t kBaseHeaderMaxSize = 356;
constexpr size_t kBaseLengthOffset = 0;
constexpr size_t kBaseNumMsgsOffset = 4;
constexpr size_t kBaseHighMsgOffset = 8;
constexpr size_t kBaseSkipMsgsOffset = 12;
constexpr size_t kBaseHighWaterOffset = 16;
constexpr size_t kBaseNextUmsgidOffset = 20;
constexpr size_t kBaseNameOffset = 24;
constexpr size_t kBaseNameFieldSize = 80;
constexpr size_t kBaseNameWidth = 77;  // characters kept of the base path
constexpr size_t kBaseBeginFrameOffset = 104;
constexpr size_t kBaseLastFrameOffset = 108;
constexpr size_t kBaseFreeFrameOffset = 112;
constexpr size_t kBaseLastFreeFrameOffset = 116;
constexpr size_t kBaseEndFrameOffset = 120;
constexpr size_t kBaseMaxMsgsOffset = 124;
constexpr size_t kBaseKeepDaysOffset = 128;
constexpr size_t kBaseFrameHeaderSizeOffset = 130;
constexpr size_t kBaseReservedOffset = 132;
constexpr size_t kBaseReservedSize = 124;
// The header must at least hold its fields.
constexpr size_t kBaseHeaderMinSize = kBaseReservedOffset;

// The frame header at the start of every frame. The base header may give a longer one (0 there
// means this size); its fields then come first.
constexpr size_t kFrameHeaderSize = 28;
constexpr size_t kFrameSignatureOffset = 0;
constexpr size_t kFrameNextOffset = 4;
constexpr size_t kFramePrevOffset = 8;
constexpr size_t kFrameLengthOffset = 12;
constexpr size_t kFrameMsgLengthOffset = 16;
constexpr size_t kFrameControlLengthOffset = 20;
constexpr size_t kFrameTypeOffset = 24;
constexpr size_t kFrameReservedOffset = 26;
constexpr uint32_t kFrameSignature = 0xAFAE4453;
enum FrameType : uint16_t {
  kMessageFrame = 0,
  kFreeFrame = 1,
};

// The message header record right after the frame header; the control information (of the
// length the frame header gives) and the text follow it.
constexpr size_t kXmsgSize = 238;
constexpr size_t kXmsgAttrOffset = 0;
constexpr size_t kXmsgFromOffset = 4;
constexpr size_t kXmsgToOffset = 40;
constexpr size_t kXmsgNameFieldSize = 36;
constexpr size_t kXmsgSubjectOffset = 76;
constexpr size_t kXmsgSubjectFieldSize = 72;
constexpr size_t kXmsgOrigOffset = 148;
constexpr size_t kXmsgDestOffset = 156;
constexpr size_t kXmsgDateWrittenOffset = 164;
constexpr size_t kXmsgDateArrivedOffset = 168;
constexpr size_t kXmsgUtcOffsetOffset = 172;
constexpr size_t kXmsgReplyToOffset = 174;
constexpr size_t kXmsgRepliesOffset = 178;
constexpr size_t kXmsgReplyCount = 9;
constexpr size_t kXmsgUmsgidOffset = 214;
constexpr size_t kXmsgDateStringOffset = 218;
constexpr size_t kXmsgDateStringFieldSize = 20;

// Widths of the texts as this backend writes and reads them: names keep 34 characters and one
// NUL, the subject 71; reading takes up to the field widths below.
constexpr size_t kNameWidth = 35;
constexpr size_t kSubjectWidth = 72;
constexpr size_t kDateStringWidth = 20;
// The message date and time texts as given to SetDate and SetTime.
constexpr size_t kDateTimeTextWidth = 8;
// The time text the interface answers: HH:MM.
constexpr size_t kTimeTextWidth = 5;
// The date string: "DD Mon YY  HH:MM:SS".
constexpr std::string_view kDateStringMask = "DD NNN YY  ";
constexpr std::string_view kDateStringSeconds = ":00";
// The search names kept by SeekFirstTo.
constexpr size_t kSearchNameWidth = 35;

// Bits of the attribute word.
enum AttributeFlag : uint32_t {
  kAttrPrivate = 0x00000001,
  kAttrCrash = 0x00000002,
  kAttrReceived = 0x00000004,
  kAttrSent = 0x00000008,
  kAttrFileAttach = 0x00000010,
  kAttrKillSent = 0x00000080,
  kAttrLocal = 0x00000100,
  kAttrHold = 0x00000200,
  kAttrFileRequest = 0x00000800,
  kAttrReceiptReq = 0x00001000,
  kAttrIsReceipt = 0x00002000,
  kAttrAuditReq = 0x00004000,
  kAttrScanned = 0x00010000,
};

// The interface's attributes in the attribute word. Export pending is the scanned bit clear;
// deleted is no bit, the frame leaves the message chain.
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
    {Attribute::kIsReceipt, kAttrIsReceipt},
    {Attribute::kFileReq, kAttrFileRequest},
    {Attribute::kHold, kAttrHold},
};

// The header fields as the setters keep them: a NUL always follows the texts within their fields;
// Squish keeps no cost and no next reply.
inline constexpr HeaderFormat kHeaderFormat{
    .nameWidth = kNameWidth - 1,
    .subjectWidth = kSubjectWidth - 1,
    .dateWidth = kDateTimeTextWidth,
    .timeWidth = kDateTimeTextWidth,
    .attributeBits = kAttributeBits,
};

// ".sqi": frame offset, UMSGID, hash of the addressee (bit 31 set for a message marked received).
constexpr size_t kIndexRecordSize = 12;
constexpr uint32_t kReceivedHashBit = 0x80000000;
// Only the base header's message count of records are in use; the records past them are left over
// (a deleting program may blank the last one: offset 0, UMSGID and hash kBlankUmsgid). A UMSGID is
// never kBlankUmsgid nor 0: a base whose next UMSGID would be refuses the store.
constexpr uint32_t kBlankUmsgid = 0xFFFFFFFF;

// ".sql": one UMSGID per user record number.
constexpr size_t kLastReadRecordSize = 4;

// The room a message's text (control lines included) is given at first; a longer one grows it,
// the format sets no limit.
constexpr size_t kTextBufferSize = 34000;
// Free frames the cache remembers.
constexpr size_t kFreeCacheEntries = 500;

// Result codes of this backend.
constexpr uint16_t kLockFailed = 5;      // the update lock could not be had
constexpr uint16_t kMessageGone = 13;    // the message to rewrite is no longer in the base
constexpr uint16_t kIndexNotOpen = 100;  // OpenBase: the ".sqi" cannot be opened
constexpr uint16_t kBaseIsOpen = 176;    // CreateBase on a base this object holds open
constexpr uint16_t kBaseFull = 101;      // a frame would end beyond 32-bit offsets (disk full)
constexpr uint16_t kIndexPositionFailed = 300;
constexpr uint16_t kNoIndex = 999;         // no index in memory
constexpr uint16_t kBadBaseHeader = 1001;  // a base-header or frame-header length out of range
constexpr uint16_t kNoUmsgidLeft = 1002;   // WriteMessage: every UMSGID of the base is given

}  // namespace msgbase::squish
