// Fixtures for the Hudson tests: a board opened in a test folder, a message stored in one call,
// and files read back as raw bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "dos/test_dir.h"
#include "fidoutil/number_text.h"
#include "msgbase/hudson/hudson_msg_base.h"

namespace msgbase::hudson_test {

// The area text of a board in a folder: three digits, then the folder with its separator.
inline std::string AreaText(const dos::TestDir& dir, int board) {
  return fido::ZeroPad(board, 3) + dir.Path() + "/";
}

// A board of the base in the folder, opened (the files are created when missing).
inline std::unique_ptr<HudsonMsgBase> OpenBoard(const dos::TestDir& dir, int board) {
  auto base = std::make_unique<HudsonMsgBase>();
  base->SetAreaPath(AreaText(dir, board));
  EXPECT_EQ(base->OpenBase(), 0) << "opening board " << board << " in " << dir.Path();
  return base;
}

struct Draft {
  std::string to = "All";
  std::string from = "Sysop";
  std::string subject = "Test";
  std::string text = "Hello\r";
  uint8_t kind = kLocalArea;
  bool exportPending = false;
};

inline uint16_t Store(HudsonMsgBase& base, const Draft& draft) {
  base.SetAreaKind(draft.kind);
  base.StartNewMessage();
  base.SetToName(draft.to);
  base.SetFromName(draft.from);
  base.SetSubject(draft.subject);
  base.SetDate("12-22-26");
  base.SetTime("14:05");
  base.SetExportPending(draft.exportPending);
  base.WriteText(draft.text);
  return base.WriteMessage();
}

// The whole text of the current message, character by character.
inline std::string ReadWholeText(HudsonMsgBase& base) {
  base.StartReadText();
  std::string text;
  for (char c = base.ReadChar(); !base.EndOfText(); c = base.ReadChar()) text += c;
  return text;
}

// Every base file of the folder, concatenated with its name, to compare a base before and after.
inline std::string Snapshot(const dos::TestDir& dir) {
  std::string all;
  for (const char* name : {hudson::kInfoFileName, hudson::kIndexFileName, hudson::kToIndexFileName,
                           hudson::kHeaderFileName, hudson::kTextFileName,
                           hudson::kEchoExportFileName, hudson::kNetExportFileName}) {
    all += std::string(name) + (dir.Has(name) ? "=" + dir.Read(name) : " missing") + "\n";
  }
  return all;
}

}  // namespace msgbase::hudson_test
