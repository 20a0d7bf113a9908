/*
 * Holds the CRC-32 paths against known results and against each other. ByteWise serves as the
 * reference for random blocks, while the combining test compares joined pieces with one pass over
 * the whole buffer.
 */
#include "fidoutil/crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fidoutil/crc32_kernels.h"

namespace fido {
namespace {

// The definition itself, one byte at a time: what every faster path must agree with.
uint32_t ByteWise(uint32_t crc, const uint8_t* data, size_t size) {
  // Crc32Update takes the byte first and the running value second, the reverse of the block
  // functions.
  for (size_t i = 0; i < size; ++i) crc = Crc32Update(data[i], crc);
  return crc;
}

TEST(Crc32Test, KnownValues) {
  // Empty input gives 0 because the initial FFFFFFFF is returned unchanged and then inverted.
  const std::pair<std::string, uint32_t> cases[] = {
      {"", 0},
      {"abc", 0x352441C2},
      {"123456789", 0xCBF43926},  // the standard check value
      {"The quick brown fox jumps over the lazy dog", 0x414FA339},
  };
  for (const auto& [text, crc] : cases) {
    EXPECT_EQ(Crc32(text.data(), text.size()), crc) << text;
    EXPECT_EQ(~ByteWise(kCrc32Init, reinterpret_cast<const uint8_t*>(text.data()), text.size()),
              crc);
  }
  // These texts are all shorter than 256 bytes and stay on the table path; this block is long
  // enough for folding where the processor has it.
  const std::string zeros(1 << 20, '\0');
  EXPECT_EQ(Crc32(zeros.data(), zeros.size()), 0xA738EA1C);
}

// Random lengths, starting offsets (misalignment) and running values; every path must give the
// byte-wise result, and a block split anywhere must continue where it left off.
TEST(Crc32Test, SlicedAndFoldedPathsAgreeWithTheDefinition) {
  // The fixed seed repeats the same sequence on every run, so a reported offset and size can be
  // reproduced.
  std::mt19937 random(12345);
  std::vector<uint8_t> data(70000);
  for (uint8_t& b : data) b = static_cast<uint8_t>(random());
  std::uniform_int_distribution<size_t> offset(0, 63);
  std::uniform_int_distribution<size_t> shortLength(0, 600);
  // The largest offset, 63, plus the largest length, 69936, is 69999, which stays inside the 70000
  // bytes.
  std::uniform_int_distribution<size_t> longLength(0, data.size() - 64);
  const bool folding = crc32_kernels::HasFolding();
  const bool wide = crc32_kernels::HasWideFolding();
  if (!folding) GTEST_LOG_(INFO) << "no carry-less multiplication here: only the table path runs";
  if (!wide)
    GTEST_LOG_(INFO) << "no 256-bit carry-less multiplication here: the wide path does not run";
  for (int i = 0; i < 3000; ++i) {
    const size_t at = offset(random);
    // Three of four lengths are at most 600, so they often fall around the 128- and 256-byte
    // limits where the paths change; the rest exercise the long loops.
    const size_t size = (i % 4 == 0) ? longLength(random) : shortLength(random);
    const uint32_t start = static_cast<uint32_t>(random());
    const uint8_t* p = data.data() + at;
    const uint32_t expected = ByteWise(start, p, size);
    ASSERT_EQ(crc32_kernels::UpdateSliced(start, p, size), expected) << at << " " << size;
    // The folding kernels use instructions that the processor may lack, so they must not be called
    // without this test.
    if (folding) {
      ASSERT_EQ(crc32_kernels::UpdateFolded(start, p, size), expected) << at << " " << size;
    }
    if (wide) {
      ASSERT_EQ(crc32_kernels::UpdateFoldedWide(start, p, size), expected) << at << " " << size;
    }
    ASSERT_EQ(Crc32UpdateBlock(start, p, size), expected);
    // Sizes 0 to 2 give a split of 0, which also covers an empty first block.
    const size_t split = size / 3;
    ASSERT_EQ(Crc32UpdateBlock(Crc32UpdateBlock(start, p, split), p + split, size - split),
              expected);
  }
}

TEST(Crc32Test, CombineJoinsPiecesSplitAnywhere) {
  std::mt19937 random(99);
  std::vector<uint8_t> data(5000);
  for (uint8_t& b : data) b = static_cast<uint8_t>(random());
  // The splits 0 and 5000 leave one piece empty; an empty second piece must return the first value
  // unchanged.
  for (size_t split :
       {size_t{0}, size_t{1}, size_t{7}, size_t{256}, size_t{2500}, size_t{4999}, size_t{5000}}) {
    const uint32_t first = Crc32UpdateBlock(kCrc32Init, data.data(), split);
    // The second piece starts from 0, as Crc32Combine requires; the initial value is already
    // contained in the first.
    const uint32_t second = Crc32UpdateBlock(0, data.data() + split, data.size() - split);
    EXPECT_EQ(Crc32Combine(first, second, data.size() - split),
              Crc32UpdateBlock(kCrc32Init, data.data(), data.size()))
        << split;
  }
  // Long zero runs exercise the repeated squaring far beyond the data at hand.
  EXPECT_EQ(Crc32Combine(kCrc32Init, 0, 1 << 20) ^ kCrc32Init, 0xA738EA1Cu);
}

}  // namespace
}  // namespace fido
