// The lines of pelk's own records (the run journal, the hatch record): the CRC-32 of the payload
// in eight hexadecimal digits, a blank, the payload. A line a crash cut does not check and is
// passed over.
#pragma once

#include <string>
#include <vector>

namespace pelk {

// The line for the payload, without its line end.
std::string CheckedLine(const std::string& payload);

// The payload of a whole line, or false for one that is cut or no such line.
bool CheckedPayload(const std::string& line, std::string& payload);

// A record file's lines, each without its CR LF, and whether it ends in a line a crash cut (no
// line end); a missing file has none. Throws dos::IoError when it cannot be read.
struct RecordLines {
  std::vector<std::string> lines;
  bool cutEnd = false;
};
RecordLines ReadRecordLines(const std::string& path);

}  // namespace pelk
