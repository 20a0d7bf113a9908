/*
 * Writes dated lines to the log file and flushes after each one unless lines are held, turning the
 * writer's errors into exceptions.
 */
#include "pelk/log.h"

#include "dos/errors.h"
#include "fidoutil/date_text.h"
#include "fidoutil/time_slice.h"

namespace pelk {

// The result is dropped because an exception leaving a destructor would end the program.
Log::~Log() { (void)writer_.Close(); }

void Log::Open(const std::string& path) {
  dos::ThrowIfError(writer_.Append(path));
}

void Log::WriteLog(const std::string& text) {
  fido::ReleaseTimeSlice();
  if (text.empty()) {
    dos::ThrowIfError(writer_.WriteLine(""));
    screen_.NewLine();
  } else {
    dos::ThrowIfError(
        writer_.WriteLine(fido::ShortDateText() + " " + fido::ShortTimeText() + ": " + text));
  }
  // A run that stops on an error keeps every line written before it.
  if (!holding_) dos::ThrowIfError(writer_.Flush());
}

// The hold ends before the flush, so it is over even when the flush throws.
void Log::Flush() {
  holding_ = false;
  dos::ThrowIfError(writer_.Flush());
}

void Log::Close() {
  holding_ = false;
  if (writer_.IsOpen()) dos::ThrowIfError(writer_.Close());
}

}  // namespace pelk
