// The main configuration file: global settings, links and file echo lines, read once per run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dos/textfile.h"
#include "fidoutil/address.h"

namespace pelk {

inline constexpr size_t kMaxEchoLinks = 25;  // "@" links one area line can hold
inline constexpr size_t kMaxTagLength = 40;  // characters of an area tag that count
inline constexpr size_t kMaxAllticsMask = 20;
inline constexpr size_t kMaxCompression = 3;
inline constexpr size_t kMaxConfigLine = 255;

// The uplink's request robot (read here, used by the request program).
struct UplinkEntry {
  bool present = false;
  fido::FidoAddress address;
  std::string password;
  std::string name;
};

// Global settings. The switches keep their defaults until a directive changes them.
struct MainConfig {
  std::string inboundDir;         // always ends in a separator
  fido::FidoAddress mainAddress;  // !ADDRESS
  std::string netmailDir;         // !NETMAIL
  bool useDiz = true;             // !DIZ: descriptions from FILE_ID.DIZ
  bool longDescriptions = true;   // !LDESC: L lines of tickets
  bool checkCrc = false;          // !CRC: CRC-32 of the received file
  bool verifyCopy = false;        // !VERIFY: CRC-32 of the copy in the file area
  bool killOrphans = false;       // !ORPHAN KILL: delete tickets whose file is missing
  bool killUnknown = false;       // !UNKNOWN KILL: delete files of unknown and pass-through areas
  bool secure = true;             // !SECURE: tickets must come from a link with its password
  std::string allticsMask = "ALLTICS.*";  // !ALLTICS
  uint16_t reportArea = 0;                 // !TICKET: RA message area of the report, 0 = none
  std::string reportTo;                    // !TICKET: the report's addressee
  UplinkEntry uplink;                      // !UPLINK
};

// One area line: which RA file area receives the echo's files and which links get copies.
struct FileEcho {
  static constexpr int16_t kKillArea = -1;  // "KILL": the echo is unwanted
  static constexpr int16_t kNoArea = 0;     // files are only passed on to the links
  int16_t areaNumber = kNoArea;
  std::string tag;                       // a pattern with "?" and "*"
  std::vector<fido::FidoAddress> links;  // at most kMaxEchoLinks
};

// One !LINK line.
struct LinkEntry {
  fido::FidoAddress address;
  std::string password;     // the Pw of tickets for this link
  std::string name;         // the sysop's name, addressee of file-attach netmail
  std::string outboundDir;  // file names are appended directly
  std::string compression;  // "TIC" or the first letter of an archiver (Z, A, P, L, R)
};

// Everything the file configures, in file order.
struct Configuration {
  MainConfig main;
  std::vector<FileEcho> fileEchoes;
  std::vector<LinkEntry> links;
};

// Reads the configuration file; throws dos::IoError when it cannot be opened or read.
Configuration LoadConfiguration(const std::string& path);
// The same over an open reader (tests and fuzzing feed bytes).
Configuration ReadConfiguration(dos::TextReader& reader, const std::string& path);

// The first echo (in file order) whose tag matches the area; area number 0, empty tag and no
// links when none does.
FileEcho FindFileEcho(const Configuration& config, const std::string& area);

// The first link with that address, or nullptr.
const LinkEntry* FindLink(const Configuration& config, const fido::FidoAddress& address);

// A field of the link FindLink finds; empty text when the address is not a configured link.
std::string LinkPassword(const Configuration& config, const fido::FidoAddress& address);
std::string LinkName(const Configuration& config, const fido::FidoAddress& address);
std::string LinkOutboundDir(const Configuration& config, const fido::FidoAddress& address);

}  // namespace pelk
