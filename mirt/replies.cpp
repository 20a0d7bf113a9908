/*
 * Builds the netmails that answer a request and the one that carries area changes to the uplink.
 * Reply text goes through ReplyLines, which enforces the width and the line count; help and uplink
 * lines go into the message as they are. ProcessedReplies lays out all its pages before
 * ReplyMessage turns them into messages, because the part count in the subjects is known only at
 * the end. HelpText reads its file on the first call of Lines and keeps the result for later
 * calls.
 */
#include "mirt/replies.h"

#include "dos/textfile.h"
#include "fidoutil/text.h"

namespace mirt {
namespace {

const std::vector<std::string> kNotLinkText = {
    "Your request could not be processed because your system is",
    "not in my configuration.",
    "",
    "Before you receive file areas from this node, you must have",
    "the SysOp add you to our configuration manually.  Netmail",
    "to get things set up.",
};

const std::vector<std::string> kWrongPasswordText = {
    "Your request could not be processed because you used the",
    "wrong password.",
};

// The limit given to ReadLine: a help line of 300 characters comes back as its first 255.
constexpr size_t kHelpLineLength = 255;

}  // namespace

void ReplyLines::AddReplyLine(std::string_view line) {
  // The check before the push keeps the size at or below kMaxReplyLines, so the unsigned
  // subtraction in Room() cannot wrap around.
  if (lines_.size() < kMaxReplyLines) lines_.push_back(fido::CutTo(line, kReplyLineWidth));
}

NetmailMessage ReplyMessage(ReplyKind kind, const ReplyLines& results, const Requester& requester,
                            const fido::FidoAddress& ownAddress) {
  NetmailMessage message;
  message.toName = requester.name;
  message.fromName = kReplySenderName;
  message.orig = ownAddress;
  message.dest = requester.address;
  // A copy, since the fixed text of a refusal is added behind whatever `results` holds; for a
  // refusal of the fixed text alone, pass it empty.
  ReplyLines text = results;
  switch (kind) {
    case ReplyKind::ReplyNotLink:
      message.subject = "Your request.";
      for (const std::string& line : kNotLinkText) text.AddReplyLine(line);
      break;
    case ReplyKind::ReplyWrongPassword:
      message.subject = "Your request.";
      for (const std::string& line : kWrongPasswordText) text.AddReplyLine(line);
      break;
    case ReplyKind::ReplyProcessed:
      message.subject = "Your request has been processed";
      break;
  }
  message.lines = text.Lines();
  return message;
}

std::vector<NetmailMessage> ProcessedReplies(const ReplyLines& results,
                                             const std::vector<ReplyList>& lists,
                                             const Requester& requester,
                                             const fido::FidoAddress& ownAddress) {
  std::vector<ReplyLines> pages = {results};
  for (const ReplyList& list : lists) {
    // The blank line, the heading and at least one line of the list, or a new message.
    const bool separated = !pages.back().Lines().empty();
    // With 147 lines used the three just fit; with 148 the room is 2 and a new page starts. An
    // empty page needs no blank line, hence 2.
    if (pages.back().Room() < (separated ? 3u : 2u)) pages.emplace_back();
    // Asked again instead of using `separated`: the line above may have opened an empty page,
    // which must start with the heading.
    if (!pages.back().Lines().empty()) pages.back().AddReplyLine("");
    pages.back().AddReplyLine(list.heading);
    for (const std::string& line : list.lines) {
      if (pages.back().Room() == 0) {
        pages.emplace_back();
        pages.back().AddReplyLine(list.heading + " (continued)");
      }
      pages.back().AddReplyLine(line);
    }
  }
  std::vector<NetmailMessage> messages;
  // `pages` starts with the result lines, even if there are none, so a processed request gets at
  // least one message.
  for (const ReplyLines& page : pages) {
    messages.push_back(ReplyMessage(ReplyKind::ReplyProcessed, page, requester, ownAddress));
  }
  if (messages.size() > 1) {
    for (size_t i = 0; i < messages.size(); ++i) {
      messages[i].subject +=
          " (" + std::to_string(i + 1) + " of " + std::to_string(messages.size()) + ")";
    }
  }
  return messages;
}

NetmailMessage HelpMessage(const std::vector<std::string>& helpText, const std::string& linkName,
                           const fido::FidoAddress& linkAddress,
                           const fido::FidoAddress& ownAddress) {
  NetmailMessage message;
  message.toName = linkName;
  message.fromName = kHelpSenderName;
  message.subject = "Help request";
  message.orig = ownAddress;
  message.dest = linkAddress;
  message.lines = helpText;
  return message;
}

std::vector<std::string> LoadHelpText(const std::string& fileName) {
  const std::vector<std::string> noHelp = {"No help is available."};
  dos::TextReader reader;
  if (!reader.Open(fileName).Ok()) return noHelp;
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line, kHelpLineLength)) lines.push_back(line);
  // ReadLine ends the loop at a read error as well as at the end of the file. The difference is
  // taken here, before Close, and a half-read text is given up for the one-line answer.
  const bool whole = reader.Error().Ok();
  (void)reader.Close();
  return whole ? lines : noHelp;
}

const std::vector<std::string>& HelpText::Lines() {
  // The optional tells "not read yet" from "read, but empty". The fallback text is kept too, so a
  // missing file is not tried again by this object.
  if (!lines_) lines_ = LoadHelpText(fileName_);
  return *lines_;
}

NetmailMessage UplinkRequestMessage(const ConfigImage& image) {
  NetmailMessage message;
  message.toName = image.main.uplink.robotName;
  message.fromName = kReplySenderName;
  message.subject = image.main.uplink.password;
  message.orig = image.main.mainAddress;
  message.dest = image.main.uplink.address;
  message.killSent = true;
  // Every tag, however many: a tag left out would never be asked for again.
  for (const std::string& tag : image.newAreaTags) message.lines.push_back("+" + tag);
  for (const std::string& tag : image.droppedAreaTags) message.lines.push_back("-" + tag);
  return message;
}

}  // namespace mirt
