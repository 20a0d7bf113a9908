/*
 * Inspects a BBS after a complete or a stopped run and lists whatever contradicts the workload
 * table. Checker first reads netmail, flow files, inbound, link outbounds and file databases into
 * its members, then compares that snapshot with each received file, link and area, and finally
 * looks at the report base. Problems are gathered as text rather than ending the check at the
 * first one. After a stopped run, unfinished work passes as long as no file is lost and nothing
 * refers to a missing or partial file. After a complete run the full end state is required, and a
 * few permitted leftovers are counted in Tolerated.
 */
#include "reliability/crash/end_state.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "dos/errors.h"
#include "dos/temporary_files.h"
#include "fidoutil/byte_codec.h"
#include "fidoutil/crc32.h"
#include "msgbase/fido/fido_format.h"
#include "msgbase/hudson/hudson_format.h"
#include "msgbase/jam/jam_format.h"
#include "pelk/archive_reader.h"
#include "pelk/report.h"
#include "ra/file_base_area.h"
#include "ra/file_base_check.h"
#include "reliability/json_fields.h"

namespace crash {
namespace {

namespace fs = std::filesystem;
using testdata::BbsFixture;
using NameMap = std::map<std::string, std::string>;  // upper-cased name → name as found
using TicketMap = std::map<std::string, std::vector<std::string>>;  // named file → tickets

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 can be.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Only the name is upper-cased, so callers must pass the extension in capitals. A name that is
// nothing but the extension does not match.
bool HasExtension(const std::string& name, const char* extension) {
  const std::string upper = Upper(name);
  const std::string ext = extension;
  return upper.size() > ext.size() &&
         upper.compare(upper.size() - ext.size(), ext.size(), ext) == 0;
}

NameMap FilesIn(const std::string& dir) {
  NameMap names;
  std::error_code ignored;
  // A folder that does not exist counts as empty, so callers need not test for it first.
  if (!fs::is_directory(dir, ignored)) return names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // Lookups go by the upper-cased key and files are opened by the name as found, since the host
    // may tell case apart. Names that differ only in case fall together into one entry.
    names[Upper(name)] = name;
  }
  return names;
}

// The file a ticket names (its File line), upper-cased; empty when it names none.
std::string NamedFile(const std::string& ticket) {
  std::istringstream lines(ticket);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first File line decides: "File u1.zip" gives "U1.ZIP". B1's ticket gives "..\B1.ZIP" and
    // so is not filed under B1.ZIP.
    if (line.rfind("File ", 0) == 0) return Upper(line.substr(5));
  }
  return "";
}

// A ticket pelk wrote is whole when its last line, the password, is there with its line end.
bool WholeTicket(const std::string& ticket, const std::string& password) {
  // Starting the pattern with the previous line's end makes sure Pw opens a line of its own, so a
  // password that merely ends the same way does not match.
  const std::string end = "\r\nPw " + password + "\r\n";
  return ticket.size() > end.size() &&
         ticket.compare(ticket.size() - end.size(), end.size(), end) == 0;
}

struct Netmail {
  std::string subject;
  bool attach = false;
};

// The link outbound as the checks see it: its files and the tickets that name each file.
struct LinkState {
  // Holds everything found in the folder, tickets and archive included, not just the files sent.
  NameMap files;
  TicketMap tickets;                 // loose tickets and, for the packing link, packed ones
  std::vector<std::string> loose;    // loose *.TIC names
  // A file named here must be present and whole even after a stopped run; see CheckLink.
  std::set<std::string> referenced;  // upper-cased names a ticket or the archive points at
};

// Made for a single Run, as the members fill up and are not cleared. It keeps references to the
// BBS and the tolerated counts, which must outlive it.
class Checker {
 public:
  Checker(const BbsFixture& bbs, ReportBase base, After after, Tolerated& tolerated)
      : bbs_(bbs), base_(base), after_(after), tolerated_(tolerated) {}

  // The reads must come before the checks, which use only what the reads stored for netmail, flow
  // lines, inbound, links and records. Links are read in the order of kLinks so that links_[i]
  // belongs to kLinks[i].
  std::vector<std::string> Run() {
    ReadNetmail();
    ReadFlowFiles();
    ReadInbound();
    for (size_t i = 0; i < std::size(kLinks); ++i) links_.push_back(ReadLink(i));
    for (uint16_t area : kFileAreas) ReadFileBase(area);
    for (const Received& r : Workload()) CheckReceived(r);
    for (size_t i = 0; i < std::size(kLinks); ++i) CheckLink(i);
    for (uint16_t area : kFileAreas) CheckArea(area);
    CheckReportBase();
    if (after_ == After::kCompleteRun) CheckInboundLeftovers();
    return problems_;
  }

 private:
  bool Complete() const { return after_ == After::kCompleteRun; }
  void Problem(const std::string& text) { problems_.push_back(text); }

  std::string Read(const std::string& path) const { return BbsFixture::ReadFile(path); }

  // A temporary of the system, which a stopped run may leave and the next run removes at its
  // start; the complete run leaves none.
  bool LeftoverTemporary(const std::string& name) {
    // The process number is parsed only because the call wants somewhere to put it; the result
    // alone matters here.
    long pid = 0;
    if (!dos::ParseTemporaryName(name, pid)) return false;
    if (Complete()) Problem("the temporary " + name + " was left");
    // Returns true even when the leftover was reported, so that a caller does not report the same
    // file again as a stranger.
    return true;
  }

  // Whether a file is whole; a partial one is a problem unless it is allowed to be (a copy that
  // nothing refers to yet, after a stopped run).
  bool CheckWhole(const std::string& path, const std::string& want, const std::string& where,
                  bool referenced) {
    const std::string got = Read(path);
    if (got == want) return true;
    // A partial copy is excused only while nothing points at it. Once a ticket, a send request or
    // a database record does, it is a problem after a stopped run too.
    if (!Complete() && !referenced) {
      ++tolerated_.partialCopies;
      return false;
    }
    Problem(where + " holds " + std::to_string(got.size()) + " bytes, not the " +
            std::to_string(want.size()) + " received");
    return false;
  }

  void ReadNetmail() {
    namespace f = msgbase::fido_format;
    for (const auto& [upper, name] : FilesIn(bbs_.NetmailDir())) {
      if (!HasExtension(name, ".MSG")) {
        if (!LeftoverTemporary(name)) Problem("netmail folder holds " + name);
        continue;
      }
      const std::string bytes = Read(bbs_.NetmailDir() + name);
      // The text of a stored message ends in a NUL, so a file cut off while being written shows by
      // its last byte, and one without any text by its size.
      if (bytes.size() <= static_cast<size_t>(f::kHeaderSize) || bytes.back() != '\0') {
        Problem("netmail " + name + " is not a whole message (" + std::to_string(bytes.size()) +
                " bytes)");
        continue;
      }
      fido::ByteReader reader(bytes);
      reader.SeekTo(f::kAttributes);
      Netmail mail;
      mail.attach = (reader.U16() & f::kFileAttach) != 0;
      // The subject of a file attach is the path of the file to send. Reading it as a C string
      // stops at the NUL within the field.
      mail.subject = std::string(bytes.c_str() + f::kSubject);
      netmail_.push_back(mail);
    }
    if (Complete()) {
      // Listing the folder with msgtool tests it with a real reader, beyond the header fields
      // looked at above.
      const testdata::RunResult r = bbs_.Run("msgtool", {"list", NetmailAreaId(bbs_), "--json"});
      if (r.exitCode != 0) Problem("msgtool cannot list the netmail folder: " + r.err);
    }
  }

  // Every line of the flow files below the outbound root, if there is one. A flow line is written
  // whole or not at all; a busy flag outlives no run to the end, and no link is busy here, so
  // none waits in the pending list either.
  void ReadFlowFiles() {
    const std::string root = bbs_.HostPath(kFlowRoot);
    std::error_code ignored;
    if (!fs::is_directory(root, ignored)) return;
    for (const auto& entry : fs::recursive_directory_iterator(bbs_.Root())) {
      const std::string path = entry.path().string();
      // The walk starts at the BBS's root and keeps paths that begin with the outbound's, so
      // folders beside it with a suffix, such as "bso.002", are read as well.
      if (path.rfind(root, 0) != 0 || entry.is_directory()) continue;
      if (LeftoverTemporary(entry.path().filename().string())) continue;
      if (HasExtension(path, ".BSY")) {
        if (Complete()) Problem("the busy flag " + path + " was left");
        continue;
      }
      const std::string text = Read(path);
      // Lines are written whole, so a last line without its line end is a problem after a stopped
      // run too.
      if (!text.empty() && text.back() != '\n') Problem(path + " ends in part of a line");
      std::istringstream lines(text);
      std::string line;
      while (std::getline(lines, line)) flowLines_.push_back(line);
    }
    if (Complete() && fs::exists(bbs_.HostPath("PELK.FLO"))) Problem("flow lines wait in PELK.FLO");
  }

  // The file attaches and flow lines that ask for the file (its path as the BBS names it, which
  // in this fixture's style is the host's too).
  size_t AttachesTo(const std::string& systemPath) const {
    // The flow line must match exactly, including the leading "^", while the netmail subject is
    // compared without regard to case. The result adds both kinds, so one attach plus one flow
    // line counts as two requests.
    const std::string line = "^" + systemPath;
    return static_cast<size_t>(
        std::count_if(
            netmail_.begin(), netmail_.end(),
            [&](const Netmail& m) { return m.attach && Upper(m.subject) == Upper(systemPath); }) +
        std::count(flowLines_.begin(), flowLines_.end(), line));
  }

  void ReadInbound() {
    inbound_ = FilesIn(bbs_.InboundDir());
    for (const auto& [upper, name] : inbound_) {
      // Tickets are filed by the file they name, so one that waits under another name is still
      // found. Those set aside as .SEC or .BAD are skipped here and do not count as waiting.
      if (HasExtension(name, ".TIC") || HasExtension(name, ".XTC")) {
        inboundTickets_[NamedFile(Read(bbs_.InboundDir() + name))].push_back(upper);
      }
    }
  }

  LinkState ReadLink(size_t index) {
    const Link& link = kLinks[index];
    const std::string dir = bbs_.HostPath(link.folder);
    LinkState state;
    state.files = FilesIn(dir);
    for (const auto& [upper, name] : state.files) {
      if (!HasExtension(name, ".TIC")) continue;
      const std::string ticket = Read(dir + name);
      if (!WholeTicket(ticket, link.password)) {
        Problem(std::string(link.folder) + name + " is not a whole ticket");
        // A partial ticket is reported and then left out, so the file it was meant for also counts
        // as having no ticket from it.
        continue;
      }
      state.loose.push_back(name);
      state.tickets[NamedFile(ticket)].push_back(name);
      state.referenced.insert(NamedFile(ticket));
    }
    // The packed tickets are added to the same maps as the loose ones, so a ticket found both
    // loose and in the archive makes two for its file.
    if (state.files.count(kAllticsOutbound))
      ReadPackedTickets(index, dir + kAllticsOutbound, state);
    return state;
  }

  void ReadPackedTickets(size_t index, const std::string& archivePath, LinkState& state) {
    const std::string where = std::string(kLinks[index].folder) + kAllticsOutbound;
    // Reading goes on after this problem, so the tickets inside are still checked.
    if (index != kPackingLink) Problem(where + " made for a link that takes tickets singly");
    pelk::ArchiveReader reader;
    if (reader.Open(archivePath) != dos::kOk || !reader.Damage().empty()) {
      Problem(where + " cannot be read: " + reader.Damage());
      return;
    }
    archive_entry* entry = nullptr;
    while (reader.Next(entry)) {
      const std::string name = archive_entry_pathname(entry);
      std::string ticket;
      reader.ReadData([&](const void* data, size_t size) {
        ticket.append(static_cast<const char*>(data), size);
        return 0;
      });
      if (!WholeTicket(ticket, kLinks[index].password)) {
        Problem(where + " holds " + name + ", not a whole ticket");
        continue;
      }
      state.tickets[NamedFile(ticket)].push_back(where + ":" + name);
      state.referenced.insert(NamedFile(ticket));
    }
    // Damage can also come to light while the entries are read, so it is asked for again after the
    // last one.
    if (!reader.Damage().empty()) Problem(where + " is damaged: " + reader.Damage());
  }

  // Each area's records by upper-cased name, and the database's own checks.
  void ReadFileBase(uint16_t area) {
    // Indexing creates an empty map for the area, so an area with no database simply has no
    // records.
    std::map<std::string, std::vector<ra::FileBaseEntry>>& records = records_[area];
    const std::string where = "file database of area " + std::to_string(area);
    if (!fs::exists(bbs_.FileBaseDir() + "HDR/FDB" + std::to_string(area) + ".HDR")) {
      if (Complete()) Problem(where + " was never made");
      return;
    }
    try {
      const ra::FdbArea fdb = ra::ReadFdbArea(bbs_.FileBaseDir(), area);
      for (const ra::AreaRecord& record : fdb.records) {
        records[Upper(record.header.fileName)].push_back(record.header);
      }
      // Partial records are a problem after a stopped run too, unlike the differences looked for
      // below.
      if (fdb.headerBytes % ra::kFdbHeaderRecordSize != 0 ||
          fdb.indexBytes % ra::kFdbIndexRecordSize != 0) {
        Problem(where + " holds a partial record");
      }
      // An index record still to be written after a stopped run is put right by the next run.
      if (Complete()) {
        for (const std::string& problem : ra::CheckFdbArea(fdb, bbs_.FileAreaDir(area))) {
          Problem(where + ": " + problem);
        }
      }
    } catch (const dos::IoError& e) {
      // After a stopped run an unreadable database is passed over. Its files then count as not
      // recorded, so CheckReceived still demands them in the inbound with their tickets.
      if (Complete()) Problem(where + " cannot be read: " + e.what());
    }
  }

  bool InInbound(const Received& r) const { return inbound_.count(Upper(r.file)) != 0; }

  // The ticket of a received file still waits: in the inbound (as sent, held or renamed back),
  // or in the ALLTICS archive it came in.
  bool TicketWaits(const Received& r) const {
    // The ticket may wait under its own name, under another name while naming the file, or inside
    // the archive. As long as ALLTICS.004 is there, the tickets of A1 and A2 both count as
    // waiting.
    if (inbound_.count(Upper(r.ticket))) return true;
    if (inboundTickets_.count(Upper(r.file))) return true;
    return r.inArchive && inbound_.count(kAllticsInbound);
  }

  void CheckReceived(const Received& r) {
    const std::string want = Contents(r);
    const std::string file = r.file;
    const bool inInbound = InInbound(r);
    // Whatever stage the run reached, a file still in the inbound must have its original bytes,
    // since a later run starts from them.
    if (inInbound && Read(bbs_.InboundDir() + inbound_.at(Upper(file))) != want) {
      Problem("the received " + file + " in the inbound is not as received");
    }
    const bool waits = TicketWaits(r);
    // For these outcomes the file must stay in the inbound at every moment, not just at the end.
    const bool stays = r.outcome == Outcome::kHeld || r.outcome == Outcome::kLeft ||
                       r.outcome == Outcome::kSetAside;
    if (r.outcome == Outcome::kOrphan) {
      if (!inbound_.count(Upper(r.ticket)))
        Problem("the ticket " + std::string(r.ticket) + " is gone");
      return;
    }
    if (stays && !inInbound) Problem(file + " is gone from the inbound");
    // Set-aside files are judged by the ticket's two names alone, since a refused ticket does not
    // count as waiting under its new name.
    if (r.outcome == Outcome::kSetAside) {
      CheckSetAside(r);
      return;
    }
    if (stays && !waits) Problem(file + " waits in the inbound without its ticket");

    bool done = false;  // the run has finished with the file
    if (r.outcome == Outcome::kImported) {
      done = CheckImported(r, want);
      // This is the rule against loss: until the file is whole and recorded in its area, both it
      // and its ticket must still be in the inbound. After a stopped run, being in both places is
      // fine.
      if (!done && !(inInbound && waits))
        Problem(file + " is lost: not in its area, not in the inbound with its ticket");
      if (done && inInbound && Complete()) Problem(file + " is imported and still in the inbound");
    } else if (r.outcome == Outcome::kKilled || r.outcome == Outcome::kForwarded) {
      // Killed and forwarded files leave no copy in a file area, so being gone from the inbound is
      // the only sign that they are finished. Whether a forwarded file reached its link is checked
      // by CheckLink.
      done = !inInbound;
      if (Complete() && inInbound) Problem(file + " is still in the inbound");
      if (!done && !waits) Problem(file + " is in the inbound without its ticket");
    }
    if (done && !inInbound && waits) {
      // The file goes before its ticket, so a run stopped between the two leaves the ticket.
      const auto named = inboundTickets_.find(Upper(file));
      // If a run stops after removing U2.ZIP but before U2.TIC, the next run finds a ticket
      // without a file, much like the orphan O1. That is tolerated if the file has exactly one
      // ticket and it bears the original name; a second ticket, or the archive still waiting, is a
      // problem.
      const bool lone = named != inboundTickets_.end() && named->second.size() == 1 &&
                        named->second.front() == Upper(r.ticket);
      if (lone) {
        if (Complete()) ++tolerated_.loneTickets;
      } else if (Complete()) {
        Problem(file + " is done with and tickets naming it wait in the inbound");
      }
    }
    if (Complete() && r.outcome != Outcome::kImported) CheckNotImported(r);
  }

  void CheckSetAside(const Received& r) {
    const bool original = inbound_.count(Upper(r.ticket)) != 0;
    const bool renamed = inbound_.count(Upper(r.setAsideAs)) != 0;
    // Renaming swaps one name for the other in a single step, so exactly one must exist even after
    // a stopped run. Both or neither is a problem.
    if (original == renamed) {
      Problem(std::string(r.ticket) +
              (original ? " is both waiting and set aside as "
                        : " is neither waiting nor set aside as ") +
              r.setAsideAs);
    }
    if (Complete() && original) Problem(std::string(r.ticket) + " was not set aside");
    CheckNotImported(r);
  }

  // Returns true only when the file is present, whole and recorded, which is when CheckReceived
  // lets the inbound copy be gone. A wrong size or CRC in the record is reported but does not
  // change the result.
  bool CheckImported(const Received& r, const std::string& want) {
    const std::string where = "area " + std::to_string(r.fileArea) + "'s " + r.file;
    const NameMap files = FilesIn(bbs_.FileAreaDir(r.fileArea));
    const auto recorded = records_[r.fileArea].find(Upper(r.file));
    const size_t records = recorded == records_[r.fileArea].end() ? 0 : recorded->second.size();
    if (records > 1) Problem(where + " is recorded " + std::to_string(records) + " times");
    const bool present = files.count(Upper(r.file)) != 0;
    // The copy must come before its record, so a record without a file is a problem after a
    // stopped run too.
    if (records > 0 && !present) Problem(where + " is recorded but not there");
    if (!present) return false;
    // Runs before the test for a missing record so that a partial copy left by a stopped run is
    // counted as tolerated.
    const bool whole = CheckWhole(bbs_.FileAreaDir(r.fileArea) + files.at(Upper(r.file)), want,
                                  where, records > 0);
    if (records == 0) {
      if (Complete()) Problem(where + " is not recorded in the file database");
      // Even a whole copy is not an import until it is recorded, so the inbound must still hold
      // the file and its ticket.
      return false;
    }
    const ra::FileBaseEntry& entry = recorded->second.front();
    if (entry.size != want.size() || entry.crc != fido::Crc32(want.data(), want.size())) {
      Problem(where + " is recorded with another size or CRC");
    }
    return whole;
  }

  void CheckNotImported(const Received& r) {
    for (uint16_t area : kFileAreas) {
      if (r.outcome == Outcome::kImported && area == r.fileArea) continue;
      // The folder and the database are both searched, as a file may have reached just one of
      // them.
      if (FilesIn(bbs_.FileAreaDir(area)).count(Upper(r.file)) ||
          records_[area].count(Upper(r.file))) {
        Problem(std::string(r.file) + " is in area " + std::to_string(area));
      }
    }
  }

  void CheckLink(size_t index) {
    const Link& link = kLinks[index];
    const std::string dir = bbs_.HostPath(link.folder);
    const std::string systemDir = bbs_.SystemPath(link.folder);
    const LinkState& state = links_[index];
    std::set<std::string> expected;
    for (const Received& r : Workload()) {
      // No entry lists link 0, the sender, so nothing is expected for it and any file or ticket in
      // its outbound is reported.
      if (std::find(r.links.begin(), r.links.end(), index) == r.links.end()) continue;
      const std::string upper = Upper(r.file);
      expected.insert(upper);
      const std::string where = std::string(link.folder) + r.file;
      const bool present = state.files.count(upper) != 0;
      const bool attached = AttachesTo(systemDir + r.file) > 0;
      const bool referenced = state.referenced.count(upper) || attached;
      if (present) CheckWhole(dir + state.files.at(upper), Contents(r), where, referenced);
      // A file must be in place before a ticket or request mentions it, so this holds after a
      // stopped run too. The lines past the next test demand that the sending was finished.
      if (!present && referenced)
        Problem(where + " has a ticket or a request to send it but is not there");
      if (!Complete()) continue;
      if (!present) Problem(where + " was not sent");
      const auto tickets = state.tickets.find(upper);
      const size_t count = tickets == state.tickets.end() ? 0 : tickets->second.size();
      if (count == 0) Problem(where + " has no ticket");
      // Two tickets for one file can result when a run is stopped and the next one repeats its
      // work.
      if (count > 1) Problem(where + " has " + std::to_string(count) + " tickets");
      if (!attached) Problem(where + " is not asked to be sent");
      const size_t attaches = AttachesTo(systemDir + r.file);
      if (attaches > 1) Problem(where + " has " + std::to_string(attaches) + " requests to send");
    }
    for (const auto& [upper, name] : state.files) {
      // Loose tickets pass here whatever their name, because the loop below judges them by the
      // file they name and ReadLink has reported the partial ones. ALLTICS.005 is accepted for the
      // packing link alone.
      const bool known = expected.count(upper) || HasExtension(name, ".TIC") ||
                         (index == kPackingLink && upper == kAllticsOutbound);
      if (!known && !LeftoverTemporary(name)) {
        Problem(std::string(link.folder) + name + " should not be there");
      }
    }
    for (const auto& [named, tickets] : state.tickets) {
      if (!expected.count(named)) Problem(std::string(link.folder) + " has a ticket for " + named);
    }
    if (!Complete()) return;
    if (index == kPackingLink) {
      // The packing link gets its tickets in the archive, which is asked for once as a whole. For
      // the other links each loose ticket needs a request of its own.
      if (!state.loose.empty()) Problem(std::string(link.folder) + " holds unpacked tickets");
      if (!state.files.count(kAllticsOutbound))
        Problem(std::string(link.folder) + " has no ALLTICS archive");
      else if (AttachesTo(systemDir + kAllticsOutbound) != 1)
        Problem(std::string(link.folder) + kAllticsOutbound + " has " +
                std::to_string(AttachesTo(systemDir + kAllticsOutbound)) + " requests to send");
    } else {
      for (const std::string& name : state.loose) {
        if (AttachesTo(systemDir + name) != 1)
          Problem(std::string(link.folder) + name + " has " +
                  std::to_string(AttachesTo(systemDir + name)) + " requests to send, not one");
      }
    }
  }

  // An area holds the files imported into it and nothing else.
  void CheckArea(uint16_t area) {
    // Area 13, for example, expects G1, G2, G3 and A2. Temporaries get no exemption here, so one
    // left in a file area is reported even after a stopped run.
    std::set<std::string> expected;
    for (const Received& r : Workload())
      if (r.outcome == Outcome::kImported && r.fileArea == area) expected.insert(Upper(r.file));
    for (const auto& [upper, name] : FilesIn(bbs_.FileAreaDir(area))) {
      if (!expected.count(upper)) Problem("area " + std::to_string(area) + " holds " + name);
    }
    for (const auto& [upper, entries] : records_[area]) {
      if (!expected.count(upper)) Problem("area " + std::to_string(area) + " records " + upper);
    }
  }

  // The report base is whole once the file that makes it exist is there (JAM's header file,
  // Hudson's information record): every other file of it is there too, as any reader of the base
  // may open it between two runs. Its files hold whole records; after a complete run its
  // messages are listed and there is the report of that run, and perhaps one of the stopped run.
  void CheckReportBase() {
    struct BaseFile {
      std::string relative;
      // The size of one record, by which the file's length must divide evenly.
      size_t recordSize;  // 0: not made of records
    };
    std::string marker;
    std::vector<BaseFile> files;
    if (base_ == ReportBase::kJam) {
      namespace j = msgbase::jam;
      const std::string base = "ra/jam/area5";
      marker = base + std::string(j::kHeaderExt);
      files = {{base + std::string(j::kIndexExt), j::kIndexRecordSize},
               {base + std::string(j::kTextExt), 0},
               {base + std::string(j::kLastReadExt), 0}};
    } else {
      namespace h = msgbase::hudson;
      const std::string folder = "ra/msgbase/";
      marker = folder + h::kInfoFileName;
      files = {{folder + h::kHeaderFileName, h::kHeaderRecordSize},
               {folder + h::kIndexFileName, h::kIndexRecordSize},
               {folder + h::kToIndexFileName, h::kToIndexRecordSize},
               {folder + h::kTextFileName, h::kTextBlockSize}};
    }
    const bool exists = fs::exists(bbs_.HostPath(marker));
    if (!exists && Complete()) Problem(marker + " is missing");
    for (const BaseFile& file : files) {
      const std::string path = bbs_.HostPath(file.relative);
      if (!fs::exists(path)) {
        // Without the marker the base does not exist yet, so a stopped run may have made only some
        // of these files. Those that are there must still hold whole records.
        if (exists) Problem(file.relative + " is missing beside " + marker);
        continue;
      }
      if (file.recordSize != 0 && fs::file_size(path) % file.recordSize != 0) {
        Problem(file.relative + " holds a partial record");
      }
    }
    if (!Complete()) return;
    const testdata::RunResult r =
        bbs_.Run("msgtool", {"list", ReportAreaId(bbs_, base_), "--json"});
    if (r.exitCode != 0) {
      Problem("msgtool cannot list the report area: " + r.err);
      return;
    }
    std::istringstream lines(r.out);
    std::string line;
    size_t reports = 0;
    while (std::getline(lines, line)) {
      // The listing has one line for each message, so counting lines counts reports.
      ++reports;
      if (reliability::JsonText(line, "subject") != pelk::kReportSubject) {
        Problem("the report area holds a message that is not a report: " + line);
      }
    }
    if (reports < 1 || reports > 2) {
      Problem("the report area holds " + std::to_string(reports) + " messages, not 1 or 2");
    }
    // Each imported file's block, its name padded to 40 columns, in one report only.
    for (const Received& received : Workload()) {
      if (received.outcome != Outcome::kImported) continue;
      const std::string file = received.file;
      // For U1.ZIP, 6 characters long, this adds 34 spaces before "Area: ". Names must not exceed
      // 40 characters, as the subtraction is unsigned and would wrap.
      const std::string head = file + std::string(40 - file.size(), ' ') + "Area: ";
      size_t listed = 0;
      for (size_t at = r.out.find(head); at != std::string::npos; at = r.out.find(head, at + 1))
        ++listed;
      // The search covers the text of all reports together, so a file listed by both the stopped
      // run and the next one counts twice and is a problem. So is one that neither run listed.
      if (listed != 1) {
        Problem("the report lists " + file + " " + std::to_string(listed) +                " times");
      }
    }
  }

  // After a complete run the inbound holds what waits there and nothing else.
  void CheckInboundLeftovers() {
    std::set<std::string> allowed;
    for (const Received& r : Workload()) {
      // Every ticket's own name is allowed, even for files that were imported; CheckReceived has
      // already decided whether it may be there.
      allowed.insert(Upper(r.ticket));  // waiting, or a lone ticket (checked above)
      if (*r.setAsideAs) allowed.insert(Upper(r.setAsideAs));
      if (r.outcome == Outcome::kHeld || r.outcome == Outcome::kLeft ||
          r.outcome == Outcome::kSetAside) {
        allowed.insert(Upper(r.file));
      }
    }
    // Adds the .TIC and .XTC files found under other names. ALLTICS.004 is never added, so an
    // archive still in the inbound is reported.
    for (const auto& [named, tickets] : inboundTickets_) {
      for (const std::string& ticket : tickets) allowed.insert(ticket);
    }
    for (const auto& [upper, name] : inbound_) {
      if (!allowed.count(upper) && !LeftoverTemporary(name)) Problem("the inbound holds " + name);
    }
  }

  const BbsFixture& bbs_;
  ReportBase base_;
  After after_;
  // Only ever incremented, so a caller may pass the same counts to several checks and get their
  // sum.
  Tolerated& tolerated_;
  std::vector<std::string> problems_;
  std::vector<Netmail> netmail_;
  std::vector<std::string> flowLines_;
  NameMap inbound_;
  TicketMap inboundTickets_;
  // In the order of kLinks.
  std::vector<LinkState> links_;
  // Area number, then upper-cased file name, then the records with that name; more than one means
  // the file was recorded twice.
  std::map<uint16_t, std::map<std::string, std::vector<ra::FileBaseEntry>>> records_;
};

}  // namespace

// An empty result means that nothing contradicted the workload. The workload and the report base
// given must be those the BBS was built with.
std::vector<std::string> CheckBbs(const BbsFixture& bbs, ReportBase base, After after,
                                  Tolerated& tolerated) {
  return Checker(bbs, base, after, tolerated).Run();
}

}  // namespace crash
