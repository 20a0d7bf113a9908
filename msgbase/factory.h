// Message area identifiers and the factory that turns one into an open backend.
//
// A MsgAreaId is one short text: its first character selects the backend, case ignored (F *.MSG
// folder, J JAM, H Hudson, S Squish, E Ezycom), and the rest, the area text, goes to the backend's
// SetAreaPath (at most 128 characters of it). The caller holds the backend through one reference
// that the factory fills and empties.
#pragma once

#include <memory>
#include <string>

#include "msgbase/msg_base.h"

namespace msgbase {

using MsgAreaId = std::string;

// At most this many characters of the area text reach the backend.
constexpr size_t kMaxAreaTextLength = 128;

// Creates the backend, creates the base when it does not exist (200 messages, 10 days) and opens
// it. True when the base is open and `area` holds it. False otherwise, with `area` empty, except
// when the base could not be created but still opened: then `area` holds the open backend and the
// caller closes it with CloseMsgArea. Whatever `area` held before is released first.
bool OpenMsgArea(std::unique_ptr<MsgBase>& area, const MsgAreaId& id);

// Closes the base and frees the backend; true when `area` held one and CloseBase gave 0. `area` is
// empty afterwards.
bool CloseMsgArea(std::unique_ptr<MsgBase>& area);

// Empties `area`, creates the backend the letter selects and hands it the area text. False when
// the letter selects no backend.
bool CreateMsgBackend(const MsgAreaId& id, std::unique_ptr<MsgBase>& area);

// Frees the backend `area` holds, if any; `area` is empty afterwards.
void DisposeMsgArea(std::unique_ptr<MsgBase>& area);

}  // namespace msgbase
