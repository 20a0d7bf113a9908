// mirt's image of the configuration file over any bytes, read from a file as mirt reads it. The
// rewrite is then read back: it must give the same lines again, or every run would change the
// file a little more.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/config_round_trip.h"
#include "fuzz/fuzz_files.h"
#include "mirt/config_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = fuzz::ScratchDir();
  fuzz::PlaceFiles(dir, {{"PELK.CFG", std::string(reinterpret_cast<const char*>(data), size)}});
  if (size == 0) return 0;
  mirt::ConfigImage image;
  mirt::LoadConfigImage(dir + "PELK.CFG", image);
  fuzz::RequireStableRewrite(image);
  return 0;
}
