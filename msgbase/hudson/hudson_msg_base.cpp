// The area text and the fields of the current message (the one being built or the one last read).
#include "msgbase/hudson/hudson_msg_base.h"

#include "fidoutil/number_text.h"
#include "fidoutil/path_text.h"
#include "fidoutil/text.h"

namespace msgbase {

using namespace hudson;

namespace {
constexpr size_t kBoardDigits = 3;
constexpr size_t kMaxDirectoryLength = 50;
}  // namespace

void HudsonMsgBase::SetAreaPath(const std::string& areaText) {
  int32_t board = fido::TextToNumber(fido::CutTo(areaText, kBoardDigits));
  // Anything outside 0..65535 is as wrong as 201; OpenBase refuses every board outside 1..200.
  board_ = (board < 0 || board > 0xFFFF) ? 0 : static_cast<uint16_t>(board);
  directory_ =
      areaText.size() > kBoardDigits
          ? fido::CutTo(std::string_view(areaText).substr(kBoardDigits), kMaxDirectoryLength)
          : std::string();
  fido::AddBackslash(directory_);
}

std::string HudsonMsgBase::PathOf(const char* fileName) const { return directory_ + fileName; }

void HudsonMsgBase::SetFromName(const std::string& name) {
  header_.whoFrom = fido::CutTo(name, kNameWidth);
}
void HudsonMsgBase::SetToName(const std::string& name) {
  header_.whoTo = fido::CutTo(name, kNameWidth);
}
void HudsonMsgBase::SetSubject(const std::string& subject) {
  header_.subject = fido::CutTo(subject, kSubjectWidth);
}
void HudsonMsgBase::SetCost(uint16_t cost) { header_.cost = cost; }
void HudsonMsgBase::SetReplyTo(int32_t number) {
  header_.prevReply = static_cast<uint16_t>(number);
}
void HudsonMsgBase::SetFirstReply(int32_t number) {
  header_.nextReply = static_cast<uint16_t>(number);
}

// A malformed date is not repaired: only the separators are forced into place.
void HudsonMsgBase::SetDate(const std::string& date) {
  std::string text = fido::PadLeft(date, '0', kDateWidth);
  text[2] = '-';
  text[5] = '-';
  header_.postDate = text;
}

void HudsonMsgBase::SetTime(const std::string& time) {
  std::string text = fido::PadLeft(time, '0', kTimeWidth);
  text[2] = ':';
  header_.postTime = text;
}

uint32_t HudsonMsgBase::AttributeWord() const {
  return header_.msgAttr | uint32_t{header_.netAttr} << kNetAttrShift;
}

void HudsonMsgBase::SetAttributeWord(uint32_t word) {
  header_.msgAttr = static_cast<uint8_t>(word);
  header_.netAttr = static_cast<uint8_t>(word >> kNetAttrShift);
}

void HudsonMsgBase::SetAttribute(Attribute attribute, bool on) {
  if (attribute == Attribute::kExportPending) {
    exportPending_ = on;
  } else {
    SetAttributeWord(WithAttribute(kAttributeBits, AttributeWord(), attribute, on));
  }
}

bool HudsonMsgBase::HasAttribute(Attribute attribute) {
  switch (attribute) {
    case Attribute::kDeleted:
      return (header_.msgAttr & kMsgAttrDeleted) != 0;
    case Attribute::kExportPending:
      return exportPending_;
    default:
      return WordHasAttribute(kAttributeBits, AttributeWord(), attribute);
  }
}

void HudsonMsgBase::SetAreaKind(uint8_t kind) { areaKind_ = kind; }

std::string HudsonMsgBase::GetFromName() { return header_.whoFrom; }
std::string HudsonMsgBase::GetToName() { return header_.whoTo; }
std::string HudsonMsgBase::GetSubject() { return header_.subject; }
uint16_t HudsonMsgBase::GetCost() { return header_.cost; }
std::string HudsonMsgBase::GetDate() { return header_.postDate; }
std::string HudsonMsgBase::GetTime() { return header_.postTime; }
int32_t HudsonMsgBase::GetReplyTo() { return header_.prevReply; }
int32_t HudsonMsgBase::GetFirstReply() { return header_.nextReply; }
int32_t HudsonMsgBase::GetMsgNumber() { return header_.msgNum; }
uint16_t HudsonMsgBase::GetBoardNumber() { return header_.board; }

fido::FidoAddress HudsonMsgBase::GetOrigAddr() {
  if (!pointsKnown_) ReadPointsFromText();
  return {header_.origZone, header_.origNet, header_.origNode, origPoint_};
}
fido::FidoAddress HudsonMsgBase::GetDestAddr() {
  if (!pointsKnown_) ReadPointsFromText();
  return {header_.destZone, header_.destNet, header_.destNode, destPoint_};
}

}  // namespace msgbase
