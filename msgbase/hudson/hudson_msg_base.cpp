// The area text and the fields of the current message (the one being built or the one last read).
#include "msgbase/hudson/hudson_msg_base.h"

#include "fidoutil/number_text.h"
#include "fidoutil/path_text.h"
#include "fidoutil/text.h"

namespace msgbase {

using namespace hudson;

namespace {
constexpr size_t kMaxDirectoryLength = 50;
}  // namespace

// "005" followed by a directory gives board 5 and that directory. The directory is cut to 50
// characters before the separator is added.
void HudsonMsgBase::SetAreaPath(const std::string& areaText) {
  // The range test comes before the narrowing: "-01" gives -1, which a bare cast would turn into
  // 65535.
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

// A malformed date is not repaired: only the separators are forced into place.
void HudsonMsgBase::SetDate(const std::string& date) {
  // Padding also makes the fixed positions below exist: an empty date becomes "00-00-00", and
  // "1-02-95" becomes "01-02-95".
  std::string text = fido::PadLeft(date, '0', kDateWidth);
  text[2] = '-';
  text[5] = '-';
  Fields().date = text;
}

void HudsonMsgBase::SetTime(const std::string& time) {
  std::string text = fido::PadLeft(time, '0', kTimeWidth);
  text[2] = ':';
  Fields().time = text;
}

void HudsonMsgBase::LoadHeaderFields() {
  MessageHeader& h = Fields();
  h.fromName = header_.whoFrom;
  h.toName = header_.whoTo;
  h.subject = header_.subject;
  h.date = header_.postDate;
  h.time = header_.postTime;
  h.replyTo = header_.prevReply;
  h.firstReply = header_.nextReply;
  h.cost = header_.cost;
  // MsgAttr fills the low byte and NetAttr the next one, so private (0x08) with crash (0x08) gives
  // 0x0808. StoreHeaderFields splits the word the same way.
  h.attributes = header_.msgAttr | uint32_t{header_.netAttr} << kNetAttrShift;
}

void HudsonMsgBase::StoreHeaderFields() {
  const MessageHeader& h = Fields();
  header_.whoFrom = h.fromName;
  header_.whoTo = h.toName;
  header_.subject = h.subject;
  header_.postDate = h.date;
  header_.postTime = h.time;
  // The record has 16-bit fields, so higher bits of the reply numbers and the cost are lost here.
  header_.prevReply = static_cast<uint16_t>(h.replyTo);
  header_.nextReply = static_cast<uint16_t>(h.firstReply);
  header_.cost = static_cast<uint16_t>(h.cost);
  header_.msgAttr = static_cast<uint8_t>(h.attributes);
  header_.netAttr = static_cast<uint8_t>(h.attributes >> kNetAttrShift);
}

void HudsonMsgBase::SetAttribute(Attribute attribute, bool on) {
  // Export pending has no entry in kAttributeBits, so it is kept beside the header value and never
  // reaches the record's attribute bytes.
  if (attribute == Attribute::kExportPending) {
    exportPending_ = on;
  } else {
    MsgBase::SetAttribute(attribute, on);
  }
}

bool HudsonMsgBase::HasAttribute(Attribute attribute) {
  switch (attribute) {
    // Deleted is missing from kAttributeBits too, so its bit is tested directly in the attribute
    // word.
    case Attribute::kDeleted:
      return (Fields().attributes & kMsgAttrDeleted) != 0;
    case Attribute::kExportPending:
      return exportPending_;
    default:
      return MsgBase::HasAttribute(attribute);
  }
}

void HudsonMsgBase::SetAreaKind(uint8_t kind) { areaKind_ = kind; }

int32_t HudsonMsgBase::GetMsgNumber() { return header_.msgNum; }
uint16_t HudsonMsgBase::GetBoardNumber() { return header_.board; }

fido::FidoAddress HudsonMsgBase::GetOrigAddr() {
  // The points are fetched only when an address is asked for, which spares reading the text for
  // callers that need just the header. It must happen before the address is put together, as
  // origPoint_ is part of it.
  if (!pointsKnown_) ReadPointsFromText();
  return {header_.origZone, header_.origNet, header_.origNode, origPoint_};
}
fido::FidoAddress HudsonMsgBase::GetDestAddr() {
  if (!pointsKnown_) ReadPointsFromText();
  return {header_.destZone, header_.destNet, header_.destNode, destPoint_};
}

}  // namespace msgbase
