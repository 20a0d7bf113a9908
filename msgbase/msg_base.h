// MsgBase: the one interface through which the programs write and read FidoNet messages, whatever
// the format of the area behind it.
//
// An open backend has one current message. For writing it is the message being built (after
// StartNewMessage); for reading it is the message the seeks stand on, whose header ReadHeader loads
// and whose text the read operations deliver. Lines end with CR (0Dh); a control line starts with
// 01h. Operations that report success return a 16-bit result code, 0 for success: codes below 256
// are DOS file error numbers (2 file not found, 3 path not found, 5 access denied or the update
// lock taken, 100 read past end, 103 file not open) and the library adds its own (shared_file.h,
// the backends).
//
// Beside the codes, each backend object keeps the failure of its most recent operation as a
// dos::Status (LastStatus): the code, the operation and the file it failed on, for the message a
// program prints. It belongs to the object, so two threads using two bases never see each other's.
//
// The virtual operations keep one fixed order, the same in every backend. The library never throws.
//
// The header fields of the current message (names, subject, date and time texts, addresses, reply
// numbers, cost, attributes) are one value held here (message_header.h): the setters and getters
// below work on it, cutting texts to the widths the backend's HeaderFormat gives, and a backend
// maps its record to the value where it loads a header and back where it stores one. A backend
// whose field reads differently (from a packed stamp, lazily from the file) overrides that getter.
//
// Each attribute operation (SetLocal, IsLocal, ...) is one of the attributes in attribute.h, set
// and tested through SetAttribute and HasAttribute; a backend maps them to its record's bits with
// one table beside its format constants (attribute_bits.h).
#pragma once

#include <cstdint>
#include <string>

#include "dos/commit_batch.h"
#include "dos/status.h"
#include "fidoutil/address.h"
#include "msgbase/attribute.h"
#include "msgbase/message_header.h"

namespace msgbase {

// WriteMessage stored the message, its text cut to the most the format holds.
constexpr uint16_t kTextCut = 7777;

// The kind of an area, given by SetAreaKind; backends mark written messages by it.
enum AreaKind : uint8_t {
  kLocalArea = 0,
  kEchoArea = 1,
  kNetmailArea = 2,
};

class MsgBase {
 public:
  // The setters cut and keep the fields as the backend's `format` gives.
  explicit MsgBase(const HeaderFormat& format) : format_(format) {}
  MsgBase(const MsgBase&) = delete;
  MsgBase& operator=(const MsgBase&) = delete;

  // Destroy: releases what the backend holds.
  virtual ~MsgBase() = default;

  // Takes the area text (the area identifier without its letter) and derives the file names.
  virtual void SetAreaPath(const std::string& areaText) = 0;
  virtual uint16_t OpenBase() = 0;
  virtual uint16_t CloseBase() = 0;
  // Creates an empty base (and its directory where the format has one); only some formats keep
  // the two limits.
  virtual uint16_t CreateBase(uint16_t maxMessages, uint16_t keepDays) = 0;
  // True when the area's main file (or directory) exists.
  virtual bool BaseExists() = 0;
  // The update lock; true on success. The base takes no lock and answers false.
  virtual bool LockBase();
  virtual bool UnlockBase();

  // The message being built.
  virtual void SetDestAddr(const fido::FidoAddress& address);
  virtual void SetOrigAddr(const fido::FidoAddress& address);
  virtual void SetFromName(const std::string& name);
  virtual void SetToName(const std::string& name);
  virtual void SetSubject(const std::string& subject);
  virtual void SetCost(uint16_t cost);
  virtual void SetReplyTo(int32_t number);
  virtual void SetFirstReply(int32_t number);
  // "MM-DD-YY".
  virtual void SetDate(const std::string& date);
  // "HH:MM".
  virtual void SetTime(const std::string& time);
  virtual void SetLocal(bool on);
  virtual void SetReceived(bool on);
  virtual void SetPrivate(bool on);
  virtual void SetCrash(bool on);
  virtual void SetKillSent(bool on);
  virtual void SetSent(bool on);
  virtual void SetFileAttach(bool on);
  virtual void SetReceiptReq(bool on);
  virtual void SetAuditReq(bool on);
  virtual void SetIsReceipt(bool on);
  virtual void SetFileReq(bool on);

  // Appends the characters, one WriteChar each, with no line end.
  virtual void WriteText(const std::string& text) = 0;
  // Appends one character and keeps LineOpen: false after a CR, unchanged for an LF, true
  // otherwise.
  virtual void WriteChar(char c) = 0;
  // WriteText and a CR.
  virtual void WriteLine(const std::string& text) = 0;
  // A control line; the caller passes it with its leading 01h. The base writes it as a text line.
  virtual void WriteKludge(const std::string& line);
  // Stores the message being built at the end of the base under the next number. kTextCut: it is
  // stored, but with the text cut to the most a message of the format holds (LastStatus says how
  // many bytes).
  virtual uint16_t WriteMessage() = 0;

  // The current message's text.
  virtual char ReadChar() = 0;
  virtual bool EndOfText() = 0;
  // The next line of at most maxLength characters, wrapped at the last space.
  virtual std::string ReadLine(uint16_t maxLength);
  // As ReadLine, but control lines are skipped.
  virtual std::string ReadTextLine(uint16_t maxLength);
  // True when the last line read ended by wrapping or by the end of the text (not at a CR).
  virtual bool LastLineWrapped() = 0;

  // Fields of the current message, valid after ReadHeader.
  virtual std::string GetFromName();
  virtual std::string GetToName();
  virtual std::string GetSubject();
  virtual uint16_t GetCost();
  virtual std::string GetDate();
  virtual std::string GetTime();
  virtual int32_t GetReplyTo();
  virtual int32_t GetFirstReply();
  // Only formats that keep the reply chain's next link store it; the others answer 0 and ignore it.
  virtual int32_t GetNextReply();
  virtual void SetNextReply(int32_t number);
  virtual int32_t GetMsgNumber() = 0;
  virtual fido::FidoAddress GetOrigAddr();
  virtual fido::FidoAddress GetDestAddr();
  virtual bool IsLocal();
  virtual bool IsCrash();
  virtual bool IsKillSent();
  virtual bool IsSent();
  virtual bool IsFileAttach();
  virtual bool IsReceiptReq();
  virtual bool IsAuditReq();
  virtual bool IsReceipt();
  virtual bool IsFileReq();
  virtual bool IsReceived();
  virtual bool IsPrivate();
  virtual bool IsDeleted();
  virtual bool IsExportPending();

  // A value naming the current position in the base; SetMsgPos makes it current again.
  virtual int32_t GetMsgPos() = 0;
  virtual void SetMsgPos(int32_t position) = 0;
  // Loads the current message's header and control data; nothing when no message is current.
  virtual void ReadHeader() = 0;
  virtual void StartReadText() = 0;
  // Clears the message being built: no text, attributes off, numbers and addresses zero, names,
  // subject, date and time at the backend's starting values.
  virtual void StartNewMessage() = 0;

  // Makes current the first existing message numbered at least `number`.
  virtual void SeekFirst(int32_t number) = 0;
  virtual void SeekNext() = 0;
  virtual void SeekPrior() = 0;
  virtual bool SeekFound() = 0;
  // Searches the messages not yet received addressed to either name, case ignored.
  virtual void SeekFirstTo(const std::string& name1, const std::string& name2) = 0;
  virtual void SeekNextTo() = 0;
  virtual bool SeekToFound() = 0;

  // Highest number the base holds or has allotted.
  virtual int32_t GetHighMsgNumber() = 0;
  virtual void SetAreaKind(uint8_t kind) = 0;
  // The board number where the format has one; 0 otherwise.
  virtual uint16_t GetBoardNumber() = 0;
  // Writes the current message's fixed header back in place.
  virtual uint16_t RewriteHeader() = 0;
  virtual uint16_t DeleteMessage() = 0;
  // Marks the message as still to be exported.
  virtual void SetExportPending(bool on);
  // Number of active messages.
  virtual int32_t GetMsgCount() = 0;
  // A user's last-read message number, 0 when none. The key is the user's record number, or the
  // user number where the format keys records by one (JAM: all 32 bits, a negative key being the
  // number of 2^31 and up with the same bits).
  virtual int32_t GetLastRead(int32_t userKey) = 0;
  virtual void SetLastRead(int32_t userKey, int32_t number) = 0;
  // The ordinal shown to users; the base answers GetMsgNumber.
  virtual int32_t GetMsgOrdinal();
  virtual int32_t GetTextPos() = 0;
  virtual void SetTextPos(int32_t position) = 0;
  // Number of the highest existing message, 0 when there is none; leaves the seek there.
  virtual int32_t GetHighActiveNumber();

  // The attribute set of the current message, which the attribute operations above go through.
  // An attribute the format has no bit for is not kept: setting it does nothing and it tests
  // false. Hold for pickup has no operation of its own and is set here. Deleted is set by
  // DeleteMessage alone: SetAttribute leaves it as it is.
  // The base sets and tests the bits of the format's attribute table in the header value; a
  // backend overrides them for the attributes it keeps elsewhere (deleted, export pending).
  virtual void SetAttribute(Attribute attribute, bool on);
  virtual bool HasAttribute(Attribute attribute);

  // The failure of the most recent operation that reports one, or Ok when that operation
  // succeeded. Its code is the code the operation answered.
  const dos::Status& LastStatus() const { return lastStatus_; }

  // Where the commits of the messages stored from now on go: none (the default) makes each
  // message durable as it is stored; a batch gets them added instead, durable once its owner has
  // flushed it, and must outlive its use here. A format that cannot defer its commits keeps
  // committing at once (the base ignores the batch).
  virtual void CommitInto(dos::CommitBatch* commits);

  // The zone of the addresses read from a message that names none: *.MSG netmail without an INTL
  // line, whose header holds only nets and nodes. A program sets its own zone (its main address's)
  // before it reads, since such netmail is intra-zone. Formats that keep zones ignore it (the base
  // does nothing).
  virtual void SetDefaultZone(uint16_t zone);

  // The name of the user the last-read operations that follow are for, where a format keeps the
  // name beside the user key (JAM keeps its CRC, by which other readers find the record). Empty,
  // the default: no name, the key alone. Formats that keep no name ignore it (the base does
  // nothing).
  virtual void SetLastReadUser(const std::string& name);

 protected:
  // Records the failure of `operation` on `path` when code is not 0 and answers the code, so that
  // a failure is recorded where it happens: `return Record(file.Close(), "close", name);`. A code
  // of 0 records nothing.
  uint16_t Record(int code, const char* operation, const std::string& path);
  // Records the status when it is a failure; answers its code.
  uint16_t Record(const dos::Status& status);
  // Ends an operation with its result code: 0 makes the last status Ok; a failure not recorded
  // where it happened (the status holds another code) is recorded as `operation` on `path`.
  // Answers the code.
  uint16_t Finish(int code, const char* operation, const std::string& path);
  // Ends an operation with the status of its last step as the last status; answers its code.
  uint16_t Finish(const dos::Status& status);
  void ClearLastStatus() { lastStatus_ = dos::Status(); }

  // The header fields of the current message, which the backend loads and stores.
  MessageHeader& Fields() { return header_; }

  // Writing: the text so far does not end with a CR. Reading: the last line did not end at a CR.
  bool LineOpen = false;

 private:
  // The number as the format keeps it.
  int32_t ReplyNumber(int32_t number) const;

  HeaderFormat format_;
  MessageHeader header_;
  dos::Status lastStatus_;
};

}  // namespace msgbase
