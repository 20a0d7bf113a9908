// JamMsgBase: the MsgBase interface on a JAM message base (layouts in jam_format.h).
//
// The header fields are the core's value (message_header.h): the fixed header's reply numbers,
// cost and attributes are mapped into it where a header is loaded and back where one is stored;
// the names, subject and addresses come from and go to the subfields.
//
// jam_msg_base.cpp opens, creates, locks and closes a base and maps the fixed header's fields;
// jam_writer.cpp builds and stores messages, rewrites and deletes them; jam_reader.cpp
// moves over the messages and delivers headers and texts; jam_search.cpp holds the search by
// addressee and jam_last_read.cpp the last-read records.
//
// Updates are serialised by a byte-range lock on byte 0 of ".jhr", held from the start of a
// message's storage (or a header rewrite or deletion) to its end; the base header is re-read right
// after the lock is taken and written back right before it is released. Reading takes no lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dos/file.h"
#include "fidoutil/address.h"
#include "msgbase/jam/jam_records.h"
#include "msgbase/jam/jam_text_spool.h"
#include "msgbase/msg_base.h"

namespace msgbase {

class JamMsgBase : public MsgBase {
 public:
  JamMsgBase() : MsgBase(jam::kHeaderFormat) {}
  ~JamMsgBase() override = default;

  void SetAreaPath(const std::string& areaText) override;
  uint16_t OpenBase() override;
  uint16_t CloseBase() override;
  uint16_t CreateBase(uint16_t maxMessages, uint16_t keepDays) override;
  bool BaseExists() override;
  bool LockBase() override;
  bool UnlockBase() override;

  void WriteText(const std::string& text) override;
  void WriteChar(char c) override;
  void WriteLine(const std::string& text) override;
  // Control lines become header subfields, not text.
  void WriteKludge(const std::string& line) override;
  // A failure leaves the base as it was before the call. A stored message is durable (or added
  // to the batch CommitInto gave): its text and header before the index record that shows it.
  uint16_t WriteMessage() override;
  void CommitInto(dos::CommitBatch* commits) override { commits_ = commits; }

  char ReadChar() override;
  bool EndOfText() override;
  bool LastLineWrapped() override;

  int32_t GetMsgNumber() override;

  int32_t GetMsgPos() override;
  // Also loads the fixed header there, as the seeks do, so that GetMsgNumber and the attribute
  // tests answer for that message; a number without a live message answers as deleted.
  void SetMsgPos(int32_t position) override;
  void ReadHeader() override;
  void StartReadText() override;
  void StartNewMessage() override;

  // The seeks load the fixed header of the message they stand on (not its subfields).
  void SeekFirst(int32_t number) override;
  void SeekNext() override;
  void SeekPrior() override;
  bool SeekFound() override;
  void SeekFirstTo(const std::string& name1, const std::string& name2) override;
  void SeekNextTo() override;
  bool SeekToFound() override;

  int32_t GetHighMsgNumber() override;
  void SetAreaKind(uint8_t kind) override;
  uint16_t GetBoardNumber() override;
  uint16_t RewriteHeader() override;
  uint16_t DeleteMessage() override;
  int32_t GetMsgCount() override;
  // The key is a record's UserID. With a user name given, a record is also found by its UserCRC
  // (the CRC of the lower-cased name, by which other readers look records up) where none has the
  // key, and storing writes the name's CRC there; without one a new record's UserCRC is the key.
  int32_t GetLastRead(int32_t userKey) override;
  void SetLastRead(int32_t userKey, int32_t number) override;
  void SetLastReadUser(const std::string& name) override { lastReadUser_ = name; }
  int32_t GetTextPos() override;
  void SetTextPos(int32_t position) override;

  // Is-receipt is not stored in JAM; export pending is always true, JAM keeps no such flag.
  bool HasAttribute(Attribute attribute) override;

 private:
  // The base path followed by the extension, the name part in lower case.
  std::string FileName(std::string_view extension) const;
  // The fields of the fixed header kept in the header value (reply numbers, cost, attributes)
  // into it, and back; the names, subject and addresses travel in the subfields.
  void LoadFixedFields();
  void StoreFixedFields();
  void SetDeletedBit(bool on);
  int64_t BaseMsgNum() const { return baseHeader_.baseMsgNum; }
  // GetHighMsgNumber without the cut to 32 bits that a damaged BaseMsgNum could need.
  int64_t HighNumber();
  uint16_t ReadBaseHeader();
  uint16_t WriteBaseHeader();
  // CreateBase's work: the data files, then the header file.
  uint16_t CreateHeaderFile();
  // Creates ".jlr", ".jdt" and ".jdx" where they are missing.
  uint16_t CreateDataFiles();
  // A base that holds no message yet gets back the empty files it lacks (a creation stopped
  // half-way by an older version left only its header file); nothing is lost by making them.
  uint16_t RestoreEmptyDataFiles();
  // The index record of the current message through the index window (an empty slot when the
  // number has none); returns the code of a window read.
  uint16_t LocateIndexRecord(jam::IndexRecord& record);
  // The record of the current message read from ".jdx" itself, for updates under the lock.
  uint16_t ReadIndexRecord(jam::IndexRecord& record, int64_t& position);
  // Reads up to maxBytes of the header the record points at: its fixed part and what follows;
  // kDamagedBase or a file code when there is no usable header there.
  uint16_t ReadHeaderAt(const jam::IndexRecord& record, size_t maxBytes, jam::MsgHeader& header,
                        std::string& subfields);
  // The whole header into header_ and subfields_; they are left alone on failure.
  uint16_t LoadHeader(const jam::IndexRecord& record);
  // True when the current message's record and fixed header say it is live; the fixed header is
  // then in header_.
  bool CurrentIsLive();
  // False when the current message's stored text ends in the middle of a line.
  bool TextEndsItsLine();
  void ApplySubfield(uint16_t kind, std::string_view text);
  // The storage steps of WriteMessage, under the lock; a failure cuts the files back.
  uint16_t StoreMessage();
  // In the open ".jlr", the last record of the first batch of records that holds `userKey`, or
  // where none does, the first record with the user name's CRC: its index (-1 when there is none)
  // and its contents.
  uint16_t FindLastRead(dos::File& file, uint32_t userKey, int64_t& index,
                        jam::LastReadRecord& record);

  dos::File headerFile_;
  dos::File textFile_;
  dos::File indexFile_;
  dos::CommitBatch* commits_ = nullptr;  // where stores are committed; none: at once
  std::string basePath_;
  jam::BaseHeader baseHeader_;
  int lockLevel_ = 0;
  bool lockHeld_ = false;
  // The counters changed under the lock and are written back at its release.
  bool baseHeaderChanged_ = false;
  uint8_t areaKind_ = 0;

  // The current message: the one being built, or the one the seeks stand on. Its fields of the
  // header value live there (a seek loads only those of the fixed header).
  jam::MsgHeader header_;
  // Writing: the subfields WriteKludge added. Reading: the subfield area as read.
  std::string subfields_;
  int64_t current_ = 0;

  // Writing.
  jam::TextSpool spool_;

  // Reading: text positions below 0 are in the prelude, those past the text's end in the
  // epilogue (the SEEN-BY and PATH lines).
  std::string prelude_;
  std::string epilogue_;
  int64_t textPos_ = 0;
  int64_t textStart_ = 0;
  int64_t textEnd_ = -1;
  std::string textWindow_;
  int64_t textWindowStart_ = -1;
  // The highest message number in the index when the window was read.
  int64_t textWindowHigh_ = 0;

  std::vector<jam::IndexRecord> indexWindow_;
  int64_t indexWindowStart_ = -1;

  std::string lastReadUser_;  // empty: none given
  std::string searchName1_;
  std::string searchName2_;
  uint32_t searchCrc1_ = 0;
  uint32_t searchCrc2_ = 0;
};

}  // namespace msgbase
