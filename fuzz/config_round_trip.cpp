#include "fuzz/config_round_trip.h"

#include <string>
#include <vector>

#include "dos/textfile.h"
#include "fuzz/fuzz_files.h"
#include "mirt/config_rewrite.h"

namespace fuzz {

void RequireStableRewrite(const mirt::ConfigImage& image) {
  const std::vector<std::string> lines = mirt::ConfigLines(image);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  dos::TextReader reader;
  reader.OpenBytes(text);
  mirt::ConfigImage again;
  Require(mirt::ReadConfigImage(reader, again) == 0, "reading the rewritten file");
  Require(mirt::ConfigLines(again) == lines, "a rewrite that reads back the same");
}

}  // namespace fuzz
