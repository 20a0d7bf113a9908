/*
 * Writes file-attach messages into one netmail folder and answers whether a path already has an
 * unsent one there. Send and IsWaiting share a single folder object, which Netmail opens at the
 * first use. The first IsWaiting reads the folder into a set of subjects, and Send adds each
 * message it stores, so later questions need no second scan. Entries are never taken out of that
 * set.
 */
#include "pelk/notify.h"

#include <string>

#include "dos/errors.h"
#include "fidoutil/date_text.h"
#include "fidoutil/text.h"
#include "msgbase/factory.h"
#include "msgbase/fido/fido_format.h"
#include "msgbase/msg_base.h"
#include "pelk/fix_hint.h"

namespace pelk {

namespace {

// A subject as the folder holds it, for comparing paths without regard to case.
std::string StoredSubject(const std::string& subject) {
  // Both sides of a comparison pass through here: a full path longer than the field would never
  // match its cut form.
  return fido::UpperText(fido::CutTo(subject, msgbase::fido_format::kSubjectWidth));
}

}  // namespace

FileAttachWriter::FileAttachWriter(const std::string& netmailDir, uint16_t zone)
    : netmailDir_(netmailDir), zone_(zone) {}

FileAttachWriter::~FileAttachWriter() {
  if (netmail_) netmail_->CloseBase();
}

msgbase::MsgBase& FileAttachWriter::Netmail() {
  if (!netmail_) {
    // A folder that cannot be opened shows in WriteMessage's code: no message file can be made.
    msgbase::CreateMsgBackend("F" + netmailDir_, netmail_);
    netmail_->OpenBase();
    netmail_->SetAreaKind(msgbase::kNetmailArea);
    netmail_->SetDefaultZone(zone_);
  }
  return *netmail_;
}

bool FileAttachWriter::IsWaiting(const std::string& subject) {
  // An empty set can't stand for "not scanned": the folder may hold no attaches, and a Send before
  // the scan fills the set with its own subject only.
  if (!scanned_) {
    msgbase::MsgBase& netmail = Netmail();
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
                            const fido::FidoAddress& origin, const fido::FidoAddress& destination,
                            dos::CommitBatch* commits) {
  msgbase::MsgBase& netmail = Netmail();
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
  netmail.SetAttribute(msgbase::Attribute::kHold, true);
  // The folder object outlives this call, so the caller's batch is set for one write and taken
  // back before a failure can throw.
  netmail.CommitInto(commits);
  const uint16_t written = netmail.WriteMessage();
  netmail.CommitInto(nullptr);
  const dos::Status stored = dos::StatusOf(written, "write file attach into", netmailDir_);
  if (stored.Code() == dos::kNoMoreFiles) {
    throw IoErrorWithFix(dos::IoError(stored),
                         "the netmail folder holds message " +
                             std::to_string(msgbase::fido_format::kLastNumber) +
                             ", the last number: let the mailer send the attaches waiting there "
                             "or write flow files (!BSO), then run again");
  }
  dos::ThrowIfError(stored);
  // Reached only once the message is stored.
  waiting_.insert(StoredSubject(subject));
}

}  // namespace pelk
