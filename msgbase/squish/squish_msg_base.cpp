#include "msgbase/squish/squish_msg_base.h"

#include <utility>

#include "dos/fsops.h"
#include "dos/path.h"
#include "fidoutil/date_text.h"
#include "fidoutil/text.h"
#include "msgbase/shared_file.h"

namespace msgbase {

using namespace squish;

namespace {

// The text taken out of the record, cut to the width the interface reads (a field without its
// NUL holds one character more).
std::string TakeCut(std::string& text, size_t width) {
  std::string taken = std::move(text);
  if (taken.size() > width) taken = fido::CutTo(taken, width);
  return taken;
}

// A colon in second place is enough, so "C:mail" counts as absolute and gets no current directory
// put before it.
bool IsAbsolute(const std::string& path) {
  return (!path.empty() && dos::IsSeparator(path[0])) || (path.size() >= 2 && path[1] == ':');
}

}  // namespace

SquishMsgBase::SquishMsgBase() : MsgBase(kHeaderFormat) { text_.reserve(kTextBufferSize + 1); }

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

// Only the name is lowered; the directory keeps its case, which matters where file names are
// case-sensitive.
std::string SquishMsgBase::FileName(std::string_view extension) const {
  std::string name = dos::NamePart(basePath_);
  for (char& c : name) c = fido::LowerChar(c);
  return dos::DirectoryPart(basePath_) + name + std::string(extension);
}

// Looks for the data file alone; the index may still be missing, which OpenBase reports with its
// own code.
bool SquishMsgBase::BaseExists() { return FileExistsByName(FileName(kDataExt)); }

void SquishMsgBase::SetAttribute(Attribute attribute, bool on) {
  if (attribute == Attribute::kExportPending) {
    uint32_t& word = Fields().attributes;
    word = on ? (word & ~kAttrScanned) : (word | kAttrScanned);
  } else {
    MsgBase::SetAttribute(attribute, on);
  }
}

bool SquishMsgBase::HasAttribute(Attribute attribute) {
  switch (attribute) {
    case Attribute::kDeleted:
      return currentGone_;
    case Attribute::kExportPending:
      return (Fields().attributes & kAttrScanned) == 0;
    default:
      return MsgBase::HasAttribute(attribute);
  }
}

// The texts are taken, not copied: StoreXmsgFields puts them back before the record is written
// or hashed.
void SquishMsgBase::LoadXmsgFields() {
  MessageHeader& h = Fields();
  h.fromName = TakeCut(xmsg_.from, kNameWidth);
  h.toName = TakeCut(xmsg_.to, kNameWidth);
  h.subject = TakeCut(xmsg_.subject, kSubjectWidth);
  h.orig = xmsg_.orig;
  h.dest = xmsg_.dest;
  h.replyTo = static_cast<int32_t>(xmsg_.replyTo);
  h.firstReply = static_cast<int32_t>(xmsg_.replies[0]);
  h.attributes = xmsg_.attr;
}

void SquishMsgBase::StoreXmsgFields() {
  const MessageHeader& h = Fields();
  xmsg_.from = h.fromName;
  xmsg_.to = h.toName;
  xmsg_.subject = h.subject;
  xmsg_.orig = h.orig;
  xmsg_.dest = h.dest;
  xmsg_.replyTo = static_cast<uint32_t>(h.replyTo);
  xmsg_.replies[0] = static_cast<uint32_t>(h.firstReply);
  xmsg_.attr = h.attributes;
}

void SquishMsgBase::SetAreaKind(uint8_t /*kind*/) {}

std::string SquishMsgBase::GetDate() { return fido::PackedToDateText(xmsg_.dateWritten); }
std::string SquishMsgBase::GetTime() {
  return fido::CutTo(fido::PackedToTimeText(xmsg_.dateWritten), kTimeTextWidth);
}

int32_t SquishMsgBase::GetHighMsgNumber() {
  // Outside the lock the header in memory may be older than the one other writers left; it is
  // only ever changed under the lock, so reading it again loses nothing.
  if (!lockHeld_ && dataFile_.IsOpen()) ReadBaseHeader();
  // UMSGIDs are not reused, so this number may belong to a message already deleted. A nextUmsgid
  // of 1 gives 0.
  return static_cast<int32_t>(header_.nextUmsgid - 1);
}
uint16_t SquishMsgBase::GetBoardNumber() { return 0; }

}  // namespace msgbase
