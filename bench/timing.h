// Timing for the benchmark programs: best-of-N wall-clock times, medians of rounds and the lines
// they print.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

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
  std::printf("  %-34s %8.2fx  target %s %gx: %s\n", what, ratio, atLeast ? ">=" : "<=", target,
              met ? "PASS" : "FAIL");
}

// The middle of the rounds' times (the mean of the two middle ones for an even count).
inline double Median(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  const size_t n = seconds.size();
  return n % 2 == 1 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
}

inline void PrintRounds(const char* what, const std::vector<double>& seconds) {
  std::printf("  %-34s", what);
  for (double s : seconds) std::printf(" %.3f", s);
  std::printf(" s\n");
}

}  // namespace bench
