#include "fuzz/msgbase_walk.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "msgbase/factory.h"
#include "msgbase/msg_base.h"

namespace fuzz {
namespace {

using msgbase::MsgBase;

// Line width of the readers of the programs (a netmail line, a screen line).
constexpr uint16_t kLineWidth = 79;
// Texts are read to their end; no message of any format holds more characters than this, and so
// no more lines.
constexpr int32_t kMostTextCharacters = 16 * 1024 * 1024;

void ReadFields(MsgBase& base) {
  base.GetFromName();
  base.GetToName();
  base.GetSubject();
  base.GetCost();
  base.GetDate();
  base.GetTime();
  base.GetReplyTo();
  base.GetFirstReply();
  base.GetNextReply();
  base.GetOrigAddr();
  base.GetDestAddr();
  base.IsLocal();
  base.IsCrash();
  base.IsKillSent();
  base.IsSent();
  base.IsFileAttach();
  base.IsReceiptReq();
  base.IsAuditReq();
  base.IsReceipt();
  base.IsFileReq();
  base.IsReceived();
  base.IsPrivate();
  base.IsDeleted();
  base.IsExportPending();
  base.GetMsgNumber();
  base.GetMsgOrdinal();
}

// The text twice: by lines, as the programs read it, and by characters.
void ReadText(MsgBase& base) {
  base.StartReadText();
  int32_t lines = 0;
  while (!base.EndOfText()) {
    base.ReadLine(kLineWidth);
    base.LastLineWrapped();
    Require(++lines <= kMostTextCharacters, "a text read by lines ends");
  }
  base.StartReadText();
  const int32_t start = base.GetTextPos();
  for (int32_t characters = 0; !base.EndOfText(); ++characters) {
    base.ReadChar();
    Require(characters <= kMostTextCharacters, "a text read by characters ends");
  }
  base.SetTextPos(start);
  base.ReadTextLine(kLineWidth);
}

// Every message from the lowest up; the positions seen, for the revisit.
std::vector<int32_t> WalkForwards(MsgBase& base, int64_t mostMessages) {
  std::vector<int32_t> positions;
  for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) {
    Require(static_cast<int64_t>(positions.size()) < mostMessages, "the walk forwards ends");
    positions.push_back(base.GetMsgPos());
    base.ReadHeader();
    ReadFields(base);
    ReadText(base);
  }
  return positions;
}

void WalkBackwards(MsgBase& base, int64_t mostMessages) {
  int64_t steps = 0;
  for (base.SeekFirst(base.GetHighActiveNumber()); base.SeekFound(); base.SeekPrior()) {
    Require(steps++ < mostMessages, "the walk backwards ends");
    base.ReadHeader();
    base.GetSubject();
  }
}

void Revisit(MsgBase& base, const std::vector<int32_t>& positions) {
  for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
    base.SetMsgPos(*it);
    base.ReadHeader();
    ReadFields(base);
  }
}

void Search(MsgBase& base, int64_t mostMessages) {
  int64_t steps = 0;
  for (base.SeekFirstTo("All", "Sysop"); base.SeekToFound(); base.SeekNextTo()) {
    Require(steps++ < mostMessages, "the search ends");
    base.ReadHeader();
    base.GetToName();
  }
}

}  // namespace

void WalkArea(const std::string& areaId, int64_t mostMessages) {
  std::unique_ptr<MsgBase> base;
  Require(msgbase::CreateMsgBackend(areaId, base), "a backend for the area letter");
  // The fuzzer's base is read as it is; the factory would create a missing one.
  if (!base->BaseExists() || base->OpenBase() != 0) return;
  base->GetHighMsgNumber();
  base->GetMsgCount();
  base->GetBoardNumber();
  const std::vector<int32_t> positions = WalkForwards(*base, mostMessages);
  WalkBackwards(*base, mostMessages);
  Revisit(*base, positions);
  Search(*base, mostMessages);
  for (int32_t user = 0; user < 3; ++user) base->GetLastRead(user);
  base->CloseBase();
  msgbase::DisposeMsgArea(base);
}

}  // namespace fuzz
