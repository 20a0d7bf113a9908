// Archive entries from links over any bytes: the ZIP, RAR and LHA reader unpacks only plain files
// under safe names into its target folder, and the ARJ and ARC header walkers end on any input.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "dos/errors.h"
#include "fuzz/fuzz_files.h"
#include "pelk/archive_entry_name.h"
#include "pelk/archive_reader.h"
#include "pelk/arj_arc_listing.h"

namespace {

// Enough for any entry a fuzzer makes, small enough that a bomb among its inputs costs nothing.
constexpr int64_t kUnpackLimit = 1 << 20;

pelk::ReadAtFunction Over(const std::string& bytes) {
  return [&bytes](int64_t offset, void* buffer, size_t n) -> size_t {
    if (offset < 0 || static_cast<uint64_t>(offset) >= bytes.size()) return 0;
    const size_t from = static_cast<size_t>(offset);
    return bytes.copy(static_cast<char*>(buffer), n, from);
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  pelk::ListArjEntries(Over(bytes));
  pelk::ListArcEntries(Over(bytes));
  if (bytes.empty()) return 0;

  const std::string dir = fuzz::ScratchDir();
  const std::string target = dir + "out/";
  std::filesystem::remove_all(target);
  std::filesystem::create_directories(target);
  fuzz::PlaceFiles(dir, {{"IN.ARC", bytes}});
  pelk::UnpackResult result;
  try {
    result = pelk::ExtractArchive(dir + "IN.ARC", target, "*.*", kUnpackLimit);
  } catch (const dos::IoError&) {
    return 0;
  }
  for (const std::string& name : result.written) {
    fuzz::Require(pelk::SafeEntryName(name) == name, "a safe name");
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    fuzz::Require(name == "IN.ARC" || name == "out", "nothing beside the target folder");
  }
  for (const auto& entry : std::filesystem::directory_iterator(target)) {
    fuzz::Require(entry.is_regular_file() && !entry.is_symlink(), "only plain files unpacked");
  }
  return 0;
}
