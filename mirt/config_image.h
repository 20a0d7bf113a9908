// mirt's image of the main configuration file: what it reads, changes and writes back.
//
// The image keeps what the rewrite needs and nothing that pelk alone uses: comment lines, the
// inbound line and the other keyword lines are kept as text; links and area lines are parsed,
// because requests change them. Nothing in the image has a fixed capacity, so no line of the file
// is ever dropped, and no kept line is cut.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dos/textfile.h"
#include "fidoutil/address.h"

namespace mirt {

// A "!LINK" line.
struct LinkEntry {
  fido::FidoAddress address;
  std::string password;
  std::string name;         // the link's SysOp name; the help message is addressed to it
  std::string directory;    // the link's outbound directory (pelk's)
  std::string compression;  // ALLTICS compression, at most kCompressionWidth characters
};

// The number of an area line that says KILL.
inline constexpr int32_t kKillMark = -1;

// An area line.
struct FileEcho {
  int32_t number = 0;  // 0: none given; kKillMark; otherwise the RA file area
  std::string tag;     // may hold the wildcards "?" and "*"
  std::vector<fido::FidoAddress> links;
};

// The "!UPLINK" line: where mirt asks for echoes it created or dropped.
struct UplinkEntry {
  fido::FidoAddress address;
  std::string password;
  std::string robotName;
};

struct ConfigImage {
  std::vector<std::string> commentLines;  // every ";" line, wherever it stood
  std::string inboundLine;
  std::vector<std::string> keywordLines;  // "!" lines but "!LINK", and lines that define nothing
  fido::FidoAddress ownAddress;
  std::string netmailPath;
  UplinkEntry uplink;
  std::vector<LinkEntry> links;
  std::vector<FileEcho> echoes;
  // Tags of echoes this run created and removed, as the links typed them, for the uplink request.
  std::vector<std::string> newAreaTags;
  std::vector<std::string> droppedAreaTags;
};

// Widths the image keeps. Lines kept as text are written back as they were read: a cut "!NETMAIL"
// or inbound line would name another folder.
inline constexpr size_t kTagWidth = 80;
inline constexpr size_t kCompressionWidth = 3;
inline constexpr size_t kUplinkTagWidth = 40;
// The longest line the file reader keeps; the rest of a longer line is skipped.
inline constexpr size_t kConfigLineLength = 255;

// Reads the file into `image`; throws dos::IoError when it cannot be opened or read.
void LoadConfigImage(const std::string& fileName, ConfigImage& image);
// The same over an open reader (tests and fuzzing feed bytes through TextReader::OpenBytes).
// Returns 0 or the reader's error number.
int ReadConfigImage(dos::TextReader& reader, ConfigImage& image);

// The live entry of the first link whose address equals `address`, or none.
LinkEntry* FindLink(ConfigImage& image, const fido::FidoAddress& address);

}  // namespace mirt
