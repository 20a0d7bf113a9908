// EzyMsgBase: one area (1 to 999) of an Ezycom message base (layouts in ezycom_format.h). A
// message's number is its record number in the area's header file, 1 for the first.
//
// A message is appended while this object holds the area's text file open deny-write, so writers
// of one area take turns; the header file and the reading text handle are opened deny-none and no
// byte-range lock is taken. Deleting a message marks its record and keeps it in place; the seeks,
// the search and the count pass over marked records. A damaged area is read without reading
// outside its files or the buffers: only whole records count, and a text is held to what the text
// file and the buffer have.
//
//   ezycom_msg_base.cpp    area text and file names, the record's fields in the core's header value
//   ezycom_base_files.cpp  creating, opening and closing the area and the shared files
//   ezycom_writer.cpp      building and appending a message, rewriting and deleting
//   ezycom_reader.cpp      the seeks, the header, the text, the counts
//   ezycom_search.cpp      the search by addressee
//   ezycom_last_read.cpp   last-read words and the module settings
#pragma once

#include <cstdint>
#include <string>

#include "dos/file.h"
#include "fidoutil/address.h"
#include "msgbase/ezycom/ezycom_records.h"
#include "msgbase/msg_base.h"

namespace msgbase {

// Module settings shared by every EzyMsgBase. The folder of lastcomb.bbs (empty: the message base
// folder), and the size of one user's record in it (0: the file holds one record, user 0's).
extern std::string EzyLastReadPath;
extern uint16_t EzyLastReadRecordSize;

class EzyMsgBase : public MsgBase {
 public:
  EzyMsgBase() : MsgBase(ezycom::kHeaderFormat) {}
  ~EzyMsgBase() override = default;

  // The area number in the first four characters, then the message directory.
  void SetAreaPath(const std::string& areaText) override;
  // Creates the area when its header file is missing; ezycom::kNoSuchArea for an area number
  // outside 1 to 999.
  uint16_t OpenBase() override;
  uint16_t CloseBase() override;
  // Makes the area's folder and whatever files of the area and of the message directory are
  // missing; existing files are kept as they are. The limits are not kept.
  uint16_t CreateBase(uint16_t maxMessages, uint16_t keepDays) override;
  bool BaseExists() override;

  void WriteText(const std::string& text) override;
  // Characters that would leave no room for the closing CR and NUL are dropped.
  void WriteChar(char c) override;
  void WriteLine(const std::string& text) override;
  // 0, ezycom::kAppendDenied when the text file stays held by another writer, kTextCut when the
  // message is stored with its text cut to kReadTextLimit bytes, else a DOS code.
  // Failures with the shared files are not reported: the message itself is stored.
  uint16_t WriteMessage() override;

  // NUL, the end of the text and the read limit all end the text.
  char ReadChar() override;
  bool EndOfText() override;
  bool LastLineWrapped() override;

  // Both computed from the packed stamp of the record, not the texts set.
  std::string GetDate() override;
  std::string GetTime() override;
  int32_t GetMsgNumber() override;

  // The message number.
  int32_t GetMsgPos() override;
  void SetMsgPos(int32_t position) override;
  void ReadHeader() override;
  // Status ezycom::kTextBeyondFile, and no text, when the offset lies beyond the text file.
  void StartReadText() override;
  // The date and time start at the clock's.
  void StartNewMessage() override;

  void SeekFirst(int32_t number) override;
  void SeekNext() override;
  void SeekPrior() override;
  bool SeekFound() override;
  void SeekFirstTo(const std::string& name1, const std::string& name2) override;
  void SeekNextTo() override;
  bool SeekToFound() override;

  // The number of whole records in the header file, deleted ones included.
  int32_t GetHighMsgNumber() override;
  void SetAreaKind(uint8_t kind) override;
  uint16_t GetBoardNumber() override;
  // ezycom::kNoCurrentMessage when no record stands at the current number.
  uint16_t RewriteHeader() override;
  // Marks the record deleted and rewrites it.
  uint16_t DeleteMessage() override;
  // Records not marked deleted.
  int32_t GetMsgCount() override;
  // The user's record index in lastcomb.bbs; 0 when nothing is stored.
  int32_t GetLastRead(int32_t userKey) override;
  void SetLastRead(int32_t userKey, int32_t number) override;
  int32_t GetTextPos() override;
  void SetTextPos(int32_t position) override;

  // Export pending is the bit of the area kind: no effect and false in a local area.
  void SetAttribute(Attribute attribute, bool on) override;
  bool HasAttribute(Attribute attribute) override;

 private:
  bool HasAreaNumber() const;
  std::string AreaFilePath(const char* prefix) const;
  std::string HeaderPath() const;
  std::string TextPath() const;
  std::string SharedPath(const char* name) const;
  uint16_t CreateAreaFiles();
  void CreateSharedFiles();
  uint16_t AppendMessage(dos::File& text);
  void UpdateSharedFiles();
  uint8_t ExportAttribute() const;
  // The record's fields of the header value into it, and back; a text is written back only when
  // it changed, so a length byte beyond its field stays as the file had it.
  void LoadRecordFields();
  void StoreRecordFields();
  // Whole records in the header file, 0 when it is not open.
  int32_t RecordCount() const;
  uint16_t ReadRecord(int32_t number, ezycom::HeaderRecord& record);
  // True when the record is there and not marked deleted.
  bool IsLiveRecord(int32_t number);
  bool CurrentIsRecord() const;
  int64_t LastReadPosition(int32_t userKey);

  int32_t area_ = 0;
  std::string messageDirectory_;
  std::string areaDirectory_;
  dos::File headerFile_;
  dos::File textFile_;  // read-only; appends open the file anew, deny-write

  // The current message's header, or the header of the message being built.
  ezycom::HeaderRecord header_;
  int32_t current_ = 0;
  bool found_ = false;
  uint8_t areaKind_ = kLocalArea;

  // Writing: the text so far.
  std::string newText_;
  bool lastWasCr_ = false;
  // Characters were dropped past the most a message holds.
  bool textCut_ = false;

  // Reading: the current message's text (at most the read limit) and the position in it.
  std::string text_;
  int32_t textPos_ = 0;
  bool textEnd_ = true;

  // The search: both names in upper case.
  std::string searchName1_;
  std::string searchName2_;
};

}  // namespace msgbase
