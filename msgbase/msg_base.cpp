/*
 * Does the work that does not depend on a format: keeps the header fields in one value, maps
 * attributes through the format's bit table, records the last failure and splits text into lines.
 * Values are fitted to the format as they are set, so the getters here answer what was kept, not
 * what was passed. The backend delivers text one character at a time; ReadLine forms lines from it
 * and ReadTextLine filters those. LineOpen carries the wrap state between ReadLine calls, so the
 * lines of a text must be read in sequence.
 */
#include "msgbase/msg_base.h"

#include <utility>

#include "fidoutil/text.h"

namespace msgbase {

namespace {
constexpr char kCr = '\r';
constexpr char kLf = '\n';
// CR with its high bit set. ReadLine compares it as unsigned char, since in a signed char this
// byte is negative and would never match.
constexpr unsigned char kSoftCr = 0x8D;
constexpr char kControlStart = '\x01';
}  // namespace

bool MsgBase::LockBase() { return false; }
bool MsgBase::UnlockBase() { return false; }
void MsgBase::WriteKludge(const std::string& line) { WriteLine(line); }
int32_t MsgBase::GetMsgOrdinal() { return GetMsgNumber(); }

void MsgBase::SetDestAddr(const fido::FidoAddress& address) { header_.dest = address; }
void MsgBase::SetOrigAddr(const fido::FidoAddress& address) { header_.orig = address; }
void MsgBase::SetFromName(const std::string& name) {
  header_.fromName = fido::CutTo(name, format_.nameWidth);
}
void MsgBase::SetToName(const std::string& name) {
  header_.toName = fido::CutTo(name, format_.nameWidth);
}
void MsgBase::SetSubject(const std::string& subject) {
  header_.subject = fido::CutTo(subject, format_.subjectWidth);
}
void MsgBase::SetDate(const std::string& date) {
  header_.date = fido::CutTo(date, format_.dateWidth);
}
void MsgBase::SetTime(const std::string& time) {
  header_.time = fido::CutTo(time, format_.timeWidth);
}
void MsgBase::SetCost(uint16_t cost) {
  if (format_.keepsCost) header_.cost = cost;
}
void MsgBase::SetReplyTo(int32_t number) { header_.replyTo = ReplyNumber(number); }
void MsgBase::SetFirstReply(int32_t number) { header_.firstReply = ReplyNumber(number); }
void MsgBase::SetNextReply(int32_t number) {
  if (format_.keepsNextReply) header_.nextReply = ReplyNumber(number);
}

int32_t MsgBase::ReplyNumber(int32_t number) const {
  // A short format keeps the low 16 bits, zero-extended: 70000 becomes 4464 and -1 becomes 65535.
  return format_.shortReplyNumbers ? static_cast<uint16_t>(number) : number;
}

std::string MsgBase::GetFromName() { return header_.fromName; }
std::string MsgBase::GetToName() { return header_.toName; }
std::string MsgBase::GetSubject() { return header_.subject; }
std::string MsgBase::GetDate() { return header_.date; }
std::string MsgBase::GetTime() { return header_.time; }
uint16_t MsgBase::GetCost() { return static_cast<uint16_t>(header_.cost); }
int32_t MsgBase::GetReplyTo() { return header_.replyTo; }
int32_t MsgBase::GetFirstReply() { return header_.firstReply; }
int32_t MsgBase::GetNextReply() { return header_.nextReply; }
fido::FidoAddress MsgBase::GetOrigAddr() { return header_.orig; }
fido::FidoAddress MsgBase::GetDestAddr() { return header_.dest; }

void MsgBase::SetAttribute(Attribute attribute, bool on) {
  header_.attributes = WithAttribute(format_.attributeBits, header_.attributes, attribute, on);
}

bool MsgBase::HasAttribute(Attribute attribute) {
  return WordHasAttribute(format_.attributeBits, header_.attributes, attribute);
}

// The named setters and tests go through the virtual SetAttribute and HasAttribute, so a backend
// that overrides those two changes all of these with them.
void MsgBase::SetLocal(bool on) { SetAttribute(Attribute::kLocal, on); }
void MsgBase::SetReceived(bool on) { SetAttribute(Attribute::kReceived, on); }
void MsgBase::SetPrivate(bool on) { SetAttribute(Attribute::kPrivate, on); }
void MsgBase::SetCrash(bool on) { SetAttribute(Attribute::kCrash, on); }
void MsgBase::SetKillSent(bool on) { SetAttribute(Attribute::kKillSent, on); }
void MsgBase::SetSent(bool on) { SetAttribute(Attribute::kSent, on); }
void MsgBase::SetFileAttach(bool on) { SetAttribute(Attribute::kFileAttach, on); }
void MsgBase::SetReceiptReq(bool on) { SetAttribute(Attribute::kReceiptReq, on); }
void MsgBase::SetAuditReq(bool on) { SetAttribute(Attribute::kAuditReq, on); }
void MsgBase::SetIsReceipt(bool on) { SetAttribute(Attribute::kIsReceipt, on); }
void MsgBase::SetFileReq(bool on) { SetAttribute(Attribute::kFileReq, on); }
void MsgBase::SetExportPending(bool on) { SetAttribute(Attribute::kExportPending, on); }

bool MsgBase::IsLocal() { return HasAttribute(Attribute::kLocal); }
bool MsgBase::IsReceived() { return HasAttribute(Attribute::kReceived); }
bool MsgBase::IsPrivate() { return HasAttribute(Attribute::kPrivate); }
bool MsgBase::IsCrash() { return HasAttribute(Attribute::kCrash); }
bool MsgBase::IsKillSent() { return HasAttribute(Attribute::kKillSent); }
bool MsgBase::IsSent() { return HasAttribute(Attribute::kSent); }
bool MsgBase::IsFileAttach() { return HasAttribute(Attribute::kFileAttach); }
bool MsgBase::IsReceiptReq() { return HasAttribute(Attribute::kReceiptReq); }
bool MsgBase::IsAuditReq() { return HasAttribute(Attribute::kAuditReq); }
bool MsgBase::IsReceipt() { return HasAttribute(Attribute::kIsReceipt); }
bool MsgBase::IsFileReq() { return HasAttribute(Attribute::kFileReq); }
bool MsgBase::IsExportPending() { return HasAttribute(Attribute::kExportPending); }
bool MsgBase::IsDeleted() { return HasAttribute(Attribute::kDeleted); }

void MsgBase::CommitInto(dos::CommitBatch*) {}
void MsgBase::SetDefaultZone(uint16_t) {}
void MsgBase::SetLastReadUser(const std::string&) {}

uint16_t MsgBase::Record(int code, const char* operation, const std::string& path) {
  // Code 0 leaves the status alone, so a failure recorded earlier in an operation survives its
  // later successful steps until Finish settles the result.
  if (code != 0) lastStatus_ = dos::Status(code, operation, path);
  return static_cast<uint16_t>(code);
}

uint16_t MsgBase::Record(const dos::Status& status) {
  if (!status.Ok()) lastStatus_ = status;
  return static_cast<uint16_t>(status.Code());
}

uint16_t MsgBase::Finish(const dos::Status& status) {
  lastStatus_ = status;
  return static_cast<uint16_t>(status.Code());
}

// After Record(5, "write", file), Finish(5, ...) keeps the more exact "write" entry, while Finish
// with another failure code replaces it. Only the codes are compared, not the operation or path.
uint16_t MsgBase::Finish(int code, const char* operation, const std::string& path) {
  if (code == 0) {
    lastStatus_ = dos::Status();
  } else if (lastStatus_.Code() != code) {
    lastStatus_ = dos::Status(code, operation, path);
  }
  return static_cast<uint16_t>(code);
}

// Reads up to maxLength characters; if neither a CR nor the end of the text came, it cuts back to
// the last space and moves the text position there, so the next call reads the rest again. "hello
// big" at width 8 gives "hello " and then "big". A word without a space is split at the width.
std::string MsgBase::ReadLine(uint16_t maxLength) {
  std::string line;
  if (EndOfText()) return line;
  bool previousWrapped = LineOpen;
  LineOpen = true;
  // Two counters are needed because a skipped LF or soft CR advances the text but not the line: in
  // "ab", LF, "cd ef" the space ends 5 line characters but 6 text characters.
  size_t breakCount = 0;  // characters up to and including the last stored space
  int32_t breakPos = 0;   // text position right after that space
  bool spaceSeen = false;
  bool ended = false;
  while (!ended && line.size() < maxLength && !EndOfText()) {
    char c = ReadChar();
    // ReadChar answers NUL at the end of the text; that is no character of the line.
    if (c == '\0' || c == kLf || static_cast<unsigned char>(c) == kSoftCr) continue;
    if (c == kCr) {
      LineOpen = false;
      ended = true;
    } else if (c == ' ') {
      // At width 5 "hello world" fills the line before its space, which would then start the next
      // line; one such space is dropped and a second is kept. A backend must have LineOpen false
      // at the start of a text, or its first line loses a leading space too.
      if (previousWrapped && line.empty()) {
        previousWrapped = false;
        continue;
      }
      line += c;
      spaceSeen = true;
      breakCount = line.size();
      breakPos = GetTextPos();
    } else {
      line += c;
    }
  }
  if (ended || EndOfText()) return line;
  if (spaceSeen) {
    line.resize(breakCount);
    SetTextPos(breakPos);
  }
  return line;
}

std::string MsgBase::ReadTextLine(uint16_t maxLength) {
  std::string line = ReadLine(maxLength);
  while (!EndOfText() && !line.empty() && line[0] == kControlStart) {
    std::string next = ReadLine(maxLength);
    // Backends that notice the end only when a read finds nothing answer an empty line there;
    // it is no line of the text, so the control line before it is the last one.
    if (next.empty() && EndOfText() && LastLineWrapped()) break;
    // An empty line that ended at its own CR does not count as wrapped, so it gets here and is
    // answered as a real blank line.
    line = std::move(next);
  }
  return line;
}

int32_t MsgBase::GetHighActiveNumber() {
  // The highest number may belong to a deleted message. With 12 as the highest but 11 and 12 gone,
  // SeekFirst(12) finds nothing and SeekPrior steps down to 10, so a backend's SeekPrior must work
  // after a failed SeekFirst.
  SeekFirst(GetHighMsgNumber());
  if (!SeekFound()) SeekPrior();
  return SeekFound() ? GetMsgNumber() : 0;
}

}  // namespace msgbase
