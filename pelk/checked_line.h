// The lines of pelk's own records (the run journal, the hatch record): the CRC-32 of the payload
// in eight hexadecimal digits, a blank, the payload. A line a crash cut does not check and is
// passed over.
#pragma once

#include <string>

namespace pelk {

// The line for the payload, without its line end.
std::string CheckedLine(const std::string& payload);

// The payload of a whole line, or false for one that is cut or no such line.
bool CheckedPayload(const std::string& line, std::string& payload);

}  // namespace pelk
