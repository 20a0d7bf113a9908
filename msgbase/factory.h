// Message area identifiers and the factory that turns one into an open backend.
//
// A MsgAreaId is one short text: its first character selects the backend, case ignored (F *.MSG
// folder, J JAM, H Hudson, S Squish, E Ezycom), and the rest, the area text, goes to the backend's
// SetAreaPath (at most 128 characters of it). The caller holds the backend through one reference
// that the factory fills and empties.
#pragma once

#include <memory>
#include <string>

#include "dos/status.h"
#include "msgbase/msg_base.h"

namespace msgbase {

using MsgAreaId = std::string;

// At most this many characters of the area text reach the backend.
constexpr size_t kMaxAreaTextLength = 128;

// The failure of OpenMsgArea for an area whose base does not exist ("find message area ID").
constexpr int kNoMessageArea = 8887;
// The failure for an identifier whose letter selects no backend ("select a backend for ID").
constexpr int kNoBackend = 8886;

// Opens the existing base of the area; never creates anything. Ok when the base is open and `area`
// holds it; otherwise `area` is empty and the status says why: kNoMessageArea when the base does
// not exist, else the backend's failure (the operation and the file). Whatever `area` held before
// is released first.
dos::Status OpenMsgArea(std::unique_ptr<MsgBase>& area, const MsgAreaId& id);

// The limits a base keeps from its creation, where its format has them (Squish): the most
// messages it holds (0 for no limit; a store past it removes the oldest) and the days it keeps one.
struct NewBaseLimits {
  uint16_t maxMessages = 200;
  uint16_t keepDays = 10;
};

// As OpenMsgArea, but a base that does not exist is created first, with `limits`, for the writers
// that must store whether or not the area was there.
dos::Status OpenOrCreateMsgArea(std::unique_ptr<MsgBase>& area, const MsgAreaId& id,
                                const NewBaseLimits& limits = NewBaseLimits());

// Closes the base and frees the backend; true when `area` held one and CloseBase gave 0. `area` is
// empty afterwards.
bool CloseMsgArea(std::unique_ptr<MsgBase>& area);

// Why the identifier cannot name an area, or "" when its form is sound: a letter that selects no
// backend, or a Hudson board that is not three digits from 001 to 200 ("H1: a Hudson board is
// written with three digits, 001 to 200 (H001 for board 1)"). For the tools that take identifiers
// from a user, who deserve more than the backend's code.
std::string AreaIdFault(const MsgAreaId& id);

// Empties `area`, creates the backend the letter selects and hands it the area text. False when
// the letter selects no backend.
bool CreateMsgBackend(const MsgAreaId& id, std::unique_ptr<MsgBase>& area);

// Frees the backend `area` holds, if any; `area` is empty afterwards.
void DisposeMsgArea(std::unique_ptr<MsgBase>& area);

}  // namespace msgbase
