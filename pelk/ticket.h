// Reading a received ticket (*.TIC) into TicketInfo. The reader only reads: what the status
// screen shows of a ticket, its caller shows (ShowTicket).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "dos/textfile.h"
#include "fidoutil/address.h"

namespace pelk {

inline constexpr size_t kMaxTicketLine = 128;
// How far a line is read at most: far enough for a file name of any length a file system holds.
inline constexpr size_t kMaxReadLine = 1024;
// Lines carried over into the tickets written for links keep this many characters; the first
// this many lines of a ticket (far more than any ticket holds) are kept for them.
inline constexpr size_t kMaxCarriedLine = 255;
inline constexpr size_t kMaxCarriedLines = 10000;
inline constexpr size_t kMaxTicketKeyword = 15;
inline constexpr size_t kMaxTicketArea = 40;
// The longest file name a Linux file system holds.
inline constexpr size_t kMaxFileName = 255;
// A ticket's File is kept whole (no 8.3 cut: a cut name names another file or none) up to one
// character past kMaxFileName, so that a longer name shows as one and is refused.
inline constexpr size_t kMaxTicketFileName = kMaxFileName + 1;
inline constexpr size_t kMaxReplaces = 255;
inline constexpr size_t kMaxShortDesc = 80;
inline constexpr size_t kMaxDescLines = 80;
inline constexpr size_t kMaxDescLine = 128;
inline constexpr const char* kNoDescription = "No description available";

// The ticket in hand; ReadTicket fills it afresh for every ticket.
struct TicketInfo {
  std::string area;
  std::string fileName;
  uint32_t crc = 0;
  std::string replaces;
  std::string shortDesc = kNoDescription;
  std::vector<std::string> descLines;  // at most kMaxDescLines
  bool longDescSeen = false;           // an LDesc line was read
  fido::SeenByList seenBy;
  bool hasSender = false;    // a "From" line was read
  fido::FidoAddress sender;  // its address, over a copy of the main address
  // Whether a "Path" line was read, and the address its last one begins with: the system that
  // wrote the ticket (over a copy of the main address).
  bool hasPath = false;
  fido::FidoAddress lastPathAddress;
  std::string password;      // the value of the first "Pw" line
  // The lines of the ticket as read (at most kMaxCarriedLines), each cut to kMaxCarriedLine: the
  // tickets written for links carry its Origin, Path and Seenby lines over.
  std::vector<std::string> lines;
  // The lines pelk does not write again for a link (RewrittenForLinks), in their order, at most
  // kMaxCarriedLines: Size, Date, Magic, Areadesc, the long name (Lfile, Fullname; kept whole),
  // any unknown keyword. Each link's ticket ends with them.
  std::vector<std::string> passedOn;
};

// Reads the ticket at the path. Throws dos::IoError when the file cannot be read.
TicketInfo ReadTicket(const std::string& path, const config::MainConfig& config);
// The same over an open reader.
TicketInfo ReadTicketFrom(dos::TextReader& reader, const config::MainConfig& config);

}  // namespace pelk
