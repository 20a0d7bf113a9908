// The area text and the file names; the fields of the message being built or read.
#include "msgbase/ezycom/ezycom_msg_base.h"

#include "fidoutil/date_text.h"
#include "fidoutil/number_text.h"
#include "fidoutil/path_text.h"
#include "fidoutil/text.h"

namespace msgbase {

using namespace ezycom;

void EzyMsgBase::SetAreaPath(const std::string& areaText) {
  area_ = fido::TextToNumber(fido::CutTo(areaText, kAreaNumberLength));
  messageDirectory_ = areaText.size() > kAreaNumberLength
                          ? fido::CutTo(areaText.substr(kAreaNumberLength), kMessageDirectoryLength)
                          : std::string();
  fido::AddBackslash(messageDirectory_);
  areaDirectory_.clear();
  if (HasAreaNumber()) {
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

void EzyMsgBase::SetDestAddr(const fido::FidoAddress& a) { header_.SetAddress(kDestAddrOffset, a); }
void EzyMsgBase::SetOrigAddr(const fido::FidoAddress& a) { header_.SetAddress(kOrigAddrOffset, a); }
void EzyMsgBase::SetFromName(const std::string& name) {
  header_.SetText(kFromNameOffset, kNameWidth, name);
}
void EzyMsgBase::SetToName(const std::string& name) {
  header_.SetText(kToNameOffset, kNameWidth, name);
}
void EzyMsgBase::SetSubject(const std::string& subject) {
  header_.SetText(kSubjectOffset, kSubjectWidth, subject);
}
void EzyMsgBase::SetCost(uint16_t cost) { header_.SetU16(kCostOffset, cost); }
void EzyMsgBase::SetReplyTo(int32_t number) {
  header_.SetU16(kReplyToOffset, static_cast<uint16_t>(number));
}
void EzyMsgBase::SetFirstReply(int32_t number) {
  header_.SetU16(kFirstReplyOffset, static_cast<uint16_t>(number));
}
void EzyMsgBase::SetDate(const std::string& date) { date_ = date; }
void EzyMsgBase::SetTime(const std::string& time) { time_ = time; }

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
    if (const uint8_t bit = ExportAttribute()) header_.SetBit(kMsgAttrOffset, bit, on);
  } else {
    const uint32_t word = header_.U16(kMsgAttrOffset);
    header_.SetU16(kMsgAttrOffset,
                   static_cast<uint16_t>(WithAttribute(kAttributeBits, word, attribute, on)));
  }
}

bool EzyMsgBase::HasAttribute(Attribute attribute) {
  switch (attribute) {
    case Attribute::kDeleted:
      return header_.Bit(kMsgAttrOffset, kAttrDeleted);
    case Attribute::kExportPending: {
      const uint8_t bit = ExportAttribute();
      return bit != 0 && header_.Bit(kMsgAttrOffset, bit);
    }
    default:
      return WordHasAttribute(kAttributeBits, header_.U16(kMsgAttrOffset), attribute);
  }
}

std::string EzyMsgBase::GetFromName() { return header_.Text(kFromNameOffset, kNameWidth); }
std::string EzyMsgBase::GetToName() { return header_.Text(kToNameOffset, kNameWidth); }
std::string EzyMsgBase::GetSubject() { return header_.Text(kSubjectOffset, kSubjectWidth); }
uint16_t EzyMsgBase::GetCost() { return header_.U16(kCostOffset); }
std::string EzyMsgBase::GetDate() { return fido::PackedToDateText(header_.U32(kWrittenOffset)); }
std::string EzyMsgBase::GetTime() {
  return fido::CutTo(fido::PackedToTimeText(header_.U32(kWrittenOffset)), kTimeTextLength);
}
int32_t EzyMsgBase::GetReplyTo() { return header_.U16(kReplyToOffset); }
int32_t EzyMsgBase::GetFirstReply() { return header_.U16(kFirstReplyOffset); }
int32_t EzyMsgBase::GetMsgNumber() { return current_; }
fido::FidoAddress EzyMsgBase::GetOrigAddr() { return header_.Address(kOrigAddrOffset); }
fido::FidoAddress EzyMsgBase::GetDestAddr() { return header_.Address(kDestAddrOffset); }

void EzyMsgBase::SetAreaKind(uint8_t kind) { areaKind_ = kind; }
uint16_t EzyMsgBase::GetBoardNumber() { return HasAreaNumber() ? static_cast<uint16_t>(area_) : 0; }

}  // namespace msgbase
