// The main configuration file, PELK.CFG, as one model: the settings pelk works by, the links and
// file echoes both programs use, and the lines the writer gives back as they were read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fidoutil/address.h"

namespace config {

// The limits of the file. The reader keeps this many characters of a line and skips the rest; the
// writer never writes a longer line, since a cut address would name another system.
inline constexpr size_t kMaxLineLength = 255;
inline constexpr size_t kTagWidth = 40;          // characters of an area tag that count
inline constexpr size_t kMaxEchoLinks = 25;      // links of one echo that pelk forwards to
inline constexpr size_t kCompressionWidth = 3;   // characters of a link's compression
inline constexpr size_t kAllticsMaskWidth = 20;  // characters of the !ALLTICS mask

// The flavour letters of flow files, as the mailer reads them; hold is the flavour of file attaches.
inline constexpr char kHoldFlavour = 'h';

// The letter of a flavour word (hold, normal, crash, direct, immediate, in any case), or 0.
char FlavourLetter(const std::string& word);

// The "!UPLINK" line: the uplink's robot, where mirt asks for echoes it created or dropped.
struct UplinkEntry {
  bool present = false;
  fido::FidoAddress address;
  std::string password;   // the subject the robot expects
  std::string robotName;  // one word, the addressee of the request
  bool operator==(const UplinkEntry&) const = default;
};

// Global settings. The switches keep their defaults until a directive changes them.
struct MainConfig {
  // The folders below are the places a run uses: relative paths as written are taken from the
  // folder that holds PELK.CFG when it is loaded.
  std::string inboundDir;         // the first line; always ends in a separator
  std::string inboundAsWritten;   // the same before it was taken from that folder, for the writer
  fido::FidoAddress mainAddress;  // !ADDRESS
  std::string netmailDir;         // !NETMAIL
  bool useDiz = true;             // !DIZ: descriptions from FILE_ID.DIZ
  bool longDescriptions = true;   // !LDESC: L lines of tickets
  bool checkCrc = false;          // !CRC: CRC-32 of the received file
  bool verifyCopy = false;        // !VERIFY: CRC-32 of the copy in the file area
  bool killOrphans = false;       // !ORPHAN KILL: delete tickets whose file is missing
  bool killUnknown = false;       // !UNKNOWN KILL: delete files of unknown and pass-through areas
  bool secure = true;             // !SECURE: tickets must come from a link with its password
  bool shareCopies = false;       // !SHARECOPIES: links' copies hard links to the area's file
  std::string allticsMask = "ALLTICS.*";  // !ALLTICS, at most kAllticsMaskWidth characters
  uint16_t reportArea = 0;                // !TICKET: RA message area of the report, 0 = none
  std::string reportTo;                   // !TICKET: the report's addressee
  UplinkEntry uplink;                     // !UPLINK
  // !BSO: the mailer's outbound root (our zone's folder); empty: file-attach netmail instead
  std::string bsoRoot;
  char bsoFlavour = kHoldFlavour;  // !BSO: the flow files' flavour letter (h, f, c, d, i)
  bool operator==(const MainConfig&) const = default;
};

// One area line: which RA file area receives the echo's files and which links get copies.
struct FileEcho {
  static constexpr int32_t kKillArea = -1;  // "KILL": the echo is unwanted
  static constexpr int32_t kNoArea = 0;     // files are only passed on to the links
  // kKillArea, kNoArea, or the RA file area (RA numbers them up to 65535; other values name none)
  int32_t areaNumber = kNoArea;
  std::string tag;                       // at most kTagWidth; a pattern with "?" and "*"
  std::vector<fido::FidoAddress> links;  // every one the line gives; pelk uses kMaxEchoLinks
  bool operator==(const FileEcho&) const = default;
};

// One !LINK line.
struct LinkEntry {
  fido::FidoAddress address;
  std::string password;     // the Pw of tickets for this link, one word
  std::string name;         // the sysop's name, addressee of netmail to the link
  std::string outboundDir;  // as loaded (MainConfig); OutboundFolder gives it with its separator
  std::string compression;  // "TIC" or the first letter of an archiver (Z, A, P, L, R)
  std::string outboundAsWritten;  // the folder as the line gives it, for the writer
  bool operator==(const LinkEntry&) const = default;
};

// Everything the file holds, in file order within each list.
struct Configuration {
  MainConfig main;
  std::vector<LinkEntry> links;
  std::vector<FileEcho> fileEchoes;
  // What the writer gives back as it was read: the empty and ";" lines before the inbound line and
  // every ";" line after it; every directive but "!LINK", and lines that define nothing (no tag).
  std::vector<std::string> commentLines;
  std::vector<std::string> keptLines;
  bool operator==(const Configuration&) const = default;
};

// The folder file names are appended to: the link's outbound folder with its separator.
std::string OutboundFolder(const LinkEntry& link);

// The first echo (in file order) whose tag matches the area, with no more than kMaxEchoLinks
// links; area number 0, empty tag and no links when none does.
FileEcho FindFileEcho(const Configuration& config, const std::string& area);

// The first link with that address, or nullptr.
const LinkEntry* FindLink(const Configuration& config, const fido::FidoAddress& address);
LinkEntry* FindLink(Configuration& config, const fido::FidoAddress& address);

// A field of the link FindLink finds; empty text when the address is not a configured link.
std::string LinkPassword(const Configuration& config, const fido::FidoAddress& address);
std::string LinkName(const Configuration& config, const fido::FidoAddress& address);
std::string LinkOutboundDir(const Configuration& config, const fido::FidoAddress& address);

}  // namespace config
