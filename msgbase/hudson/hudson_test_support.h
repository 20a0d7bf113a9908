// Fixtures for the Hudson tests: a board opened in a test folder, a message stored in one call,
// and files read back as raw bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
    std::string state = !dir.Has(name)                              ? " missing"
                        : std::filesystem::is_directory(dir / name) ? " folder"
                                                                    : "=" + dir.Read(name);
    all += name + state + "\n";
  }
  return all;
}

// A header for a raw base: number, board and text blocks as given, the rest plain.
inline hudson::Header RawHeader(uint16_t msgNum, uint8_t board, uint16_t startBlock,
                                uint16_t numBlocks) {
  hudson::Header h;
  h.msgNum = msgNum;
  h.board = board;
  h.startBlock = startBlock;
  h.numBlocks = numBlocks;
  h.whoTo = "All";
  h.whoFrom = "Sysop";
  h.subject = "Raw";
  h.postDate = "12-22-26";
  h.postTime = "14:05";
  return h;
}

// Writes a base straight into the folder's files, for bases the writer would never make: the
// headers with their index and addressee records, and the text blocks as given.
inline void WriteRawBase(const dos::TestDir& dir, const std::vector<hudson::Header>& headers,
                         const std::vector<std::string>& blocks) {
  std::string hdr, idx, toIdx, txt;
  hudson::BaseInfo info;
  info.lowMsg = 1;
  for (const hudson::Header& h : headers) {
    hdr += hudson::EncodeHeader(h);
    idx += hudson::EncodeIndexRecord({h.msgNum, h.board});
    toIdx += hudson::EncodeAddressee(h.whoTo);
    if (h.msgNum != hudson::kDeletedMsgNum && h.msgNum > info.highMsg) info.highMsg = h.msgNum;
  }
  for (const std::string& block : blocks) txt += hudson::EncodeTextBlock(block);
  dir.Write(hudson::kHeaderFileName, hdr);
  dir.Write(hudson::kIndexFileName, idx);
  dir.Write(hudson::kToIndexFileName, toIdx);
  dir.Write(hudson::kTextFileName, txt);
  dir.Write(hudson::kInfoFileName, hudson::EncodeBaseInfo(info));
}

// Every line of the current message's text, read with ReadLine until EndOfText; at most `limit`
// lines, so a fault cannot loop for ever.
inline std::vector<std::string> ReadLines(HudsonMsgBase& base, uint16_t maxLength,
                                          size_t limit = 100000) {
  base.StartReadText();
  std::vector<std::string> lines;
  while (lines.size() < limit) {
    std::string line = base.ReadLine(maxLength);
    if (base.EndOfText()) break;
    lines.push_back(line);
  }
  return lines;
}

}  // namespace msgbase::hudson_test
