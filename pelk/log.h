// The log "PELK.LOG": one line per event with the date and time in front, appended across runs.
#pragma once

#include <string>

#include "dos/textfile.h"
#include "pelk/screen.h"

namespace pelk {

inline constexpr const char* kLogFileName = "PELK.LOG";

class Log {
 public:
  explicit Log(Screen& screen) : screen_(screen) {}

  // Appends to the file, creating it when missing; throws dos::IoError.
  void Open(const std::string& path);
  // "MM/DD/YY HH:MM: " + text; an empty text writes an empty line and moves the screen's cursor
  // to the next line. Each line reaches the file before WriteLog returns.
  void WriteLog(const std::string& text);
  void Close();
  bool IsOpen() const { return writer_.IsOpen(); }

 private:
  Screen& screen_;
  dos::TextWriter writer_;
};

}  // namespace pelk
