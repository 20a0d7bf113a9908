#include "fuzz/config_round_trip.h"

#include <string>
#include <vector>

#include "config/config_reader.h"
#include "config/config_writer.h"
#include "dos/textfile.h"
#include "fuzz/fuzz_files.h"

namespace fuzz {

void RequireStableRewrite(const config::Configuration& written) {
  const std::vector<std::string> lines = config::ConfigLines(written);
  // A line the reader cuts cannot read back whole. The rewrite gives addresses in their shortest
  // forms when a line grows too long, so only addresses written shorter still in the file read
  // (such as "1:/5" for 1:0/5) or a name near the whole line's width come here.
  for (const std::string& line : lines) {
    if (line.size() > config::kMaxLineLength) return;
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  dos::TextReader reader;
  reader.OpenBytes(text);
  Require(config::ReadConfiguration(reader) == written,
          "a rewrite that reads back the same");
}

}  // namespace fuzz
