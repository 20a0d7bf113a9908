// The Ezycom message base on disk. Every area n (1 to 999) is a pair of files in a folder of the
// message directory D, and four files are shared by all areas:
//
//   D/areaK/msghNNN.bbs  one 186-byte header record per message, message n at record n - 1
//   D/areaK/msgtNNN.bbs  the texts, each at the offset and for the length its header gives
//   D/msgfast.bbs        8-byte addressee records, one per message written not yet received
//   D/msgexprt.bbs       one byte per area: 1 when a message waits for export
//   D/msgcount.bbs       one 16-bit message count per area
//   lastcomb.bbs         last-read words, one record per user (in the folder EzyLastReadPath)
//
// K is (n - 1) div 100 + 1, NNN the area number in three digits. The sizes, offsets, bit values and
// result codes that the writer and the reader share are here. All numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "msgbase/attribute_bits.h"
#include "msgbase/message_header.h"

namespace msgbase::ezycom {

// The area numbers the file names can tell apart.
constexpr int32_t kFirstArea = 1;
constexpr int32_t kLastArea = 999;
constexpr int32_t kAreasPerFolder = 100;
constexpr size_t kAreaNumberDigits = 3;
// The area text: the area number in its first characters, then the message directory.
constexpr size_t kAreaNumberLength = 4;
constexpr size_t kMessageDirectoryLength = 110;

// Names. New files and folders get lower-case names; existing ones are found whatever their case.
constexpr const char* kAreaFolderPrefix = "area";
constexpr const char* kHeaderFilePrefix = "msgh";
constexpr const char* kTextFilePrefix = "msgt";
constexpr const char* kAreaFileExtension = ".bbs";
constexpr const char* kFastFileName = "msgfast.bbs";
constexpr const char* kExportFileName = "msgexprt.bbs";
constexpr const char* kCountFileName = "msgcount.bbs";
constexpr const char* kLastReadFileName = "lastcomb.bbs";

// The header record.
constexpr size_t kHeaderRecordSize = 186;
constexpr size_t kReplyToOffset = 0;     // 16 bits: the low bits of the message number
constexpr size_t kFirstReplyOffset = 2;  // 16 bits
constexpr size_t kTextOffsetOffset = 4;  // 32 bits, signed
constexpr size_t kTextLengthOffset = 8;  // 32 bits, signed
constexpr size_t kDestAddrOffset = 12;   // zone, net, node, point: 16 bits each
constexpr size_t kOrigAddrOffset = 20;
constexpr size_t kCostOffset = 28;
constexpr size_t kMsgAttrOffset = 30;
constexpr size_t kNetAttrOffset = 31;
constexpr size_t kUnusedOffset = 32;    // one byte this backend leaves alone
constexpr size_t kWrittenOffset = 33;   // PackedDateTime, the time word first
constexpr size_t kReceivedOffset = 37;  // the same value as written
constexpr size_t kToNameOffset = 41;    // a length byte and kNameWidth characters
constexpr size_t kFromNameOffset = 77;
constexpr size_t kSubjectOffset = 113;  // a length byte and kSubjectWidth characters
constexpr size_t kNameWidth = 35;
constexpr size_t kSubjectWidth = 72;

// Message attributes (byte kMsgAttrOffset).
constexpr uint8_t kAttrDeleted = 0x01;
constexpr uint8_t kAttrNetExport = 0x02;  // export pending in a netmail area
constexpr uint8_t kAttrPrivate = 0x08;
constexpr uint8_t kAttrReceived = 0x10;
constexpr uint8_t kAttrEchoExport = 0x20;  // export pending in an echomail area
constexpr uint8_t kAttrLocal = 0x40;

// Network attributes (byte kNetAttrOffset). The format has no bit for an audit request.
constexpr uint8_t kNetKillSent = 0x01;
constexpr uint8_t kNetSent = 0x02;
constexpr uint8_t kNetFileAttach = 0x04;
constexpr uint8_t kNetCrash = 0x08;
constexpr uint8_t kNetFileRequest = 0x10;
constexpr uint8_t kNetReceiptRequest = 0x20;
constexpr uint8_t kNetIsReceipt = 0x80;

// The interface's attributes in the little-endian word at kMsgAttrOffset: the message attributes
// in its low byte, the network attributes in its high byte. The format has no bit for hold nor
// for an audit request: those are not kept, setting them does nothing and a message read never
// has them. Deleted is set by DeleteMessage alone; the export bit depends on the area kind.
static_assert(kNetAttrOffset == kMsgAttrOffset + 1);
constexpr uint32_t kNetAttrShift = 8;
inline constexpr AttributeBit kAttributeBits[] = {
    {Attribute::kLocal, kAttrLocal},
    {Attribute::kReceived, kAttrReceived},
    {Attribute::kPrivate, kAttrPrivate},
    {Attribute::kCrash, uint32_t{kNetCrash} << kNetAttrShift},
    {Attribute::kKillSent, uint32_t{kNetKillSent} << kNetAttrShift},
    {Attribute::kSent, uint32_t{kNetSent} << kNetAttrShift},
    {Attribute::kFileAttach, uint32_t{kNetFileAttach} << kNetAttrShift},
    {Attribute::kReceiptReq, uint32_t{kNetReceiptRequest} << kNetAttrShift},
    {Attribute::kIsReceipt, uint32_t{kNetIsReceipt} << kNetAttrShift},
    {Attribute::kFileReq, uint32_t{kNetFileRequest} << kNetAttrShift},
};

// The header fields as the setters keep them: the reply numbers are words; the date and time
// texts are kept as given until WriteMessage packs them.
inline constexpr HeaderFormat kHeaderFormat{
    .nameWidth = kNameWidth,
    .subjectWidth = kSubjectWidth,
    .keepsCost = true,
    .shortReplyNumbers = true,
    .attributeBits = kAttributeBits,
};

// The dates are read back as the message date text and the time text, the first characters
// (HH:MM) of the packed value's HH:MM:SS.
constexpr size_t kTimeTextLength = 5;

// The text. A text is held in a buffer of kTextBufferSize bytes and stored ending with CR and NUL,
// both counted in its length; a reader takes at most kReadTextLimit bytes of it.
constexpr size_t kTextBufferSize = 16001;
constexpr size_t kReadTextLimit = 16000;

// msgfast.bbs: the CRC-32 register over the upper-case addressee (started at all ones, not
// inverted at the end), the area number, the low 16 bits of the message number.
constexpr size_t kFastRecordSize = 8;
constexpr size_t kFastCrcOffset = 0;
constexpr size_t kFastAreaOffset = 4;
constexpr size_t kFastNumberOffset = 6;

// msgexprt.bbs and msgcount.bbs as a new message directory gets them.
constexpr size_t kExportFileSize = 1024;  // byte n - 1 for area n
constexpr uint8_t kExportWaiting = 1;
constexpr size_t kCountFileSize = 2048;  // word n - 1 for area n
constexpr size_t kCountSize = 2;

// lastcomb.bbs: in each user's record, area n's word is at 2 × (n + (n - 1) div 16): every group
// of 16 areas is preceded by one word this backend does not touch. The word holds the last-read
// number plus 1; 0 there means the user has read nothing.
constexpr int32_t kLastReadGroup = 16;
constexpr size_t kLastReadWordSize = 2;

// Result codes of this backend.
constexpr uint16_t kAppendDenied = 5;         // the text file stayed held by another writer
constexpr uint16_t kNoCurrentMessage = 13;    // no message stands where the operation needs one
constexpr uint16_t kTextBeyondFile = 400;     // a header's text offset lies beyond the text file
constexpr uint16_t kNoSuchArea = 5001;        // the area text names an area outside 1 to 999
constexpr uint16_t kNoLastReadRecord = 5002;  // a user past the first with no record size set

}  // namespace msgbase::ezycom
