// The tables the show builds at start or keeps: rows, sine, triangle, palette, FM operators and
// note frequencies.
#pragma once

#include <array>
#include <cstdint>

#include "intro/vga.h"

namespace intro {

inline constexpr int kShimmerFirst = 192;
inline constexpr int kShimmerCount = 16;
inline constexpr int kBackgroundColour = 255;

// Entry y is the byte offset of row y within a page.
std::array<uint16_t, 200> BuildRowTable();
// 256 signed entries from the stored quarter wave.
std::array<int8_t, 256> BuildSineTable();

inline constexpr std::array<uint8_t, 16> kTriangle = {0,  9,  18, 27, 36, 45, 54, 63,
                                                      63, 54, 45, 36, 27, 18, 9,  0};

// The palette entries the show sets (1 to 172 and 255); `isSet` tells which they are.
struct Palette {
  std::array<Rgb, 256> colours{};
  std::array<bool, 256> isSet{};
};
Palette BuildPalette();

// Shimmer colour i (0 … 15) at a phase: a grey from the triangle table.
Rgb ShimmerColour(int i, int phase);

inline constexpr std::array<uint8_t, 9> kOperatorOffset = {0, 1, 2, 8, 9, 10, 16, 17, 18};
inline constexpr std::array<uint16_t, 12> kNoteFrequency = {343, 363, 385, 408, 432, 458,
                                                            485, 514, 544, 577, 611, 647};

}  // namespace intro
