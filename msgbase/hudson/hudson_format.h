// The Hudson message base on disk: one set of files in one directory holds the messages of all
// boards (1 to 200). The record sizes, field offsets, bit values and fixed texts live here, shared
// by the code that writes a base and the code that reads it; records are encoded and decoded field
// by field, little-endian.
//
//   msginfo.bbs   one record: lowest and highest message number, counters per board
//   msgidx.bbs    one record per message: number and board      } parallel to msghdr.bbs,
//   msgtoidx.bbs  one record per message: the addressee         } record for record
//   msghdr.bbs    one record per message: the header
//   msgtxt.bbs    text blocks: a length byte and up to 255 characters
//   echomail.bbs, netmail.bbs   header record numbers still to be exported
//   lastread.bbs  one record per user: last-read number per board
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/attribute_bits.h"
#include "msgbase/message_header.h"

namespace msgbase::hudson {

// File names. New files get lower-case names; existing ones are found whatever their case.
inline constexpr const char* kInfoFileName = "msginfo.bbs";
inline constexpr const char* kIndexFileName = "msgidx.bbs";
inline constexpr const char* kToIndexFileName = "msgtoidx.bbs";
inline constexpr const char* kHeaderFileName = "msghdr.bbs";
inline constexpr const char* kTextFileName = "msgtxt.bbs";
inline constexpr const char* kEchoExportFileName = "echomail.bbs";
inline constexpr const char* kNetExportFileName = "netmail.bbs";
inline constexpr const char* kLastReadFileName = "lastread.bbs";

// Record sizes.
inline constexpr size_t kInfoRecordSize = 406;
inline constexpr size_t kIndexRecordSize = 3;
inline constexpr size_t kToIndexRecordSize = 36;
inline constexpr size_t kHeaderRecordSize = 187;
inline constexpr size_t kTextBlockSize = 256;
inline constexpr size_t kExportRecordSize = 2;
inline constexpr size_t kLastReadRecordSize = 400;

inline constexpr uint16_t kBoardCount = 200;
// An area text begins with the board number in three characters ("005").
inline constexpr size_t kBoardDigits = 3;

// Base information (msginfo.bbs).
inline constexpr size_t kInfoLowMsgOffset = 0;
inline constexpr size_t kInfoHighMsgOffset = 2;
inline constexpr size_t kInfoTotalMsgsOffset = 4;
inline constexpr size_t kInfoActiveMsgsOffset = 6;  // 200 entries of 2 bytes, board 1 first

// The update lock: two bytes just past the information record. One kind of writer locks byte 406,
// the other byte 407; taking both excludes either kind.
inline constexpr int64_t kLockOffset = 406;
inline constexpr int64_t kLockLength = 2;

// Index record (msgidx.bbs).
inline constexpr size_t kIndexMsgNumOffset = 0;
inline constexpr size_t kIndexBoardOffset = 2;
inline constexpr uint16_t kDeletedMsgNum = 0xFFFF;

// Header record (msghdr.bbs).
inline constexpr size_t kHeaderMsgNumOffset = 0;
inline constexpr size_t kHeaderPrevReplyOffset = 2;
inline constexpr size_t kHeaderNextReplyOffset = 4;
inline constexpr size_t kHeaderTimesReadOffset = 6;
inline constexpr size_t kHeaderStartBlockOffset = 8;
inline constexpr size_t kHeaderNumBlocksOffset = 10;
inline constexpr size_t kHeaderDestNetOffset = 12;
inline constexpr size_t kHeaderDestNodeOffset = 14;
inline constexpr size_t kHeaderOrigNetOffset = 16;
inline constexpr size_t kHeaderOrigNodeOffset = 18;
inline constexpr size_t kHeaderDestZoneOffset = 20;
inline constexpr size_t kHeaderOrigZoneOffset = 21;
inline constexpr size_t kHeaderCostOffset = 22;
inline constexpr size_t kHeaderMsgAttrOffset = 24;
inline constexpr size_t kHeaderNetAttrOffset = 25;
inline constexpr size_t kHeaderBoardOffset = 26;
inline constexpr size_t kHeaderPostTimeOffset = 27;
inline constexpr size_t kHeaderPostDateOffset = 33;
inline constexpr size_t kHeaderWhoToOffset = 42;
inline constexpr size_t kHeaderWhoFromOffset = 78;
inline constexpr size_t kHeaderSubjectOffset = 114;

// Widths of the text fields (characters; each field has a length byte in front).
inline constexpr size_t kTimeWidth = 5;
inline constexpr size_t kDateWidth = 8;
inline constexpr size_t kNameWidth = 35;
inline constexpr size_t kSubjectWidth = 72;

// Text blocks (msgtxt.bbs).
inline constexpr size_t kBlockCapacity = 255;      // characters after the length byte
inline constexpr uint16_t kMaxMessageBlocks = 64;  // blocks of one message kept in memory
inline constexpr uint32_t kMaxTextBlocks = 65280;  // beyond this the text file is full

// MsgAttr bits.
inline constexpr uint8_t kMsgAttrDeleted = 0x01;
inline constexpr uint8_t kMsgAttrNetExport = 0x02;
inline constexpr uint8_t kMsgAttrNetmail = 0x04;
inline constexpr uint8_t kMsgAttrPrivate = 0x08;
inline constexpr uint8_t kMsgAttrReceived = 0x10;
inline constexpr uint8_t kMsgAttrEchoExport = 0x20;
inline constexpr uint8_t kMsgAttrLocal = 0x40;

// NetAttr bits.
inline constexpr uint8_t kNetAttrKillSent = 0x01;
inline constexpr uint8_t kNetAttrSent = 0x02;
inline constexpr uint8_t kNetAttrFileAttach = 0x04;
inline constexpr uint8_t kNetAttrCrash = 0x08;
inline constexpr uint8_t kNetAttrReceiptReq = 0x10;
inline constexpr uint8_t kNetAttrAuditReq = 0x20;
inline constexpr uint8_t kNetAttrIsReceipt = 0x40;
inline constexpr uint8_t kNetAttrFileReq = 0x80;

// The interface's attributes in the word MsgAttr | NetAttr << 8. The format has no hold bit, so
// hold is not kept: setting it does nothing and a message read never has it. Deleted is set by
// DeleteMessage alone; export pending describes the message being built (the export lists).
inline constexpr uint32_t kNetAttrShift = 8;
inline constexpr AttributeBit kAttributeBits[] = {
    {Attribute::kLocal, kMsgAttrLocal},
    {Attribute::kReceived, kMsgAttrReceived},
    {Attribute::kPrivate, kMsgAttrPrivate},
    {Attribute::kCrash, uint32_t{kNetAttrCrash} << kNetAttrShift},
    {Attribute::kKillSent, uint32_t{kNetAttrKillSent} << kNetAttrShift},
    {Attribute::kSent, uint32_t{kNetAttrSent} << kNetAttrShift},
    {Attribute::kFileAttach, uint32_t{kNetAttrFileAttach} << kNetAttrShift},
    {Attribute::kReceiptReq, uint32_t{kNetAttrReceiptReq} << kNetAttrShift},
    {Attribute::kAuditReq, uint32_t{kNetAttrAuditReq} << kNetAttrShift},
    {Attribute::kIsReceipt, uint32_t{kNetAttrIsReceipt} << kNetAttrShift},
    {Attribute::kFileReq, uint32_t{kNetAttrFileReq} << kNetAttrShift},
};

// The header fields as the setters keep them: the reply numbers are words. The date and time are
// padded and fixed by the backend's own setters.
inline constexpr HeaderFormat kHeaderFormat{
    .nameWidth = kNameWidth,
    .subjectWidth = kSubjectWidth,
    .keepsCost = true,
    .shortReplyNumbers = true,
    .attributeBits = kAttributeBits,
};

// Fixed texts.
inline constexpr const char* kReceivedAddressee = "* Received *";
inline constexpr const char* kDeletedAddressee = "* Deleted *";
inline constexpr const char* kBlankField = "* Blank *";
inline constexpr const char* kBlankDate = "00-00-00";
inline constexpr const char* kBlankTime = "00:00";
// Control lines that carry the point addresses of netmail, which the header has no room for.
inline constexpr std::string_view kToPointKludge = "\001TOPT ";
inline constexpr std::string_view kFromPointKludge = "\001FMPT ";

// Result codes of this backend besides the DOS error numbers.
inline constexpr uint16_t kInfoUnreadable = 1;  // OpenBase cannot read msginfo.bbs
inline constexpr uint16_t kLockNotTaken = 5;    // the update lock is held elsewhere
inline constexpr uint16_t kBaseFull = 99;       // msgtxt.bbs or the message numbers are used up
inline constexpr uint16_t kWindowUnreadable = 1000;   // an index or addressee window cannot be read
inline constexpr uint16_t kTextShort = 1111;          // fewer text blocks than the header gives
inline constexpr uint16_t kTextUnseekable = 2222;     // msgtxt.bbs cannot be positioned
inline constexpr uint16_t kFilesInconsistent = 5000;  // the five files do not fit together
inline constexpr uint16_t kNoSuchBoard = 5001;        // the area names a board outside 1 to 200

struct BaseInfo {
  uint16_t lowMsg = 0;
  uint16_t highMsg = 0;
  uint16_t totalMsgs = 0;
  std::array<uint16_t, kBoardCount> activeMsgs{};  // [0] is board 1
};

struct IndexRecord {
  uint16_t msgNum = 0;
  uint8_t board = 0;
};

struct Header {
  uint16_t msgNum = 0;
  uint16_t prevReply = 0;
  uint16_t nextReply = 0;
  uint16_t timesRead = 0;
  uint16_t startBlock = 0;
  uint16_t numBlocks = 0;
  uint16_t destNet = 0;
  uint16_t destNode = 0;
  uint16_t origNet = 0;
  uint16_t origNode = 0;
  uint8_t destZone = 0;
  uint8_t origZone = 0;
  uint16_t cost = 0;
  uint8_t msgAttr = 0;
  uint8_t netAttr = 0;
  uint8_t board = 0;
  std::string postTime;
  std::string postDate;
  std::string whoTo;
  std::string whoFrom;
  std::string subject;
};

// A last-read record: the user's last-read message number per board, [0] for board 1.
using LastReadRecord = std::array<uint16_t, kBoardCount>;

// Encoders give exactly the record size; decoders take the bytes of one record (a short buffer
// reads as zeros, a length byte beyond its field is cut to the field).
std::string EncodeBaseInfo(const BaseInfo& info);
BaseInfo DecodeBaseInfo(std::string_view bytes);

std::string EncodeIndexRecord(const IndexRecord& record);
IndexRecord DecodeIndexRecord(std::string_view bytes);

std::string EncodeAddressee(std::string_view name);
std::string DecodeAddressee(std::string_view bytes);

std::string EncodeHeader(const Header& header);
Header DecodeHeader(std::string_view bytes);

// A block of up to 255 characters; the unused rest is zero.
std::string EncodeTextBlock(std::string_view characters);
std::string DecodeTextBlock(std::string_view bytes);

std::string EncodeLastRead(const LastReadRecord& record);
LastReadRecord DecodeLastRead(std::string_view bytes);

inline constexpr bool IsBoardNumber(unsigned board) { return board >= 1 && board <= kBoardCount; }

// Entry of board `board` (1 to 200) in a per-board table, or nullptr for any other number, so a
// damaged record or a wrong area never reaches outside the table.
uint16_t* BoardEntry(std::array<uint16_t, kBoardCount>& table, unsigned board);

}  // namespace msgbase::hudson
