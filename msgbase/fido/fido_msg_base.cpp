// FidoMsgBase: the folder, composing a new message and storing it, the setters, byte access.
#include "msgbase/fido/fido_msg_base.h"

#include "dos/errors.h"
#include "dos/fsops.h"
#include "fidoutil/date_text.h"
#include "fidoutil/date_time.h"
#include "fidoutil/path_text.h"
#include "fidoutil/text.h"
#include "msgbase/fido/control_lines.h"
#include "msgbase/fido/date_field.h"
#include "msgbase/fido/date_stamp.h"
#include "msgbase/fido/fido_format.h"
#include "msgbase/shared_file.h"

namespace msgbase {

namespace ff = fido_format;

namespace {

constexpr uint16_t kMessageFileBuffer = 4000;
// The area text keeps at most this many characters of the folder.
constexpr size_t kMaxDirectoryLength = 110;
// OpenBase on a folder that does not exist.
constexpr uint16_t kNoFolder = 500;

}  // namespace

FidoMsgBase::FidoMsgBase()
    : MsgBase(ff::kHeaderFormat),
      file_(kMessageFileBuffer), textPos_(ff::kHeaderSize), textEnd_(ff::kHeaderSize) {}

FidoMsgBase::~FidoMsgBase() { CloseCurrentFile(); }

std::string FidoMsgBase::MessagePath(int32_t number) const {
  return directory_ + std::to_string(number) + ".msg";
}

void FidoMsgBase::SetAreaPath(const std::string& areaText) {
  directory_ = fido::CutTo(areaText, kMaxDirectoryLength);
  fido::AddBackslash(directory_);
}

void FidoMsgBase::RescanMessages() { present_.Rescan(directory_); }

uint16_t FidoMsgBase::OpenBase() {
  RescanMessages();
  return Finish(BaseExists() ? 0 : kNoFolder, "open folder", directory_);
}

uint16_t FidoMsgBase::CloseBase() { return 0; }

uint16_t FidoMsgBase::CreateBase(uint16_t, uint16_t) {
  return Finish(MakePath(directory_.empty() ? "." : directory_) ? 0 : dos::kInvalidFunction,
                "create folder", directory_);
}

bool FidoMsgBase::BaseExists() { return dos::IsDirectory(directory_.empty() ? "." : directory_); }

void FidoMsgBase::SetDefaultZone(uint16_t zone) { defaultZone_ = zone; }

void FidoMsgBase::DropPending() {
  if (!pending_) return;
  file_.Discard();
  pending_ = false;
}

void FidoMsgBase::CloseCurrentFile() {
  if (pending_) {
    DropPending();
  } else if (reading_) {
    file_.Close();
  }
  reading_ = false;
}

void FidoMsgBase::StartNewMessage() {
  CloseCurrentFile();
  textPos_ = ff::kHeaderSize;
  textEnd_ = ff::kHeaderSize;
  MessageHeader& h = Fields();
  h.dest.zone = h.dest.point = 0;
  h.orig.zone = h.orig.point = 0;
  LineOpen = false;
  composeError_ = 0;
  // Without a name until it is stored: a run stopped before leaves nothing behind.
  composeError_ = Record(file_.CreateUnpublished(directory_), "create a file in", directory_);
  if (composeError_ != 0) return;
  pending_ = true;
  const std::string zeros(ff::kHeaderSize, '\0');
  WriteBytesAt(0, zeros.data(), zeros.size());
}

void FidoMsgBase::WriteBytesAt(int32_t position, const void* bytes, size_t count) {
  if (!HasFile()) return;
  if (file_.Seek(position)) file_.Write(bytes, count);
}

uint8_t FidoMsgBase::ReadByteAt(int32_t position) {
  if (!HasFile() || !file_.Seek(position)) return 0;
  uint8_t value = 0;
  size_t done = 0;
  return file_.Read(&value, 1, done) && done == 1 ? value : 0;
}

void FidoMsgBase::WriteByteAt(int32_t position, uint8_t value) {
  WriteBytesAt(position, &value, 1);
}

void FidoMsgBase::WriteWordAt(int32_t position, uint16_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  WriteBytesAt(position, bytes, sizeof bytes);
}

void FidoMsgBase::WriteStampAt(int32_t position, fido::PackedDateTime packed) {
  const std::string stamp = EncodeDateStamp(packed);
  WriteBytesAt(position, stamp.data(), stamp.size());
}

void FidoMsgBase::WriteTextAt(int32_t position, const std::string& text) {
  const std::string field = text + '\0';
  WriteBytesAt(position, field.data(), field.size());
}

void FidoMsgBase::SetFromName(const std::string& name) {
  WriteTextAt(ff::kFromName, fido::CutTo(name, ff::kNameWidth));
}

void FidoMsgBase::SetToName(const std::string& name) {
  WriteTextAt(ff::kToName, fido::CutTo(name, ff::kNameWidth));
}

void FidoMsgBase::SetSubject(const std::string& subject) {
  WriteTextAt(ff::kSubject, fido::CutTo(subject, ff::kSubjectWidth));
}

void FidoMsgBase::SetCost(uint16_t cost) { WriteWordAt(ff::kCost, cost); }

void FidoMsgBase::SetReplyTo(int32_t number) {
  WriteWordAt(ff::kReplyTo, static_cast<uint16_t>(number));
}

void FidoMsgBase::SetFirstReply(int32_t number) {
  WriteWordAt(ff::kFirstReply, static_cast<uint16_t>(number));
}

void FidoMsgBase::SetDate(const std::string& date) {
  MsgBase::SetDate(date);
  const std::string part = DateFieldDatePart(Fields().date);
  WriteBytesAt(ff::kDateField, part.data(), part.size());
}

void FidoMsgBase::SetTime(const std::string& time) {
  MsgBase::SetTime(time);
  WriteTextAt(ff::kDateTimePart, DateFieldTimePart(Fields().time));
}

void FidoMsgBase::SetAttribute(Attribute attribute, bool on) {
  if (const uint32_t bit = BitOf(ff::kAttributeBits, attribute)) SetAttributeBit(bit, on);
}

void FidoMsgBase::SetAttributeBit(uint32_t bit, bool on) {
  // The bit lies in one byte of the word; the other bits stay as they are.
  const int32_t position = bit > 0xFF ? ff::kAttributes + 1 : ff::kAttributes;
  const uint8_t mask = static_cast<uint8_t>(bit > 0xFF ? bit >> 8 : bit);
  const uint8_t byte = ReadByteAt(position);
  WriteByteAt(position, static_cast<uint8_t>(on ? byte | mask : byte & ~mask));
}

void FidoMsgBase::WriteChar(char c) {
  WriteByteAt(textPos_, static_cast<uint8_t>(c));
  ++textPos_;
  if (c == '\r') {
    LineOpen = false;
  } else if (c != '\n') {
    LineOpen = true;
  }
}

void FidoMsgBase::WriteText(const std::string& text) {
  for (char c : text) WriteChar(c);
}

void FidoMsgBase::WriteLine(const std::string& text) {
  WriteText(text);
  WriteChar('\r');
}

void FidoMsgBase::WriteControlLine(const std::string& line) {
  if (textPos_ > ff::kHeaderSize && ReadByteAt(textPos_ - 1) != '\r') WriteChar('\r');
  WriteLine(line);
}

void FidoMsgBase::WriteIntlLine() { WriteControlLine(IntlLine(Fields().dest, Fields().orig)); }

void FidoMsgBase::SetDestAddr(const fido::FidoAddress& address) {
  MsgBase::SetDestAddr(address);
  WriteWordAt(ff::kDestNet, address.net);
  WriteWordAt(ff::kDestNode, address.node);
  if (areaKind_ != kNetmailArea) return;
  if (address.point != 0) WriteControlLine(ToPointLine(address.point));
  if (Fields().orig.zone != 0) WriteIntlLine();
}

void FidoMsgBase::SetOrigAddr(const fido::FidoAddress& address) {
  MsgBase::SetOrigAddr(address);
  WriteWordAt(ff::kOrigNet, address.net);
  WriteWordAt(ff::kOrigNode, address.node);
  if (areaKind_ != kNetmailArea) return;
  if (address.point != 0) WriteControlLine(FromPointLine(address.point));
  if (Fields().dest.zone != 0) WriteIntlLine();
}

void FidoMsgBase::SetAreaKind(uint8_t kind) { areaKind_ = kind; }

uint16_t FidoMsgBase::WriteMessage() {
  // Nothing was composed: no number is given away for a message that does not exist.
  if (!pending_) {
    return Finish(composeError_ != 0 ? composeError_ : int{dos::kFileNotOpen}, "store a message in",
                  directory_);
  }
  WriteChar('\0');
  WriteStampAt(ff::kDateArrived, fido::CurrentPackedTime());
  const MessageHeader& h = Fields();
  WriteStampAt(ff::kDateWritten, fido::PackTime(fido::MessageTextsToDateTime(h.date, h.time)));
  // On disk before it gets its number, so that a crash never leaves an empty numbered message;
  // in a batch, durable with its number at the batch's flush, before anything relies on it.
  // A store that fails leaves the folder as it was: the composed file goes with the failure.
  if (!(commits_ != nullptr ? file_.Flush() : file_.Commit())) {
    const dos::Status failure = file_.LastStatus();
    DropPending();
    return Record(failure);
  }
  int32_t number = 0;
  const uint16_t code = StoreUnderNextNumber(number);
  if (code != 0) {
    DropPending();
    return code;
  }
  pending_ = false;
  // A message or folder that cannot be made durable may be lost at a power cut: the store
  // failed, and the message is taken out again rather than left for a caller to store twice.
  const std::string folder = directory_.empty() ? "." : directory_;
  dos::Status committed;
  if (commits_ != nullptr) {
    if (!file_.CloseInto(*commits_)) committed = file_.LastStatus();
  } else if (!file_.Close()) {
    committed = file_.LastStatus();
  }
  if (committed.Ok()) {
    committed = commits_ != nullptr ? commits_->AddFolder(folder) : dos::CommitDir(folder);
  }
  if (!committed.Ok()) {
    file_.Discard();
    if (dos::Delete(MessagePath(number)).Ok()) present_.Set(number, false);
    return Finish(committed);
  }
  current_ = number;
  return Finish(dos::Status());
}

uint16_t FidoMsgBase::StoreUnderNextNumber(int32_t& number) {
  // Each pass tries a number above every one known to be taken, so the numbers only go up and the
  // store fails only when they run out, however many writers store at once.
  for (number = present_.Highest() + 1; number <= ff::kLastNumber;
       number = present_.Highest() + 1) {
    // Publishing never replaces a file, nor a name differing only in case: when another program
    // stored its message under the number since the scan, it fails and only then is the folder
    // looked at again.
    const dos::Status published = file_.Publish(MessagePath(number));
    if (published.Ok()) {
      present_.Set(number, true);
      return 0;
    }
    if (published.Code() != dos::kAccessDenied || !dos::Exists(MessagePath(number))) {
      return Record(published);
    }
    // The other program may have stored more than one; whatever holds this name (a folder, say,
    // which the scan does not count) keeps the number from being tried again.
    RescanMessages();
    present_.Set(number, true);
  }
  return Record(dos::kNoMoreFiles, "number a message in", directory_);
}

}  // namespace msgbase
