// What mirt answers: the reply to every request, the help message and the request to the uplink.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fidoutil/address.h"
#include "mirt/config_image.h"
#include "mirt/outgoing_netmail.h"

namespace mirt {

inline constexpr size_t kMaxReplyLines = 150;
inline constexpr size_t kReplyLineWidth = 80;

inline constexpr std::string_view kReplySenderName = "Pelk 2.0";
inline constexpr std::string_view kHelpSenderName = "MIRT";

// The text of one message: lines cut to kReplyLineWidth, at most kMaxReplyLines of them.
class ReplyLines {
 public:
  // Once the list is full, further lines are dropped.
  void AddReplyLine(std::string_view line);
  size_t Room() const { return kMaxReplyLines - lines_.size(); }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

enum class ReplyKind {
  ReplyNotLink,        // the sender is not a configured link
  ReplyWrongPassword,  // the subject is not the link's password
  ReplyProcessed,      // the commands ran; the text is their result lines
};

// Who a reply goes to: the request's sender, at its origin.
struct Requester {
  std::string name;
  fido::FidoAddress address;
};

// The reply of the kind; `results` are the result lines of a processed request.
NetmailMessage ReplyMessage(ReplyKind kind, const ReplyLines& results, const Requester& requester,
                            const fido::FidoAddress& ownAddress);

// A list a request asked for: its heading and its lines.
struct ReplyList {
  std::string heading;
  std::vector<std::string> lines;
};

// The reply to a processed request: the result lines, then each list after a blank line, over as
// many messages as the lines need. A list that goes on in the next message starts it with its
// heading and "(continued)"; a heading never ends a message. Split, the subjects count the parts
// ("(2 of 3)").
std::vector<NetmailMessage> ProcessedReplies(const ReplyLines& results,
                                             const std::vector<ReplyList>& lists,
                                             const Requester& requester,
                                             const fido::FidoAddress& ownAddress);

// The help text, addressed to the link's SysOp name from the configuration.
NetmailMessage HelpMessage(const std::vector<std::string>& helpText, const std::string& linkName,
                           const fido::FidoAddress& linkAddress,
                           const fido::FidoAddress& ownAddress);

// The lines of the help file, each up to 255 characters; the one line "No help is available."
// when the file is missing or cannot be read.
std::vector<std::string> LoadHelpText(const std::string& fileName);

// The help file, read the first time a request asks for it.
class HelpText {
 public:
  explicit HelpText(std::string fileName) : fileName_(std::move(fileName)) {}
  const std::vector<std::string>& Lines();

 private:
  std::string fileName_;
  std::optional<std::vector<std::string>> lines_;
};

// "+" and each created tag, then "-" and each dropped tag, to the uplink's robot with the
// uplink's password as subject.
NetmailMessage UplinkRequestMessage(const ConfigImage& image);

}  // namespace mirt
