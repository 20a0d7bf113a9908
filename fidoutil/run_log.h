// A program's run log ("PELK.LOG", "MIRT.LOG"): one line per event with the date and time in
// front, appended across runs. Warnings reach standard error only through Warn, which writes them
// to the log as well; a stopped run's last line is the one standard error shows; every run ends
// with one "Done:" line.
#pragma once

#include <chrono>
#include <string>

#include "dos/textfile.h"

namespace fido {

class RunLog {
 public:
  // `program` names the lines on standard error ("pelk: ...").
  explicit RunLog(std::string program);
  // Writes the lines still held; a failure here has no one left to tell.
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // Appends to the file, creating it when missing; throws dos::IoError.
  void Open(const std::string& path);
  // "MM/DD/YY HH:MM: " + text; an empty text writes an empty line. The line reaches the file
  // before Write returns (a run stopped by an error keeps every line written before it), unless
  // lines are held; throws dos::IoError.
  void Write(const std::string& text);
  // From here on lines wait in memory until Flush, so that a ticket's lines go to the file in one
  // write. A crash loses the lines held; a run that stops on an error keeps them, as Stopped,
  // Close and the destructor write them too.
  void HoldLines() { holding_ = true; }
  // Writes the lines held and ends the hold; throws dos::IoError.
  void Flush();
  // "PROGRAM: text" on standard error and "!! text" in the log, once it is open.
  void Warn(const std::string& text);
  // "Done: " + counts + ", 3.2 s" (the seconds since the log was made), then an empty line.
  void Done(const std::string& counts);
  // The end of a run that stops: "PROGRAM: message", the very text standard error shows, then
  // the Done line. Never throws: a log that cannot take them loses them, standard error still
  // has the reason.
  void Stopped(const std::string& message, const std::string& counts) noexcept;
  void Close();
  bool IsOpen() const { return writer_.IsOpen(); }
  const std::string& Program() const { return program_; }

 private:
  std::string program_;
  std::chrono::steady_clock::time_point start_;
  dos::TextWriter writer_;
  bool holding_ = false;
};

// "1 ticket", "2 tickets", "0 tickets": the count and the noun in the number it needs; `plural`
// for a noun that does not take an "s" ("reply", "replies").
std::string CountText(int64_t count, const std::string& noun, const std::string& plural = "");

}  // namespace fido
