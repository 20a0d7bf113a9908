// Runs a fuzz target's seed corpus and its regressions (inputs that once crashed it) through its
// entry function in a normal build, so that the tests keep every fix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Every file of the folder, in name order; the number run.
int ReplayFolder(const std::filesystem::path& folder) {
  if (!std::filesystem::is_directory(folder)) return 0;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.string());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
              0);
  }
  return static_cast<int>(files.size());
}

TEST(FuzzReplay, SeedsAndRegressionsRunCleanly) {
  const std::filesystem::path fuzz = std::filesystem::path(PELK_SOURCE_DIR) / "fuzz";
  EXPECT_GT(ReplayFolder(fuzz / "corpus" / FUZZ_TARGET_NAME), 0) << "the target has no seeds";
  ReplayFolder(fuzz / "regressions" / FUZZ_TARGET_NAME);
}

}  // namespace
