// The main configuration file over any bytes, read from a file as pelk reads it: the lists keep
// their capacities and every directory the run appends names to ends in a separator.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_files.h"
#include "pelk/config.h"

namespace {

bool EndsInSeparator(const std::string& dir) {
  return !dir.empty() && (dir.back() == '\\' || dir.back() == '/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = fuzz::ScratchDir();
  fuzz::PlaceFiles(dir, {{"PELK.CFG", std::string(reinterpret_cast<const char*>(data), size)}});
  if (size == 0) return 0;
  const pelk::Configuration config = pelk::LoadConfiguration(dir + "PELK.CFG");
  fuzz::Require(EndsInSeparator(config.main.inboundDir), "the inbound folder's separator");
  for (const pelk::FileEcho& echo : config.fileEchoes) {
    fuzz::Require(echo.links.size() <= pelk::kMaxEchoLinks, "the links of one area line");
    pelk::FindFileEcho(config, echo.tag);
  }
  for (const pelk::LinkEntry& link : config.links) {
    fuzz::Require(link.compression.size() <= pelk::kMaxCompression, "the compression width");
    fuzz::Require(pelk::FindLink(config, link.address) != nullptr, "finding a configured link");
  }
  return 0;
}
