// The main configuration file over any bytes, read from a file as pelk and mirt read it: every
// directory the run appends names to ends in a separator, the fields keep their widths, pelk's
// look-ups keep their limits, and the rewrite reads back into the same configuration.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/config_reader.h"
#include "config/configuration.h"
#include "dos/path.h"
#include "dos/textfile.h"
#include "fuzz/config_round_trip.h"
#include "fuzz/fuzz_files.h"

namespace {

bool EndsInSeparator(const std::string& dir) {
  return !dir.empty() && (dir.back() == '\\' || dir.back() == '/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = fuzz::ScratchDir();
  fuzz::PlaceFiles(dir, {{"PELK.CFG", std::string(reinterpret_cast<const char*>(data), size)}});
  if (size == 0) return 0;
  config::ConfigProblems problems;
  const config::Configuration read = config::LoadConfiguration(dir + "PELK.CFG", problems);
  fuzz::Require(EndsInSeparator(read.main.inboundDir), "the inbound folder's separator");
  fuzz::Require(dos::IsAnchored(read.main.inboundDir), "the inbound taken from the file's folder");
  fuzz::Require(read.main.allticsMask.size() <= config::kAllticsMaskWidth, "the mask's width");
  for (const config::FileEcho& echo : read.fileEchoes) {
    fuzz::Require(echo.tag.size() <= config::kTagWidth, "the tag width");
    fuzz::Require(config::FindFileEcho(read, echo.tag).links.size() <= config::kMaxEchoLinks,
                  "the links pelk forwards to");
  }
  for (const config::LinkEntry& link : read.links) {
    fuzz::Require(link.compression.size() <= config::kCompressionWidth, "the compression width");
    fuzz::Require(config::FindLink(read, link.address) != nullptr, "finding a configured link");
    const std::string folder = config::OutboundFolder(link);
    fuzz::Require(link.outboundDir.empty() || EndsInSeparator(folder), "a link folder's separator");
  }
  // The rewrite gives the paths as written, so it reads back into the configuration as written.
  dos::TextReader reader;
  reader.OpenBytes(std::string(reinterpret_cast<const char*>(data), size));
  fuzz::RequireStableRewrite(config::ReadConfiguration(reader));
  return 0;
}
