// Checking one request and running its commands.
#pragma once

#include <string>
#include <vector>

#include "mirt/config_image.h"
#include "mirt/netmail_scan.h"
#include "mirt/outgoing_netmail.h"
#include "mirt/replies.h"

namespace mirt {

struct RequestAnswer {
  // The sender is a configured link and the subject its password: the commands ran, and the
  // request is deleted once its answer is stored. A refused request is set aside.
  bool accepted = false;
  std::string refusal;                   // why a refused request was refused
  std::vector<NetmailMessage> messages;  // the help message, if asked for, then the reply (one
                                         // message or more, as its lists need)
  std::vector<std::string> results;      // the reply's result lines, for the log
  bool helpSent = false;                 // the first message is the help text
};

// Finds the link by the request's origin (all four parts), checks the password (the whole
// subject, case-sensitive) and runs the commands against the image.
RequestAnswer ProcessRequest(ConfigImage& image, const Request& request, HelpText& help);

}  // namespace mirt
