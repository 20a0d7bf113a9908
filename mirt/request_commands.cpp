/*
 * Turns the text of a request into changes to the configuration image and into result lines.
 * CommandLines splits the text, and RunCommands hands each line to the helper for its kind, which
 * checks the value before it changes the link or an area and then reports through ReplyLines. Help
 * and lists are only noted during the loop; the lists are made once all commands have run. Changes
 * stay in memory here, so the checks on words, tags and lengths are about what can later be
 * written to the configuration and read back.
 */
#include "mirt/request_commands.h"

#include <algorithm>

#include "config/config_writer.h"
#include "fidoutil/text.h"
#include "mirt/echo_links.h"
#include "mirt/echo_lists.h"

namespace mirt {
namespace {

constexpr char kControlLineStart = '\x01';
constexpr std::string_view kTearLine = "---";

// The cast matters where char is signed: characters from 80h up would be negative there and fail
// the comparison. As it is they count as printable; blanks, control characters and 7Fh do not.
bool IsPrintable(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u > ' ' && u != 0x7F;
}

// all_of is true for an empty range, so the empty text has to be ruled out separately.
bool IsOneWord(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsPrintable);
}

// The value of a "%" command: what follows the first blank, stripped; empty when the line has no
// blank, since the command word itself is never a value.
std::string CommandValue(const std::string& line) {
  size_t blank = line.find(' ');
  return blank == std::string::npos ? std::string() : fido::StripBoth(line.substr(blank + 1));
}

void ChangePassword(config::LinkEntry& link, const fido::FidoAddress& own, const std::string& line,
                    ReplyLines& reply) {
  std::string value = CommandValue(line);
  if (value.empty()) {
    reply.AddReplyLine("Password not changed: no new password given.");
    return;
  }
  if (!IsOneWord(value)) {
    reply.AddReplyLine("Password not changed: it must be one word.");
    return;
  }
  // The new line is measured on a copy, so a refused password leaves the link as it was.
  config::LinkEntry changed = link;
  changed.password = value;
  // A longer line would be cut when it is read back, taking the link's folder and name with it.
  if (LinkLine(changed, own).size() > config::kMaxLineLength) {
    reply.AddReplyLine("Password not changed: it is too long.");
    return;
  }
  link.password = value;
  // ReplyLines cuts this to 80 characters: the words before the value take 20, so at most 60
  // characters of a long password are shown, though all of it is stored.
  reply.AddReplyLine("Password changed to " + value);
}

void ChangeCompression(config::LinkEntry& link, const std::string& line, ReplyLines& reply) {
  std::string value = CommandValue(line);
  if (value.empty()) {
    reply.AddReplyLine("ALLTIC compression not changed: no compression given.");
    return;
  }
  if (!IsOneWord(value)) {
    reply.AddReplyLine("ALLTIC compression not changed: it must be one word.");
    return;
  }
  // The link line gives its fields by position: without a folder before it, the compression
  // would read back as the folder.
  if (link.outboundDir.empty()) {
    reply.AddReplyLine("ALLTIC compression not changed: the link has no outbound directory.");
    return;
  }
  // Stored cut but reported in full: "ZIPPER" is kept as "ZIP", and the reply says "changed to
  // ZIPPER".
  link.compression = fido::CutTo(value, config::kCompressionWidth);
  reply.AddReplyLine("ALLTIC compression changed to " + value);
}

std::string AddResultText(AddResult result) {
  switch (result) {
    case AddResult::kAdded:
      return "Added.";
    case AddResult::kAlreadyConnected:
      return "Already connected.";
    case AddResult::kAreaFull:
      break;
  }
  return "Not added, the area is full.";
}

std::string DropResultText(DropResult result) {
  switch (result) {
    case DropResult::kDropped:
      return "Dropped.";
    case DropResult::kNotFound:
      return "Not found.";
    case DropResult::kNotConnected:
      break;
  }
  return "Not connected.";
}

// "+TAG", "-TAG", "+-TAG" or a plain TAG.
void ChangeSubscription(ConfigImage& image, const fido::FidoAddress& address,
                        const std::string& line, ReplyLines& reply) {
  // RunCommands skips empty lines, so there is a first character to look at.
  std::string tag = line;
  bool connect = true;
  if (tag[0] == '+') {
    tag.erase(0, 1);
    // Only one sign, or the pair "+-", is taken off. "+-FOO" disconnects FOO, while "+--FOO"
    // leaves "-FOO", which IsAcceptableTag refuses. A lone "+" leaves an empty tag, hence the test
    // before looking at tag[0].
    if (!tag.empty() && tag[0] == '-') {
      tag.erase(0, 1);
      connect = false;
    }
  } else if (tag[0] == '-') {
    tag.erase(0, 1);
    connect = false;
  }
  std::string head = "Area " + tag + ": ";
  // Comes before both branches, so neither AddEchoLink nor DropEchoLink is called with an empty
  // tag or a wildcard.
  if (!IsAcceptableTag(tag)) {
    reply.AddReplyLine(head + "Refused, not a valid area tag.");
  } else if (connect) {
    const AddResult added = AddEchoLink(image, tag, address);
    // Counts only real changes: a repeated "+FOO" answers "Already connected." and is not counted
    // again.
    if (added == AddResult::kAdded) ++image.linksConnected;
    reply.AddReplyLine(head + AddResultText(added));
  } else {
    const DropResult dropped = DropEchoLink(image, tag, address);
    if (dropped == DropResult::kDropped) ++image.linksDisconnected;
    reply.AddReplyLine(head + DropResultText(dropped));
  }
}

}  // namespace

std::vector<std::string> CommandLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r') {
      lines.push_back(std::move(line));
      // A moved-from string has no specified content, so it is emptied before the next line is
      // collected.
      line.clear();
    } else if (c != '\n' && line.size() < kBodyLineLength) {
      line += c;
    }
  }
  return lines;
}

bool IsAcceptableTag(std::string_view tag) {
  // IsOneWord must come first, as it rules out the empty tag before tag[0] is read.
  return IsOneWord(tag) && std::string_view(";!@%+-").find(tag[0]) == std::string_view::npos &&
         tag.find_first_of("?*") == std::string_view::npos;
}

CommandResults RunCommands(ConfigImage& image, config::LinkEntry& link,
                           const fido::FidoAddress& requestAddr,
                           const std::vector<std::string>& lines) {
  CommandResults results;
  std::vector<EchoList> listsAsked;
  // A linear search is enough for three kinds of list, and it keeps the order of the first
  // requests: %Q, %U, %Q gives connected, then unlinked.
  const auto askList = [&](EchoList list) {
    if (std::find(listsAsked.begin(), listsAsked.end(), list) == listsAsked.end()) {
      listsAsked.push_back(list);
    }
  };
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == kControlLineStart) continue;
    // Tested before the signs are looked at, so "---FOO" ends the commands instead of dropping an
    // area. Lists and help asked for before it are still answered.
    if (line.starts_with(kTearLine)) break;
    if (line[0] != '%') {
      ChangeSubscription(image, requestAddr, line, results.replyLines);
      continue;
    }
    // Only the character after "%" decides, so "%PASSWORD abc" works like "%P abc". A lone "%"
    // gives '\0', which matches no branch.
    char letter = line.size() > 1 ? fido::UpperChar(line[1]) : '\0';
    if (letter == 'P') {
      ChangePassword(link, image.main.mainAddress, line, results.replyLines);
    } else if (letter == 'A') {
      ChangeCompression(link, line, results.replyLines);
    } else if (letter == 'H') {
      results.helpAsked = true;
    } else if (letter == 'L') {
      askList(EchoList::kAll);
    } else if (letter == 'Q') {
      askList(EchoList::kConnected);
    } else if (letter == 'U') {
      askList(EchoList::kUnlinked);
    }
  }
  for (EchoList list : listsAsked) results.lists.push_back(MakeEchoList(image, list, requestAddr));
  return results;
}

}  // namespace mirt
