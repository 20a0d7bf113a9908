// A request to mirt over any bytes: the first piece is the configuration, the second the text of
// a request from its first link with the right password, so the commands run. Every reply keeps
// within its lines and width, and the changed image rewrites to a file that reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/config_reader.h"
#include "dos/textfile.h"
#include "fuzz/config_round_trip.h"
#include "fuzz/fuzz_files.h"
#include "mirt/config_image.h"
#include "mirt/process_request.h"
#include "mirt/replies.h"

namespace {

bool WithinReplyLimits(const mirt::NetmailMessage& message) {
  bool fits = message.lines.size() <= mirt::kMaxReplyLines;
  for (const std::string& line : message.lines) fits = fits && line.size() <= mirt::kReplyLineWidth;
  return fits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> pieces = fuzz::SplitFiles(data, size, 2);
  dos::TextReader reader;
  reader.OpenBytes(pieces[0]);
  mirt::ConfigImage image(config::ReadConfiguration(reader));
  if (image.links.empty()) return 0;

  mirt::Request request;
  request.number = 1;
  request.sender = {image.links.front().name, image.links.front().address};
  request.subject = image.links.front().password;
  request.text = pieces[1];
  // No help file: the help message says none is available.
  mirt::HelpText help(fuzz::ScratchDir() + "MIRT.HLP");
  const mirt::RequestAnswer answer = mirt::ProcessRequest(image, request, help);
  fuzz::Require(answer.accepted, "a request with the link's password is accepted");
  for (const mirt::NetmailMessage& message : answer.messages) {
    fuzz::Require(WithinReplyLimits(message), "the reply's lines and width");
  }
  if (!image.newAreaTags.empty() || !image.droppedAreaTags.empty()) {
    mirt::UplinkRequestMessage(image);
  }
  fuzz::RequireStableRewrite(image);
  return 0;
}
