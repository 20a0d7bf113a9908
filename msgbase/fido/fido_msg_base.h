// FidoMsgBase: a folder of stored messages, one file per message named after its number (1.msg,
// 2.msg, ...), each a 190-byte header and the text.
//
// Every header field is written into the message file the moment its setter is called. The names,
// subject, numbers, cost and attributes are read from the file when their getter is called, so
// they have getters of their own; the date and time texts and the addresses, parsed from the
// header and its control lines when ReadHeader loads it, are the core's header value. A new
// message is composed in a file of the folder that has no name of its own (dos::File::
// CreateUnpublished) and appears under its number only when it is published whole, so a
// half-written message is never visible. Which numbers exist is held in a presence map built
// from a directory scan.
// Names are matched without regard to case; new files get lower-case names.
#pragma once

#include <cstdint>
#include <string>

#include "dos/commit_batch.h"
#include "fidoutil/address.h"
#include "fidoutil/date_time.h"
#include "msgbase/buffered_file.h"
#include "msgbase/fido/presence_map.h"
#include "msgbase/msg_base.h"

namespace msgbase {

class FidoMsgBase : public MsgBase {
 public:
  FidoMsgBase();
  ~FidoMsgBase() override;

  void SetAreaPath(const std::string& areaText) override;
  uint16_t OpenBase() override;
  uint16_t CloseBase() override;
  uint16_t CreateBase(uint16_t maxMessages, uint16_t keepDays) override;
  bool BaseExists() override;

  void SetDestAddr(const fido::FidoAddress& address) override;
  void SetOrigAddr(const fido::FidoAddress& address) override;
  void SetFromName(const std::string& name) override;
  void SetToName(const std::string& name) override;
  void SetSubject(const std::string& subject) override;
  void SetCost(uint16_t cost) override;
  void SetReplyTo(int32_t number) override;
  void SetFirstReply(int32_t number) override;
  void SetDate(const std::string& date) override;
  void SetTime(const std::string& time) override;

  void WriteText(const std::string& text) override;
  void WriteChar(char c) override;
  void WriteLine(const std::string& text) override;
  // 0, or the code of what kept the message from being stored: the file that could not be made,
  // written or named, or kNoMoreFiles (18) when the folder holds the last number (31999).
  uint16_t WriteMessage() override;
  // Each message's file and the folder are added to the batch when one is given.
  void CommitInto(dos::CommitBatch* commits) override { commits_ = commits; }

  char ReadChar() override;
  bool EndOfText() override;
  std::string ReadLine(uint16_t maxLength) override;
  bool LastLineWrapped() override;

  std::string GetFromName() override;
  std::string GetToName() override;
  std::string GetSubject() override;
  uint16_t GetCost() override;
  int32_t GetReplyTo() override;
  int32_t GetFirstReply() override;
  int32_t GetMsgNumber() override;

  int32_t GetMsgPos() override;
  void SetMsgPos(int32_t position) override;
  void ReadHeader() override;
  void StartReadText() override;
  void StartNewMessage() override;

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
  // The fields are already written in place.
  uint16_t RewriteHeader() override;
  uint16_t DeleteMessage() override;
  int32_t GetMsgCount() override;
  // The key is a user record number: word `key` of the LastRead file.
  int32_t GetLastRead(int32_t userKey) override;
  void SetLastRead(int32_t userKey, int32_t number) override;
  int32_t GetTextPos() override;
  void SetTextPos(int32_t position) override;

  // Written into the attribute word of the file at once. Deleted: the current number's file does
  // not exist. Export pending: always true, the format keeps no such flag.
  void SetAttribute(Attribute attribute, bool on) override;
  bool HasAttribute(Attribute attribute) override;

  // The zone of addresses read from a header that no INTL line corrects (1 after construction).
  void SetDefaultZone(uint16_t zone) override;

 private:
  // Byte access to the current message file (the temporary file while composing, the message
  // file while reading). A failed read gives 0; a failed positioning writes nothing.
  uint8_t ReadByteAt(int32_t position);
  void WriteByteAt(int32_t position, uint8_t value);
  void WriteWordAt(int32_t position, uint16_t value);
  // A packed date stamp, date word first.
  void WriteStampAt(int32_t position, fido::PackedDateTime packed);
  // The characters, then one NUL.
  void WriteTextAt(int32_t position, const std::string& text);

  // The message file the setters and getters work on: the composed one or the one being read.
  bool HasFile() const { return pending_ || reading_; }
  std::string MessagePath(int32_t number) const;
  void RescanMessages();
  // Closes a message file open for reading and drops a pending new message with its file.
  void CloseCurrentFile();
  void DropPending();
  // Attribute word access, one byte at a time as the bits lie.
  void SetAttributeBit(uint32_t bit, bool on);
  bool HasAttributeBit(uint32_t bit);
  uint16_t ReadHeaderWord(int32_t position);
  std::string ReadHeaderText(int32_t position, int32_t maxLength);
  void WriteBytesAt(int32_t position, const void* bytes, size_t count);
  // Appends a control line, starting a new line first when the text so far does not end in one.
  void WriteControlLine(const std::string& line);
  void WriteIntlLine();
  // Reads the date written into the date and time texts: from its packed stamp, or from the date
  // field where the stamp is empty or holds no date.
  bool ReadDateWritten();
  // Reads the text from its start: applies the INTL, TOPT and FMPT lines and finds the text end.
  void ScanControlLines();
  // Publishes the composed file under the next free number; retries when another program takes
  // it.
  uint16_t StoreUnderNextNumber(int32_t& number);

  BufferedFile file_;
  PresenceMap present_;
  int32_t textPos_;
  int32_t textEnd_;
  bool pending_ = false;
  bool reading_ = false;
  uint16_t composeError_ = 0;  // why no message is pending
  std::string directory_;
  dos::CommitBatch* commits_ = nullptr;  // where the commits go; none: at once
  uint16_t defaultZone_ = 1;
  bool endOfText_ = false;
  int32_t current_ = 0;
  std::string searchName1_;
  std::string searchName2_;
  uint8_t areaKind_ = kLocalArea;
};

}  // namespace msgbase
