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

void SetAttr(uint8_t& byte, uint8_t bit, bool on) {
  // Only the given bit changes: 0x48 with bit 0x08 switched off becomes 0x40.
  byte = on ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
}
}  // namespace

void HudsonMsgBase::SetAreaPath(const std::string& areaText) {
  // The first three characters are the board and the rest is the directory: 012C:\BASE gives board
  // 12 and C:\BASE.
  int32_t board = fido::TextToNumber(fido::CutTo(areaText, kBoardDigits));
  // Anything outside 0..65535 is as wrong as 201; OpenBase refuses every board outside 1..200.
  board_ = (board < 0 || board > 0xFFFF) ? 0 : static_cast<uint16_t>(board);
  // The length test also guards substr, which throws when its start lies beyond the end of the
  // text.
  directory_ =
      areaText.size() > kBoardDigits
          ? fido::CutTo(std::string_view(areaText).substr(kBoardDigits), kMaxDirectoryLength)
          : std::string();
  // PathOf joins directory and file name without a separator, so the directory has to bring its
  // own. This comes after the cut to 50 characters, which could otherwise take the backslash away
  // again.
  fido::AddBackslash(directory_);
}

std::string HudsonMsgBase::PathOf(const char* fileName) const { return directory_ + fileName; }

void HudsonMsgBase::SetFromName(const std::string& name) {
  // Cutting to the field width here means that GetFromName gives the text as the record can hold
  // it, even before the message is stored.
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
  // The record keeps 16 bits of the number, so callers stay within 0 to 65535; 65537 would be kept
  // as 1.
  header_.prevReply = static_cast<uint16_t>(number);
}
void HudsonMsgBase::SetFirstReply(int32_t number) {
  header_.nextReply = static_cast<uint16_t>(number);
}

// A malformed date is not repaired: only the separators are forced into place.
void HudsonMsgBase::SetDate(const std::string& date) {
  // Padding comes before the separators because positions 2 and 5 must exist: 1-02-03 becomes
  // 01-02-03, and an empty date becomes 00-00-00.
  std::string text = fido::PadLeft(date, '0', kDateWidth);
  text[2] = '-';
  text[5] = '-';
  header_.postDate = text;
}

void HudsonMsgBase::SetTime(const std::string& time) {
  // 9:05 becomes 09:05. The colon replaces whatever stands third, so 0905 is padded to 00905 and
  // ends as 00:05.
  std::string text = fido::PadLeft(time, '0', kTimeWidth);
  text[2] = ':';
  header_.postTime = text;
}

// The flags are spread over two bytes that reuse the same bit values: 0x40 is kMsgAttrLocal in
// msgAttr but kNetAttrIsReceipt in netAttr. Each constant must therefore go with its own byte,
// here and in the matching getters.
void HudsonMsgBase::SetLocal(bool on) { SetAttr(header_.msgAttr, kMsgAttrLocal, on); }
void HudsonMsgBase::SetReceived(bool on) { SetAttr(header_.msgAttr, kMsgAttrReceived, on); }
void HudsonMsgBase::SetPrivate(bool on) { SetAttr(header_.msgAttr, kMsgAttrPrivate, on); }
void HudsonMsgBase::SetCrash(bool on) { SetAttr(header_.netAttr, kNetAttrCrash, on); }
void HudsonMsgBase::SetKillSent(bool on) { SetAttr(header_.netAttr, kNetAttrKillSent, on); }
void HudsonMsgBase::SetSent(bool on) { SetAttr(header_.netAttr, kNetAttrSent, on); }
void HudsonMsgBase::SetFileAttach(bool on) { SetAttr(header_.netAttr, kNetAttrFileAttach, on); }
void HudsonMsgBase::SetReceiptReq(bool on) { SetAttr(header_.netAttr, kNetAttrReceiptReq, on); }
void HudsonMsgBase::SetAuditReq(bool on) { SetAttr(header_.netAttr, kNetAttrAuditReq, on); }
void HudsonMsgBase::SetIsReceipt(bool on) { SetAttr(header_.netAttr, kNetAttrIsReceipt, on); }
void HudsonMsgBase::SetFileReq(bool on) { SetAttr(header_.netAttr, kNetAttrFileReq, on); }
// Kept in a member of its own; the export bits of msgAttr are not touched here.
void HudsonMsgBase::SetExportPending(bool on) { exportPending_ = on; }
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
// This is the board in the current message's header, not board_, the board of the area. The two
// can differ, since the addressee search covers every board.
uint16_t HudsonMsgBase::GetBoardNumber() { return header_.board; }

fido::FidoAddress HudsonMsgBase::GetOrigAddr() {
  // After a header has been read its points still lie in the text, so they are fetched before
  // origPoint_ is used. Callers that ask for no address are spared that work.
  if (!pointsKnown_) ReadPointsFromText();
  return {header_.origZone, header_.origNet, header_.origNode, origPoint_};
}
fido::FidoAddress HudsonMsgBase::GetDestAddr() {
  if (!pointsKnown_) ReadPointsFromText();
  return {header_.destZone, header_.destNet, header_.destNode, destPoint_};
}

// The masked value converts to bool, so a set bit of 0x40 gives true and not 64.
bool HudsonMsgBase::IsLocal() { return header_.msgAttr & kMsgAttrLocal; }
bool HudsonMsgBase::IsReceived() { return header_.msgAttr & kMsgAttrReceived; }
bool HudsonMsgBase::IsPrivate() { return header_.msgAttr & kMsgAttrPrivate; }
bool HudsonMsgBase::IsDeleted() { return header_.msgAttr & kMsgAttrDeleted; }
bool HudsonMsgBase::IsCrash() { return header_.netAttr & kNetAttrCrash; }
bool HudsonMsgBase::IsKillSent() { return header_.netAttr & kNetAttrKillSent; }
bool HudsonMsgBase::IsSent() { return header_.netAttr & kNetAttrSent; }
bool HudsonMsgBase::IsFileAttach() { return header_.netAttr & kNetAttrFileAttach; }
bool HudsonMsgBase::IsReceiptReq() { return header_.netAttr & kNetAttrReceiptReq; }
bool HudsonMsgBase::IsAuditReq() { return header_.netAttr & kNetAttrAuditReq; }
// Tests bit 0x40, whereas the similarly named IsReceiptReq tests 0x10; the two are independent.
bool HudsonMsgBase::IsReceipt() { return header_.netAttr & kNetAttrIsReceipt; }
bool HudsonMsgBase::IsFileReq() { return header_.netAttr & kNetAttrFileReq; }
bool HudsonMsgBase::IsExportPending() { return exportPending_; }

}  // namespace msgbase
