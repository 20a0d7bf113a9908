// The workload of the crash sweep: about twenty received files whose tickets cover every outcome
// of a ticket (imported, forwarded, passed through and held, killed, left for the sysop, refused),
// two of them arriving in an ALLTICS archive, on a BBS with three links (one packing ZIP) and a
// report area in JAM or Hudson.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testdata/fixture.h"

namespace crash {

// Where the run's report goes.
enum class ReportBase { kJam, kHudson };

// How the run asks the mailer to send: file-attach netmail, or lines in the flow files of a
// binkley-style outbound below the BBS's root (!BSO).
enum class Requests { kFileAttaches, kFlowFiles };
inline constexpr const char* kFlowRoot = "bso";

// What a run does with a received file and its ticket.
enum class Outcome {
  kImported,   // into its file area and the file database (and to its links)
  kForwarded,  // to its links, then deleted (a KILL echo with links)
  kHeld,       // to its links, then kept in the inbound with a held ticket (pass-through)
  kKilled,     // deleted (a KILL echo without links)
  kLeft,       // file and ticket stay: unknown area, failed CRC check
  kOrphan,     // the ticket names a file that is not there: the ticket stays
  kSetAside,   // the ticket is refused and renamed; its file stays
};

struct Link {
  const char* address;
  const char* password;
  const char* name;
  const char* compression;
  const char* folder;  // the outbound below the BBS's root, as the fixture makes it
};

// The links in the order they are configured: the sender of the tickets, one taking tickets
// singly and one taking them in the day's ZIP archive.
inline const Link kLinks[] = {
    {"2:280/2", "secret", "Jan Two", "TIC", "outbound/link1/"},
    {"2:280/3", "pw3", "Jim Three", "TIC", "outbound/link2/"},
    {"2:280/4", "pw4", "Joe Four", "ZIP", "outbound/link3/"},
};
inline constexpr size_t kPackingLink = 2;

struct Received {
  const char* ticket;  // its name in the inbound (or in the inbound's ALLTICS archive)
  const char* file;    // the file it names
  const char* area;
  Outcome outcome;
  size_t size = 0;                 // of the file; 0: none was received (an orphan)
  uint16_t fileArea = 0;           // kImported
  std::vector<size_t> links = {};  // kLinks that get the file
  const char* setAsideAs = "";     // kSetAside: the ticket's new name
  bool inArchive = false;          // the ticket arrives in the ALLTICS archive
  bool withDiz = false;            // the file is a ZIP archive holding a FILE_ID.DIZ
  const char* from = "2:280/2";
  const char* password = "secret";
  bool wrongCrc = false;
  const char* shownName = "";  // the File line when it differs from the file's name
};

const std::vector<Received>& Workload();

inline constexpr uint16_t kFileAreas[] = {12, 13};
inline constexpr const char* kAllticsInbound = "ALLTICS.004";   // sent by the first link
inline constexpr const char* kAllticsOutbound = "ALLTICS.005";  // the clock's day of the month

// The bytes of a received file (a ZIP with its FILE_ID.DIZ, or bytes made from its name).
std::string Contents(const Received& r);

// The report areas: JAM area 5 and Hudson area 6, whose board is its MESSAGES.RA record's
// position.
inline constexpr const char* kJamReport = "5 Sysop";
inline constexpr const char* kHudsonReport = "6 Sysop";
inline constexpr const char* kHudsonReportBoard = "002";

// The area identifier of the report area in the BBS.
std::string ReportAreaId(const testdata::BbsFixture& bbs, ReportBase base);
std::string NetmailAreaId(const testdata::BbsFixture& bbs);

// Makes the BBS: RA's files, PELK.CFG, the links, and the inbound with the workload.
void BuildWorkload(testdata::BbsFixture& bbs, ReportBase base,
                   Requests requests = Requests::kFileAttaches);

}  // namespace crash
