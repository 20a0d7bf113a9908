/*
 * Writes timed lines to a log through one text writer. Warn, Done and Stopped all go through
 * Write, which flushes after each line unless a hold is on; Flush, Stopped and Close end the hold.
 * Open has to come first, though Warn still reaches standard error without it and Stopped then
 * does nothing.
 */
#include "fidoutil/run_log.h"

#include <cstdio>

#include "dos/errors.h"
#include "fidoutil/date_text.h"
#include "fidoutil/number_text.h"
#include "fidoutil/time_slice.h"

namespace fido {

namespace {

// "3.2 s": tenths are enough to tell a slow run.
std::string SecondsText(std::chrono::steady_clock::duration elapsed) {
  // Whole tenths, cut rather than rounded: 3290 ms gives 32, shown as "3.2 s".
  const int64_t tenths =
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 100;
  return NumberText(tenths / 10) + "." + NumberText(tenths % 10) + " s";
}

}  // namespace

RunLog::RunLog(std::string program)
    : program_(std::move(program)), start_(std::chrono::steady_clock::now()) {}

RunLog::~RunLog() { (void)writer_.Close(); }

void RunLog::Open(const std::string& path) { dos::ThrowIfError(writer_.Append(path)); }

void RunLog::Write(const std::string& text) {
  ReleaseTimeSlice();
  const std::string line =
      text.empty() ? "" : ShortDateText() + " " + ShortTimeText() + ": " + text;
  dos::ThrowIfError(writer_.WriteLine(line));
  if (!holding_) dos::ThrowIfError(writer_.Flush());
}

void RunLog::Flush() {
  // Cleared before the flush, so the hold is over even when the flush throws.
  holding_ = false;
  dos::ThrowIfError(writer_.Flush());
}

void RunLog::Warn(const std::string& text) {
  // Pushes out pending standard output first, so the warning appears after what was printed before
  // it.
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", program_.c_str(), text.c_str());
  if (IsOpen()) Write("!! " + text);
}

void RunLog::Done(const std::string& counts) {
  Write("Done: " + counts + ", " + SecondsText(std::chrono::steady_clock::now() - start_));
  Write("");
}

void RunLog::Stopped(const std::string& message, const std::string& counts) noexcept {
  if (!IsOpen()) return;
  // With the hold off, the first Write below also flushes the lines held so far.
  holding_ = false;
  try {
    Write(program_ + ": " + message);
    Done(counts);
  } catch (const std::exception&) {
    // The log's own failure: the reason is on standard error all the same.
  }
}

void RunLog::Close() {
  holding_ = false;
  if (writer_.IsOpen()) dos::ThrowIfError(writer_.Close());
}

std::string CountText(int64_t count, const std::string& noun, const std::string& plural) {
  if (count == 1) return NumberText(count) + " " + noun;
  return NumberText(count) + " " + (plural.empty() ? noun + "s" : plural);
}

}  // namespace fido
