// Timing for the benchmark programs: best-of-N wall-clock times and the lines they print.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace bench {

// The fastest of `runs` runs of fn, in seconds: the least disturbed by the rest of the machine.
template <typename Fn>
double BestSeconds(int runs, Fn&& fn) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    fn();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

// Seconds since a point on the steady clock.
inline double SecondsSince(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

inline void PrintSpeed(const char* what, double bytes, double seconds) {
  std::printf("  %-34s %8.2f GB/s  (%.3f s)\n", what, bytes / seconds / 1e9, seconds);
}

// `ratio` against the target; `atLeast` says whether the ratio must reach it or stay within it.
inline void PrintRatio(const char* what, double ratio, double target, bool atLeast) {
  bool met = atLeast ? ratio >= target : ratio <= target;
  std::printf("  %-34s %8.2fx  target %s %.1fx: %s\n", what, ratio, atLeast ? ">=" : "<=", target,
              met ? "PASS" : "FAIL");
}

}  // namespace bench
