// The log "PELK.LOG": pelk's run log (fidoutil/run_log.h) and the status screen beside it.
#pragma once

#include <string>

#include "fidoutil/run_log.h"
#include "pelk/run_tally.h"
#include "pelk/screen.h"

namespace pelk {

inline constexpr const char* kLogFileName = "PELK.LOG";

class Log {
 public:
  explicit Log(Screen& screen) : screen_(screen), log_("pelk") {}

  // Appends to the file, creating it when missing; throws dos::IoError.
  void Open(const std::string& path) { log_.Open(path); }
  // "MM/DD/YY HH:MM: " + text; an empty text writes an empty line and moves the screen's cursor
  // to the next line. The line reaches the file before WriteLog returns, unless lines are held.
  void WriteLog(const std::string& text);
  // The one way a warning of the run reaches standard error ("pelk: text"): also in the log
  // ("!! text") and on the screen.
  void Warn(const std::string& text);
  // The run's last line: "Done: 3 tickets read, ...", then the empty line.
  void Done(const RunTally& tally);
  // A stopped run's last lines: "pelk: " + message (as on standard error), then the Done line.
  void Stopped(const std::string& message, const RunTally& tally) noexcept;
  // The ticket's lines go to the file together when it is done (fidoutil/run_log.h).
  void HoldLines() { log_.HoldLines(); }
  void Flush() { log_.Flush(); }
  void Close() { log_.Close(); }
  bool IsOpen() const { return log_.IsOpen(); }

 private:
  Screen& screen_;
  fido::RunLog log_;
};

}  // namespace pelk
