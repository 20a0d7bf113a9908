#include "pelk/log.h"

namespace pelk {

void Log::WriteLog(const std::string& text) {
  log_.Write(text);
  if (text.empty()) screen_.NewLine();
}

void Log::Warn(const std::string& text) {
  log_.Warn(text);
  screen_.ShowMessage(text);
}

void Log::Done(const RunTally& tally) {
  log_.Done(tally.CountsText());
  screen_.NewLine();
}

void Log::Stopped(const std::string& message, const RunTally& tally) noexcept {
  log_.Stopped(message, tally.CountsText());
}

}  // namespace pelk
