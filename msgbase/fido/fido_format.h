// The stored-message file of a *.MSG folder: a 190-byte header, then the text (lines ended by CR,
// closed by one NUL). Numbers are little-endian; the offsets are those of the header fields.
#pragma once

#include <cstdint>

#include "msgbase/attribute_bits.h"
#include "msgbase/message_header.h"

namespace msgbase::fido_format {

constexpr int32_t kHeaderSize = 190;

constexpr int32_t kFromName = 0;        // 36 bytes: 35 characters and a NUL
constexpr int32_t kToName = 36;         // 36 bytes
constexpr int32_t kSubject = 72;        // 72 bytes: 71 characters and a NUL
constexpr int32_t kDateField = 144;     // 20 bytes: "DD Mon YY  HH:MM:SS" and a NUL
constexpr int32_t kDateTimePart = 155;  // where the time part of the date field starts
constexpr int32_t kDateFieldNul = 163;
constexpr int32_t kTimesRead = 164;
constexpr int32_t kDestNode = 166;
constexpr int32_t kOrigNode = 168;
constexpr int32_t kCost = 170;
constexpr int32_t kOrigNet = 172;
constexpr int32_t kDestNet = 174;
constexpr int32_t kDateWritten = 176;  // packed date and time, date word first (date_stamp.h)
constexpr int32_t kDateArrived = 180;
constexpr int32_t kReplyTo = 184;
constexpr int32_t kAttributes = 186;
constexpr int32_t kFirstReply = 188;

constexpr int32_t kNameWidth = 35;
constexpr int32_t kSubjectWidth = 71;
constexpr int32_t kDateFieldSize = 20;
// The date and time texts given to SetDate and SetTime: MM-DD-YY, HH:MM.
constexpr size_t kDateTextWidth = 8;
constexpr size_t kTimeTextWidth = 5;

// Attribute word bits.
constexpr uint16_t kPrivate = 0x0001;
constexpr uint16_t kCrash = 0x0002;
constexpr uint16_t kReceived = 0x0004;
constexpr uint16_t kSent = 0x0008;
constexpr uint16_t kFileAttach = 0x0010;
constexpr uint16_t kKillSent = 0x0080;
constexpr uint16_t kLocal = 0x0100;
constexpr uint16_t kHold = 0x0200;
constexpr uint16_t kFileRequest = 0x0800;
constexpr uint16_t kReceiptRequest = 0x1000;
constexpr uint16_t kIsReceipt = 0x2000;
constexpr uint16_t kAuditRequest = 0x4000;

// The interface's attributes in the attribute word. Deleted and export pending have no bit: a
// deleted message has no file, and the folder keeps no export flag.
inline constexpr AttributeBit kAttributeBits[] = {
    {Attribute::kLocal, kLocal},
    {Attribute::kReceived, kReceived},
    {Attribute::kPrivate, kPrivate},
    {Attribute::kCrash, kCrash},
    {Attribute::kKillSent, kKillSent},
    {Attribute::kSent, kSent},
    {Attribute::kFileAttach, kFileAttach},
    {Attribute::kReceiptReq, kReceiptRequest},
    {Attribute::kAuditReq, kAuditRequest},
    {Attribute::kIsReceipt, kIsReceipt},
    {Attribute::kFileReq, kFileRequest},
    {Attribute::kHold, kHold},
};

// The header value keeps the date and time texts and the addresses as the header and the control
// lines give them; every other field is written into the message file and read back from it.
inline constexpr HeaderFormat kHeaderFormat{
    .dateWidth = kDateTextWidth,
    .timeWidth = kTimeTextWidth,
    .attributeBits = kAttributeBits,
};

// Message numbers a folder can hold; other numbers in file names are not part of the area.
constexpr int32_t kFirstNumber = 1;
constexpr int32_t kLastNumber = 31999;

// The last-read file: one 16-bit word per user record. Found in any case, created lower-case.
constexpr const char* kLastReadName = "lastread";

}  // namespace msgbase::fido_format
