#include "msgbase/squish/squish_msg_base.h"

#include "dos/fsops.h"
#include "dos/path.h"
#include "fidoutil/date_text.h"
#include "fidoutil/text.h"
#include "msgbase/shared_file.h"

namespace msgbase {

using namespace squish;

namespace {

bool IsAbsolute(const std::string& path) {
  return (!path.empty() && dos::IsSeparator(path[0])) || (path.size() >= 2 && path[1] == ':');
}

}  // namespace

SquishMsgBase::SquishMsgBase() { text_.reserve(kTextBufferSize + 1); }

void SquishMsgBase::SetAreaPath(const std::string& areaText) {
  std::string path = areaText;
  if (!IsAbsolute(path)) {
    std::string current;
    if (dos::CurrentDir(current).Ok()) path = current + path;
  }
  // The extension of the name goes; a dot in a directory name is part of that name.
  std::string name = dos::NamePart(path);
  basePath_ = dos::DirectoryPart(path) + name.substr(0, name.find('.'));
}

std::string SquishMsgBase::FileName(std::string_view extension) const {
  std::string name = dos::NamePart(basePath_);
  for (char& c : name) c = fido::LowerChar(c);
  return dos::DirectoryPart(basePath_) + name + std::string(extension);
}

bool SquishMsgBase::BaseExists() { return FileExistsByName(FileName(kDataExt)); }

void SquishMsgBase::SetAttribute(Attribute attribute, bool on) {
  if (attribute == Attribute::kExportPending) {
    xmsg_.attr = on ? (xmsg_.attr & ~kAttrScanned) : (xmsg_.attr | kAttrScanned);
  } else {
    xmsg_.attr = WithAttribute(kAttributeBits, xmsg_.attr, attribute, on);
  }
}

bool SquishMsgBase::HasAttribute(Attribute attribute) {
  switch (attribute) {
    case Attribute::kDeleted:
      return currentGone_;
    case Attribute::kExportPending:
      return (xmsg_.attr & kAttrScanned) == 0;
    default:
      return WordHasAttribute(kAttributeBits, xmsg_.attr, attribute);
  }
}

void SquishMsgBase::SetDestAddr(const fido::FidoAddress& address) { xmsg_.dest = address; }
void SquishMsgBase::SetOrigAddr(const fido::FidoAddress& address) { xmsg_.orig = address; }
// A NUL always follows within the field.
void SquishMsgBase::SetFromName(const std::string& name) {
  xmsg_.from = fido::CutTo(name, kNameWidth - 1);
}
void SquishMsgBase::SetToName(const std::string& name) {
  xmsg_.to = fido::CutTo(name, kNameWidth - 1);
}
void SquishMsgBase::SetSubject(const std::string& subject) {
  xmsg_.subject = fido::CutTo(subject, kSubjectWidth - 1);
}
void SquishMsgBase::SetReplyTo(int32_t number) { xmsg_.replyTo = static_cast<uint32_t>(number); }
void SquishMsgBase::SetFirstReply(int32_t number) {
  xmsg_.replies[0] = static_cast<uint32_t>(number);
}
void SquishMsgBase::SetDate(const std::string& date) {
  dateText_ = fido::CutTo(date, kDateTimeTextWidth);
}
void SquishMsgBase::SetTime(const std::string& time) {
  timeText_ = fido::CutTo(time, kDateTimeTextWidth);
}
void SquishMsgBase::SetAreaKind(uint8_t /*kind*/) {}

std::string SquishMsgBase::GetFromName() { return fido::CutTo(xmsg_.from, kNameWidth); }
std::string SquishMsgBase::GetToName() { return fido::CutTo(xmsg_.to, kNameWidth); }
std::string SquishMsgBase::GetSubject() { return fido::CutTo(xmsg_.subject, kSubjectWidth); }
std::string SquishMsgBase::GetDate() { return fido::PackedToDateText(xmsg_.dateWritten); }
std::string SquishMsgBase::GetTime() {
  return fido::CutTo(fido::PackedToTimeText(xmsg_.dateWritten), kTimeTextWidth);
}
int32_t SquishMsgBase::GetReplyTo() { return static_cast<int32_t>(xmsg_.replyTo); }
int32_t SquishMsgBase::GetFirstReply() { return static_cast<int32_t>(xmsg_.replies[0]); }
fido::FidoAddress SquishMsgBase::GetOrigAddr() { return xmsg_.orig; }
fido::FidoAddress SquishMsgBase::GetDestAddr() { return xmsg_.dest; }

int32_t SquishMsgBase::GetHighMsgNumber() {
  // Outside the lock the header in memory may be older than the one other writers left; it is
  // only ever changed under the lock, so reading it again loses nothing.
  if (!lockHeld_ && dataFile_.IsOpen()) ReadBaseHeader();
  return static_cast<int32_t>(header_.nextUmsgid - 1);
}
uint16_t SquishMsgBase::GetBoardNumber() { return 0; }

}  // namespace msgbase
