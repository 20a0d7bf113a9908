#include "mirt/process_request.h"

#include "mirt/request_commands.h"

namespace mirt {

RequestAnswer ProcessRequest(ConfigImage& image, const Request& request, HelpText& help) {
  RequestAnswer answer;
  config::LinkEntry* link = FindLink(image, request.sender.address);
  if (link == nullptr) {
    answer.refusal = "the sender is no configured link";
    answer.messages.push_back(
        ReplyMessage(ReplyKind::ReplyNotLink, {}, request.sender, image.main.mainAddress));
    return answer;
  }
  // The entry as it was before the commands change it.
  const config::LinkEntry before = *link;
  if (before.password != request.subject) {
    answer.refusal = "the subject is not the link's password";
    answer.messages.push_back(
        ReplyMessage(ReplyKind::ReplyWrongPassword, {}, request.sender, image.main.mainAddress));
    return answer;
  }
  answer.accepted = true;
  CommandResults results =
      RunCommands(image, *link, request.sender.address, CommandLines(request.text));
  answer.helpSent = results.helpAsked;
  if (results.helpAsked) {
    answer.messages.push_back(
        HelpMessage(help.Lines(), before.name, request.sender.address, image.main.mainAddress));
  }
  answer.results = results.replyLines.Lines();
  for (NetmailMessage& reply : ProcessedReplies(results.replyLines, results.lists, request.sender,
                                                image.main.mainAddress)) {
    answer.messages.push_back(std::move(reply));
  }
  return answer;
}

}  // namespace mirt
