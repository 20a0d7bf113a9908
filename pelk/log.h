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
  // Writes the lines still held; a failure here has no one left to tell.
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // Appends to the file, creating it when missing; throws dos::IoError.
  void Open(const std::string& path);
  // "MM/DD/YY HH:MM: " + text; an empty text writes an empty line and moves the screen's cursor
  // to the next line. The line reaches the file before WriteLog returns, unless lines are held.
  void WriteLog(const std::string& text);
  // From here on lines wait in memory until Flush, so that a ticket's lines go to the file in
  // one write. A crash loses the lines held; a run that stops on an error keeps them, as Close
  // and the destructor write them too.
  void HoldLines() { holding_ = true; }
  // Writes the lines held and ends the hold; throws dos::IoError.
  void Flush();
  void Close();
  bool IsOpen() const { return writer_.IsOpen(); }

 private:
  Screen& screen_;
  dos::TextWriter writer_;
  bool holding_ = false;
};

}  // namespace pelk
