// The command language of a request's text, one command per line:
//
//   %P word    sets the link's password          %A word   sets its ALLTICS compression
//   %H         asks for the help text            +TAG, TAG connects the link to an echo
//   -TAG, +-TAG disconnects it                   a line beginning with "---" ends the commands
//   %L         lists the echoes it may connect   %Q, %U    those it is and is not connected to
//
// The letter after "%" is taken in either case; other "%" lines, control lines (01h) and empty
// lines are skipped. Whatever a request says lands in the configuration file, so only a value or a
// tag that is one plain word is accepted; anything else is refused and changes nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fidoutil/address.h"
#include "mirt/config_image.h"
#include "mirt/replies.h"

namespace mirt {

// The longest command line kept; the rest of a longer line is dropped.
inline constexpr size_t kBodyLineLength = 255;

// The lines of a request's text that are ended by a CR. LF characters are dropped wherever they
// stand; the text after the last CR is no command.
std::vector<std::string> CommandLines(std::string_view text);

struct CommandResults {
  ReplyLines replyLines;   // one result line per command that has one
  bool helpAsked = false;  // at least one %H
  // The lists asked for, each once, in the order first asked. They show the echoes as all the
  // commands left them: the answer to "what do I get now?".
  std::vector<ReplyList> lists;
};

// Runs the commands against the image for the link `link` (a live entry of image.links) at
// `requestAddr`.
CommandResults RunCommands(ConfigImage& image, config::LinkEntry& link,
                           const fido::FidoAddress& requestAddr,
                           const std::vector<std::string>& lines);

// A tag a request may name: one word of printable characters, not beginning with a character
// that starts another kind of configuration line or command, and no wildcards.
bool IsAcceptableTag(std::string_view tag);

}  // namespace mirt
