/*
 * Turns an area identifier into a backend object and manages that object's life. OpenMsgArea
 * relies on CreateMsgBackend to pick the class and pass on the path, then creates a missing base
 * and opens it; CloseMsgArea closes the base and frees the object. The caller's pointer is the
 * only state they share, and it is emptied before a new backend is put in.
 */
#include "msgbase/factory.h"

#include <cctype>

#include "msgbase/ezycom/ezycom_msg_base.h"
#include "msgbase/fido/fido_msg_base.h"
#include "msgbase/hudson/hudson_msg_base.h"
#include "msgbase/jam/jam_msg_base.h"
#include "msgbase/squish/squish_msg_base.h"

namespace msgbase {

namespace {

// Limits for a base the factory creates; only formats that store them use them.
constexpr uint16_t kNewBaseMaxMessages = 200;
constexpr uint16_t kNewBaseKeepDays = 10;

// The backend the identifier's first character selects, or none.
std::unique_ptr<MsgBase> NewBackend(char letter) {
  // toupper is undefined for negative values other than EOF, so a char above 7Fh has to pass
  // through unsigned char first.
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

bool CreateMsgBackend(const MsgAreaId& id, std::unique_ptr<MsgBase>& area) {
  area.reset();
  if (id.empty()) return false;
  area = NewBackend(id[0]);
  if (!area) return false;
  // The id is not empty here, so substr(1) cannot throw: "F" alone gives an empty area text.
  area->SetAreaPath(id.substr(1, kMaxAreaTextLength));
  return true;
}

void DisposeMsgArea(std::unique_ptr<MsgBase>& area) { area.reset(); }

bool OpenMsgArea(std::unique_ptr<MsgBase>& area, const MsgAreaId& id) {
  if (!CreateMsgBackend(id, area)) return false;
  bool result = true;
  // A failed creation is only remembered; OpenBase still runs and decides whether the caller keeps
  // the backend.
  if (!area->BaseExists() && area->CreateBase(kNewBaseMaxMessages, kNewBaseKeepDays) != 0) {
    result = false;
  }
  if (area->OpenBase() != 0) {
    DisposeMsgArea(area);
    return false;
  }
  return result;
}

bool CloseMsgArea(std::unique_ptr<MsgBase>& area) {
  if (!area) return false;
  // The result is taken before the backend goes, and a failed close frees it all the same.
  bool result = area->CloseBase() == 0;
  DisposeMsgArea(area);
  return result;
}

}  // namespace msgbase
