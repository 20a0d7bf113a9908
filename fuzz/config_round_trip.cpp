#include "fuzz/config_round_trip.h"

#include <string>
#include <vector>

#include "dos/textfile.h"
#include "fuzz/fuzz_files.h"
#include "mirt/config_rewrite.h"

namespace fuzz {

void RequireStableRewrite(const mirt::ConfigImage& image) {
  const std::vector<std::string> lines = mirt::ConfigLines(image);
  // A line the reader cuts cannot read back whole. The rewrite gives addresses in their shortest
  // forms when a line grows too long, so only addresses written shorter still in the file read
  // (such as "1:/5" for 1:0/5) or a name near the whole line's width come here.
  for (const std::string& line : lines) {
    if (line.size() > mirt::kConfigLineLength) return;
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  dos::TextReader reader;
  reader.OpenBytes(text);
  mirt::ConfigImage again;
  Require(mirt::ReadConfigImage(reader, again) == 0, "reading the rewritten file");
  Require(mirt::ConfigLines(again) == lines, "a rewrite that reads back the same");
}

}  // namespace fuzz
