// The area text and the file names; the fields of the message being built or read.
#include "msgbase/ezycom/ezycom_msg_base.h"

#include "fidoutil/date_text.h"
#include "fidoutil/number_text.h"
#include "fidoutil/path_text.h"
#include "fidoutil/text.h"

namespace msgbase {

using namespace ezycom;

// Turns the area text into an area number and a directory, derives the file names, and carries
// header fields between the raw record and the core's header value. SetAreaPath must come first,
// because the path helpers only join what it left in the members. LoadRecordFields and
// StoreRecordFields are the two directions between header_ and Fields(); the attribute methods
// work on Fields() alone, so a change reaches the record only through StoreRecordFields. The date
// and time come straight from header_.
void EzyMsgBase::SetAreaPath(const std::string& areaText) {
  area_ = fido::TextToNumber(fido::CutTo(areaText, kAreaNumberLength));
  messageDirectory_ = areaText.size() > kAreaNumberLength
                          ? fido::CutTo(areaText.substr(kAreaNumberLength), kMessageDirectoryLength)
                          : std::string();
  fido::AddBackslash(messageDirectory_);
  // Cleared first, so an area number out of range does not keep the folder of the area set before.
  areaDirectory_.clear();
  if (HasAreaNumber()) {
    // Area 100 gives 99 / 100 + 1 = 1 and so area1; area 101 gives area2.
    areaDirectory_ = fido::WithBackslash(messageDirectory_ + kAreaFolderPrefix +
                                         fido::NumberText((area_ - 1) / kAreasPerFolder + 1));
  }
}

bool EzyMsgBase::HasAreaNumber() const { return area_ >= kFirstArea && area_ <= kLastArea; }

std::string EzyMsgBase::AreaFilePath(const char* prefix) const {
  return areaDirectory_ + prefix + fido::ZeroPad(area_, kAreaNumberDigits) + kAreaFileExtension;
}

std::string EzyMsgBase::HeaderPath() const { return AreaFilePath(kHeaderFilePrefix); }
std::string EzyMsgBase::TextPath() const { return AreaFilePath(kTextFilePrefix); }
std::string EzyMsgBase::SharedPath(const char* name) const { return messageDirectory_ + name; }

void EzyMsgBase::LoadRecordFields() {
  MessageHeader& h = Fields();
  h.fromName = header_.Text(kFromNameOffset, kNameWidth);
  h.toName = header_.Text(kToNameOffset, kNameWidth);
  h.subject = header_.Text(kSubjectOffset, kSubjectWidth);
  h.orig = header_.Address(kOrigAddrOffset);
  h.dest = header_.Address(kDestAddrOffset);
  h.replyTo = header_.U16(kReplyToOffset);
  h.firstReply = header_.U16(kFirstReplyOffset);
  h.cost = header_.U16(kCostOffset);
  // One word takes in both attribute bytes, the network byte on top: kNetCrash, 0x08 in its own
  // byte, arrives as 0x0800.
  h.attributes = header_.U16(kMsgAttrOffset);
}

void EzyMsgBase::StoreRecordFields() {
  const MessageHeader& h = Fields();
  const auto storeText = [this](size_t offset, size_t width, const std::string& text) {
    if (header_.Text(offset, width) != text) header_.SetText(offset, width, text);
  };
  storeText(kFromNameOffset, kNameWidth, h.fromName);
  storeText(kToNameOffset, kNameWidth, h.toName);
  storeText(kSubjectOffset, kSubjectWidth, h.subject);
  header_.SetAddress(kOrigAddrOffset, h.orig);
  header_.SetAddress(kDestAddrOffset, h.dest);
  // Only the low 16 bits fit the record: a reply to message 65537 is stored as 1.
  header_.SetU16(kReplyToOffset, static_cast<uint16_t>(h.replyTo));
  header_.SetU16(kFirstReplyOffset, static_cast<uint16_t>(h.firstReply));
  header_.SetU16(kCostOffset, static_cast<uint16_t>(h.cost));
  header_.SetU16(kMsgAttrOffset, static_cast<uint16_t>(h.attributes));
}

// The export bit depends on the kind of area; a local area has none.
uint8_t EzyMsgBase::ExportAttribute() const {
  switch (areaKind_) {
    case kEchoArea:
      return kAttrEchoExport;
    case kNetmailArea:
      return kAttrNetExport;
    default:
      return 0;
  }
}

void EzyMsgBase::SetAttribute(Attribute attribute, bool on) {
  if (attribute == Attribute::kExportPending) {
    // The export bit lies in the word's low byte, the message attributes.
    uint32_t& word = Fields().attributes;
    // For bit 0x20 the clearing mask is 0xFFFFFFDF, so the network attributes in the high byte
    // stay as they were.
    if (const uint8_t bit = ExportAttribute()) word = on ? (word | bit) : (word & ~uint32_t{bit});
  } else {
    MsgBase::SetAttribute(attribute, on);
  }
}

bool EzyMsgBase::HasAttribute(Attribute attribute) {
  switch (attribute) {
    case Attribute::kDeleted:
      // Tested here because kAttributeBits, the table handed to the base class, has no entry for
      // the deleted bit.
      return (Fields().attributes & kAttrDeleted) != 0;
    case Attribute::kExportPending:
      // Only the current kind's bit counts: 0x20 in a netmail area reads as not pending.
      return (Fields().attributes & ExportAttribute()) != 0;
    default:
      return MsgBase::HasAttribute(attribute);
  }
}

std::string EzyMsgBase::GetDate() { return fido::PackedToDateText(header_.U32(kWrittenOffset)); }
std::string EzyMsgBase::GetTime() {
  return fido::CutTo(fido::PackedToTimeText(header_.U32(kWrittenOffset)), kTimeTextLength);
}
int32_t EzyMsgBase::GetMsgNumber() { return current_; }

void EzyMsgBase::SetAreaKind(uint8_t kind) { areaKind_ = kind; }
uint16_t EzyMsgBase::GetBoardNumber() { return HasAreaNumber() ? static_cast<uint16_t>(area_) : 0; }

}  // namespace msgbase
