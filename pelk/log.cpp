#include "pelk/log.h"

#include "dos/errors.h"
#include "fidoutil/date_text.h"
#include "fidoutil/time_slice.h"

namespace pelk {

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
  dos::ThrowIfError(writer_.Flush());
}

void Log::Close() {
  if (writer_.IsOpen()) dos::ThrowIfError(writer_.Close());
}

}  // namespace pelk
