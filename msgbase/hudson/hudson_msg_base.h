// HudsonMsgBase: one board (1 to 200) of a Hudson message base, whose boards all share one set of
// files in one directory (hudson_format.h).
//
// Writers serialise on a two-byte lock just past the information record of msginfo.bbs and
// re-read that record after taking the lock; readers take no lock. A message is stored in one go
// (text blocks, header, addressee and index record appended, counters raised), and a store that
// fails cuts the appended records off again and leaves the counters as they were.
//
// The header record's names, subject, date and time texts, reply numbers, cost and attributes are
// the core's header value, mapped where a header is read and where one is written; the addresses
// stay in the record, whose points netmail keeps in its text.
//
//   hudson_msg_base.cpp   area text, the record's fields in the header value, the addresses
//   hudson_base_files.cpp creating, checking, opening, locking the base files
//   hudson_writer.cpp     building and storing a message, rewriting and deleting
//   hudson_reader.cpp     walking the board, the header, the text
//   hudson_search.cpp     the search by addressee over all boards
//   hudson_last_read.cpp  last-read records
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/file.h"
#include "msgbase/hudson/hudson_format.h"
#include "msgbase/msg_base.h"

namespace msgbase {

class HudsonMsgBase : public MsgBase {
 public:
  HudsonMsgBase() : MsgBase(hudson::kHeaderFormat) {}
  // A lock still held is released with the counters written back, so messages stored under it
  // are counted.
  ~HudsonMsgBase() override;

  // The three characters of the board number, then the base directory (at most 50 characters).
  void SetAreaPath(const std::string& areaText) override;
  uint16_t OpenBase() override;
  uint16_t CloseBase() override;
  // Creates the files that are missing (the limits are not kept); existing files are kept. A base
  // that holds messages but lost one of its files gives kFilesInconsistent and stays as it is.
  uint16_t CreateBase(uint16_t maxMessages, uint16_t keepDays) override;
  bool BaseExists() override;
  // The lock does not nest: a second LockBase answers true and one UnlockBase releases it.
  bool LockBase() override;
  // Writes the information record back and releases the lock; false when either failed.
  bool UnlockBase() override;

  // On a netmail area a point address also writes its TOPT or FMPT control line into the text,
  // so the area kind and the addresses are set before any text.
  void SetDestAddr(const fido::FidoAddress& address) override;
  void SetOrigAddr(const fido::FidoAddress& address) override;
  // Padded with zeros in front to the field's width, the separators forced into place.
  void SetDate(const std::string& date) override;
  void SetTime(const std::string& time) override;

  void WriteText(const std::string& text) override;
  // Characters beyond 64 blocks are dropped; WriteMessage then answers kTextCut.
  void WriteChar(char c) override;
  void WriteLine(const std::string& text) override;
  uint16_t WriteMessage() override;

  char ReadChar() override;
  bool EndOfText() override;
  std::string ReadLine(uint16_t maxLength) override;
  bool LastLineWrapped() override;

  int32_t GetMsgNumber() override;
  // The header has no room for points: netmail gives them from its TOPT and FMPT lines.
  fido::FidoAddress GetOrigAddr() override;
  fido::FidoAddress GetDestAddr() override;

  // The header record number of the current message; SetMsgPos makes it current for the walk.
  int32_t GetMsgPos() override;
  void SetMsgPos(int32_t position) override;
  void ReadHeader() override;
  void StartReadText() override;
  void StartNewMessage() override;

  void SeekFirst(int32_t number) override;
  void SeekNext() override;
  void SeekPrior() override;
  bool SeekFound() override;
  // The addressee file is shared by all boards, so the search covers every board.
  void SeekFirstTo(const std::string& name1, const std::string& name2) override;
  void SeekNextTo() override;
  bool SeekToFound() override;

  int32_t GetHighMsgNumber() override;
  void SetAreaKind(uint8_t kind) override;
  uint16_t GetBoardNumber() override;
  // Takes no lock: the records are rewritten in place.
  uint16_t RewriteHeader() override;
  uint16_t DeleteMessage() override;
  // Read afresh from msginfo.bbs; 0 when it cannot be read.
  int32_t GetMsgCount() override;
  // The key is the record number in lastread.bbs.
  int32_t GetLastRead(int32_t userKey) override;
  void SetLastRead(int32_t userKey, int32_t number) override;
  // Block × 65536 + index in the block.
  int32_t GetTextPos() override;
  void SetTextPos(int32_t position) override;

  // Export pending describes the message being built, not a message read.
  void SetAttribute(Attribute attribute, bool on) override;
  bool HasAttribute(Attribute attribute) override;

  // 1 when one of the five files is missing, 2 when their sizes do not fit together, else 0. The
  // sizes are read without the lock, so a store under way elsewhere can give 2 for a sound base.
  uint16_t CheckFiles();
  uint16_t GetTotalMsgs();
  // The highest message number of every board ([0] for board 1), from msgidx.bbs.
  void HighestPerBoard(std::array<uint16_t, hudson::kBoardCount>& highest);

 private:
  // The file sizes before a store, so that a failed store can cut its records off again.
  struct StoreMarks {
    bool taken = false;  // false: the store broke off before appending anything
    int64_t header = 0;
    int64_t toIndex = 0;
    int64_t index = 0;
    int64_t text = 0;
    std::string exportList;   // empty: no export record appended
    int64_t exportSize = -1;  // -1: the list did not exist
  };

  std::string PathOf(const char* fileName) const;
  // Positions the index, addressee, text and header files after their last whole record.
  uint16_t SeekAllToEnd();
  // Positions the index, addressee and header files at the record.
  uint16_t SeekToRecord(uint16_t record);
  // Appends a header record number to an export list in the base directory.
  uint16_t AppendExportRecord(const std::string& listName, uint16_t record);
  // Records in msgidx.bbs; 0 when no directory is set.
  uint32_t IndexRecordCount();
  uint16_t GetLowMsg();
  // The user's record, or zeros when lastread.bbs does not reach it.
  void ReadLastReadRecord(int32_t userKey, hudson::LastReadRecord& record);
  // The header record's fields of the header value into it, and back; the attributes are the
  // word MsgAttr | NetAttr << 8.
  void LoadHeaderFields();
  void StoreHeaderFields();
  // CreateBase's work: the four message files, then msginfo.bbs.
  uint16_t CreateFiles();
  // After CheckFiles found sizes that do not fit: kFilesInconsistent when they still do not under
  // the lock (once a dead writer's records are cut off), 0 when a store was under way; the lock's
  // code when it cannot be taken.
  uint16_t ConfirmInconsistency();
  // Under the lock: cuts off the header and addressee records of a writer that died before
  // appending its index record. Any other mismatch is left as it is.
  uint16_t CutOffDeadStore(uint16_t highMsg);
  uint16_t ReadInfo();
  uint16_t WriteInfo();
  uint16_t ReleaseLock();
  uint16_t AppendMessage(StoreMarks& marks);
  // Under the lock, before a store: takes the last header record's message into the counters
  // when a writer died before counting it. Leaves the header file after that record.
  uint16_t CountUncountedLastMessage(uint32_t lastRecord);
  uint16_t CommitStoredFiles();
  void CutOffStore(const StoreMarks& marks);
  void ApplyAreaKind();
  void WritePointLine(std::string_view kludge, uint16_t point);
  uint16_t ReadIndexWindow(uint32_t count);
  const hudson::IndexRecord* QualifyingRecord() const;
  void StandOn(const hudson::IndexRecord& record);
  uint16_t LoadTextBlocks(std::vector<std::string>& blocks);
  void ReadPointsFromText();
  void MoveToValidPosition();
  bool InsideText() const;
  void ReadAddresseeWindow();

  std::string directory_;
  uint16_t board_ = 0;
  dos::File infoFile_;
  dos::File indexFile_;
  dos::File toIndexFile_;
  dos::File headerFile_;
  dos::File textFile_;
  bool open_ = false;
  bool locked_ = false;

  hudson::Header header_;
  hudson::BaseInfo info_;
  int32_t currentRecord_ = -1;  // -1: no current message
  uint8_t areaKind_ = kLocalArea;
  bool exportPending_ = false;
  uint16_t origPoint_ = 0;
  uint16_t destPoint_ = 0;
  bool pointsKnown_ = true;  // false: the header was read, its points still lie in the text

  // Writing: the text being built, at most 64 blocks of characters.
  std::string newText_;
  bool lastWasCr_ = true;
  // Characters were dropped past the most a message holds.
  bool textCut_ = false;

  // Reading: the walk over msgidx.bbs, a window of records at a time.
  std::vector<hudson::IndexRecord> window_;
  uint32_t windowStart_ = 0;
  int32_t windowPos_ = 0;  // from 1
  bool seekEnd_ = true;
  int64_t currentNumber_ = 0;  // the walk stands after this message number

  // Reading: the current message's text blocks and the position in them (both from 1).
  std::vector<std::string> blocks_;
  uint32_t textBlock_ = 1;
  uint32_t textIndex_ = 1;
  bool textEnd_ = true;

  // The search by addressee.
  std::vector<std::string> toWindow_;
  uint32_t toStart_ = 0;
  uint32_t toPos_ = 0;  // from 1
  bool toFound_ = false;
  std::string toName1_;
  std::string toName2_;
};

}  // namespace msgbase
