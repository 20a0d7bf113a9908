#include "pelk/notify.h"

#include "dos/errors.h"
#include "fidoutil/date_text.h"
#include "fidoutil/text.h"
#include "msgbase/fido/fido_format.h"
#include "msgbase/fido/fido_msg_base.h"

namespace pelk {

namespace {

// Hold for pickup has no setter; these bytes ORed into the attribute word make its kill-sent,
// local and hold bits (0380h) certain.
constexpr uint8_t kAttributesLowBits = 0x80;
constexpr uint8_t kAttributesHighBits = 0x03;

void OrByte(msgbase::FidoMsgBase& netmail, int32_t position, uint8_t bits) {
  netmail.WriteByteAt(position, static_cast<uint8_t>(netmail.ReadByteAt(position) | bits));
}

// A subject as the folder holds it, for comparing paths without regard to case.
std::string StoredSubject(const std::string& subject) {
  return fido::UpperText(fido::CutTo(subject, msgbase::fido_format::kSubjectWidth));
}

}  // namespace

FileAttachWriter::FileAttachWriter(const std::string& netmailDir) : netmailDir_(netmailDir) {}

FileAttachWriter::~FileAttachWriter() {
  if (netmail_) netmail_->CloseBase();
}

msgbase::FidoMsgBase& FileAttachWriter::Netmail() {
  if (!netmail_) {
    // A folder that cannot be opened shows in WriteMessage's code: no message file can be made.
    netmail_ = std::make_unique<msgbase::FidoMsgBase>();
    netmail_->SetAreaPath(netmailDir_);
    netmail_->OpenBase();
    netmail_->SetAreaKind(msgbase::kNetmailArea);
  }
  return *netmail_;
}

bool FileAttachWriter::IsWaiting(const std::string& subject) {
  if (!scanned_) {
    msgbase::FidoMsgBase& netmail = Netmail();
    for (netmail.SeekFirst(1); netmail.SeekFound(); netmail.SeekNext()) {
      netmail.ReadHeader();
      if (netmail.IsFileAttach() && !netmail.IsSent()) {
        waiting_.insert(StoredSubject(netmail.GetSubject()));
      }
    }
    scanned_ = true;
  }
  return waiting_.count(StoredSubject(subject)) != 0;
}

void FileAttachWriter::Send(const std::string& toName, const std::string& subject,
                            const fido::FidoAddress& origin, const fido::FidoAddress& destination) {
  Store(toName, subject, origin, destination, nullptr);
}

void FileAttachWriter::Send(const std::string& toName, const std::string& subject,
                            const fido::FidoAddress& origin, const fido::FidoAddress& destination,
                            dos::CommitBatch& commits) {
  Store(toName, subject, origin, destination, &commits);
}

void FileAttachWriter::Store(const std::string& toName, const std::string& subject,
                             const fido::FidoAddress& origin,
                             const fido::FidoAddress& destination, dos::CommitBatch* commits) {
  namespace ff = msgbase::fido_format;
  msgbase::FidoMsgBase& netmail = Netmail();
  netmail.StartNewMessage();
  netmail.SetToName(toName);
  netmail.SetFromName(kFileAttachFrom);
  netmail.SetOrigAddr(origin);
  netmail.SetDestAddr(destination);
  netmail.SetSubject(subject);
  netmail.SetLocal(true);
  netmail.SetSent(false);
  netmail.SetKillSent(true);
  netmail.SetFileAttach(true);
  netmail.SetDate(fido::ShortDateText());
  netmail.SetTime(fido::ShortTimeText());
  netmail.SetPrivate(true);
  OrByte(netmail, ff::kAttributes, kAttributesLowBits);
  OrByte(netmail, ff::kAttributes + 1, kAttributesHighBits);
  netmail.CommitInto(commits);
  const uint16_t written = netmail.WriteMessage();
  netmail.CommitInto(nullptr);
  dos::ThrowIfError(written, "write file attach into", netmailDir_);
  waiting_.insert(StoredSubject(subject));
}

}  // namespace pelk
