/*
 * Computes the lookup tables and palette colours the show draws with. The full sine wave is
 * unfolded from a stored quarter, and the palette consists mostly of ramps mirrored so that they
 * rise and fall without a jump. The functions share no mutable state, so they can be called in any
 * order.
 */
#include "intro/tables.h"

namespace intro {
namespace {

constexpr std::array<uint8_t, 65> kQuarterWave = {
    0,   3,   6,   9,   12,  15,  18,  21,  24,  28,  31,  34,  37,  40,  43,  46,  48,
    51,  54,  57,  60,  63,  65,  68,  71,  73,  76,  78,  81,  83,  85,  88,  90,  92,
    94,  96,  98,  100, 102, 104, 106, 108, 109, 111, 112, 114, 115, 117, 118, 119, 120,
    121, 122, 123, 124, 124, 125, 126, 126, 127, 127, 127, 127, 127, 127};

Rgb Grey(int level) {
  const auto v = static_cast<uint8_t>(level);
  return {v, v, v};
}

}  // namespace

std::array<uint16_t, 200> BuildRowTable() {
  std::array<uint16_t, 200> rows{};
  for (int y = 0; y < 200; ++y) rows[y] = static_cast<uint16_t>(y * kBytesPerRow);
  return rows;
}

std::array<int8_t, 256> BuildSineTable() {
  std::array<int8_t, 256> sine{};
  for (int i = 0; i <= 64; ++i) {
    const auto q = static_cast<int8_t>(kQuarterWave[i]);
    sine[i] = q;
    sine[128 - i] = q;
    sine[(128 + i) & 255] = static_cast<int8_t>(-q);
    // i = 0 would write index 256, past the end. For i = 32 the four writes put 90 at 32 and 96,
    // and -90 at 160 and 224.
    if (i >= 1) sine[256 - i] = static_cast<int8_t>(-q);
  }
  return sine;
}

Palette BuildPalette() {
  Palette p;
  auto set = [&p](int index, Rgb c) {
    p.colours[index] = c;
    p.isSet[index] = true;
  };
  for (int i = 0; i < 64; ++i) {
    const auto half = static_cast<uint8_t>(i / 2);
    set(i + 1, {half, half, static_cast<uint8_t>(half + 32)});
  }
  // Copies the finished first ramp, so it must run after it.
  for (int i = 0; i < 64; ++i) set(128 - i, p.colours[i + 1]);
  for (int i = 0; i < 8; ++i) {
    set(129 + i, Grey(3 * i + 32));
    set(143 - i, Grey(3 * i + 32));
  }
  // Both ends meet at i = 14, on entry 158.
  for (int i = 0; i < 15; ++i) {
    const auto v = static_cast<uint8_t>(2 * i + 10);
    const Rgb c{v, v, static_cast<uint8_t>(2 * i + 32)};
    set(144 + i, c);
    set(172 - i, c);
  }
  set(kBackgroundColour, {0, 0, 20});
  return p;
}

Rgb ShimmerColour(int i, int phase) { return Grey(kTriangle[(i + phase) % 16]); }

}  // namespace intro
