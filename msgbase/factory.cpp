/*
 * Turns the first character of an area id into a backend object and hands the rest of the id to it
 * as the area path. Opening selects the backend, asks whether its base exists, creates the base if
 * the caller gave limits, and then opens it. A failure at any of these steps leaves the caller's
 * reference empty and comes back as a status. The form of an id can also be judged from its text
 * alone, without touching a base.
 */
#include "msgbase/factory.h"

#include <cctype>

#include "fidoutil/number_text.h"

#include "msgbase/ezycom/ezycom_msg_base.h"
#include "msgbase/fido/fido_msg_base.h"
#include "msgbase/hudson/hudson_msg_base.h"
#include "msgbase/jam/jam_msg_base.h"
#include "msgbase/squish/squish_msg_base.h"

namespace msgbase {

namespace {

// The backend the identifier's first character selects, or none.
std::unique_ptr<MsgBase> NewBackend(char letter) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'E':
      return std::make_unique<EzyMsgBase>();
    case 'F':
      return std::make_unique<FidoMsgBase>();
    case 'H':
      return std::make_unique<HudsonMsgBase>();
    case 'J':
      return std::make_unique<JamMsgBase>();
    case 'S':
      return std::make_unique<SquishMsgBase>();
    default:
      return nullptr;
  }
}

}  // namespace

std::string AreaIdFault(const MsgAreaId& id) {
  // The backend built here only shows whether the letter is known; it is destroyed at once,
  // without a path.
  if (id.empty() || !NewBackend(id[0])) {
    return "an area id begins with F (*.MSG), J (JAM), H (Hudson), S (Squish) or E (Ezycom)";
  }
  if (std::toupper(static_cast<unsigned char>(id[0])) != 'H') return "";
  using hudson::kBoardDigits;
  size_t digits = 0;
  // Counts the whole run of digits, so "H0005" gives 4 and is refused instead of being read as
  // board 000 followed by a path "5".
  while (1 + digits < id.size() && std::isdigit(static_cast<unsigned char>(id[1 + digits]))) {
    ++digits;
  }
  // Board 0 stands for no usable number; a run that is too long is never converted.
  const int board =
      digits == 0 || digits > kBoardDigits ? 0 : fido::TextToNumber(id.substr(1, digits));
  const bool inRange = hudson::IsBoardNumber(static_cast<unsigned>(board));
  if (digits == kBoardDigits && inRange) return "";
  std::string fault =
      id.substr(0, 1 + digits) + ": a Hudson board is written with three digits, 001 to 200";
  // Only a number in range gets a suggestion: "h05/srv/" yields "h005 for board 5", keeping the
  // letter's case, while "H201" gets the rule alone.
  if (inRange) {
    fault += " (" + id.substr(0, 1) + fido::ZeroPad(board, kBoardDigits) + " for board " +
             fido::NumberText(board) + ")";
  }
  return fault;
}

bool CreateMsgBackend(const MsgAreaId& id, std::unique_ptr<MsgBase>& area) {
  area.reset();
  if (id.empty()) return false;
  area = NewBackend(id[0]);
  if (!area) return false;
  area->SetAreaPath(id.substr(1, kMaxAreaTextLength));
  return true;
}

void DisposeMsgArea(std::unique_ptr<MsgBase>& area) { area.reset(); }

namespace {

// The backend's failure for an operation that answered `code`, `area` emptied.
dos::Status Failed(std::unique_ptr<MsgBase>& area, uint16_t code, const MsgAreaId& id) {
  // The status is taken before the backend that holds it is freed. If the backend recorded no
  // failure, one is built from the code, so the result is never Ok.
  dos::Status status = area->LastStatus();
  if (status.Ok()) status = dos::Status(code, "open message area", id);
  DisposeMsgArea(area);
  return status;
}

// A missing base is created only when `limits` is given.
dos::Status OpenArea(std::unique_ptr<MsgBase>& area, const MsgAreaId& id,
                     const NewBaseLimits* limits) {
  if (!CreateMsgBackend(id, area)) return dos::Status(kNoBackend, "select a backend for", id);
  if (!area->BaseExists()) {
    if (limits == nullptr) {
      DisposeMsgArea(area);
      return dos::Status(kNoMessageArea, "find message area", id);
    }
    if (uint16_t code = area->CreateBase(limits->maxMessages, limits->keepDays)) {
      return Failed(area, code, id);
    }
  }
  if (uint16_t code = area->OpenBase()) return Failed(area, code, id);
  return dos::Status();
}

}  // namespace

dos::Status OpenMsgArea(std::unique_ptr<MsgBase>& area, const MsgAreaId& id) {
  return OpenArea(area, id, nullptr);
}

dos::Status OpenOrCreateMsgArea(std::unique_ptr<MsgBase>& area, const MsgAreaId& id,
                                const NewBaseLimits& limits) {
  return OpenArea(area, id, &limits);
}

bool CloseMsgArea(std::unique_ptr<MsgBase>& area) {
  if (!area) return false;
  // The result is read before the backend goes; a close that fails still empties the reference, so
  // it cannot be tried again.
  bool result = area->CloseBase() == 0;
  DisposeMsgArea(area);
  return result;
}

}  // namespace msgbase
