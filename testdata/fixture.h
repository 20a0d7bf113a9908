// A small BBS in a temporary folder for end-to-end tests: RemoteAccess's files (CONFIG.RA in both
// layouts, MESSAGES.RA, FILES.RA, the file database folder), a PELK.CFG, the links' outbound
// folders, a netmail folder and an inbound with tickets and files; and a runner that starts the
// built programs there with a fixed clock and captures what they print.
//
//   testdata::BbsFixture bbs;                  // or BbsFixture(PathStyle::kDos)
//   bbs.AddFileArea(12);
//   bbs.AddLink("2:280/2", "secret", "Jan Link");
//   bbs.AddEcho("UTILS 12 @2:280/2");
//   bbs.AddFile("FOO.ZIP", "...");
//   bbs.AddTicket("FOO.TIC", {"Area UTILS", "File FOO.ZIP", ...});
//   bbs.WriteAll();
//   testdata::RunResult r = bbs.RunPelk();
//
// Paths given to and returned by the builder are host paths unless the name says otherwise;
// `SystemPath` is how the BBS's own files name a place (a Unix path, or "C:\..." mapped through
// DOS_DRIVE_C in the DOS style).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testdata {

enum class PathStyle { kUnix, kDos };

// CONFIG.RA's layout version: positions or the records' own numbers name the areas.
enum class RaLayout { kPositional, kNumbered };
inline constexpr uint16_t kPositionalVersion = 0x202;
inline constexpr uint16_t kNumberedVersion = 0x203;

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// A FILES.RA record as written; an empty name marks a free slot.
struct FileAreaRecord {
  uint16_t number = 0;
  std::string name;
  std::string directory;  // as stored: a system path, maybe without its separator
};

// A MESSAGES.RA record as written.
struct MsgAreaRecord {
  uint16_t number = 0;
  std::string name;
  uint8_t flags = 0;    // bit 7: JAM
  std::string jamPath;  // as stored
};

// Environment changes for one run: a value sets the variable, nullopt removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

class BbsFixture {
 public:
  static constexpr const char* kDefaultClock = "2026-03-05 09:05:07";
  static constexpr const char* kDefaultAddress = "2:280/1";

  explicit BbsFixture(PathStyle style = PathStyle::kUnix);
  ~BbsFixture();
  BbsFixture(const BbsFixture&) = delete;
  BbsFixture& operator=(const BbsFixture&) = delete;

  // Places, as host paths ending in "/".
  const std::string& Root() const { return root_; }  // the start directory of runs
  std::string RaDir() const { return root_ + "ra/"; }
  std::string InboundDir() const { return root_ + "inbound/"; }
  std::string NetmailDir() const { return root_ + "netmail/"; }
  std::string FileBaseDir() const { return root_ + "ra/fdb/"; }
  std::string MsgBaseDir() const { return root_ + "ra/msgbase/"; }
  std::string FileAreaDir(uint16_t number) const;
  // A path below the root ("inbound/FOO.TIC"), as the host names it.
  std::string HostPath(const std::string& relative) const { return root_ + relative; }
  // The same place as the BBS's files name it in this fixture's style; a relative path ending
  // in "/" gives a directory with its separator.
  std::string SystemPath(const std::string& relative) const;
  PathStyle Style() const { return style_; }

  // RemoteAccess.
  void SetRaLayout(RaLayout layout) { raLayout_ = layout; }
  // CONFIG.RA's file database path as stored (default: the fdb folder with its separator).
  void SetFileBasePathText(const std::string& text) { fileBasePathText_ = text; }
  // A file area with its own folder (created), named "Area N".
  void AddFileArea(uint16_t number);
  void AddFileAreaRecord(const FileAreaRecord& record) { fileAreas_.push_back(record); }
  // A Hudson area (or JAM with a base under ra/jam/ when `jam` is set).
  void AddMsgArea(uint16_t number, bool jam = false);
  void AddMsgAreaRecord(const MsgAreaRecord& record) { msgAreas_.push_back(record); }
  // Forgets the message areas added, for a test that writes MESSAGES.RA anew.
  void ClearMsgAreas() { msgAreas_.clear(); }
  void WriteRaFiles() const;

  // PELK.CFG. Lines come out as: a comment, the inbound, !ADDRESS, !NETMAIL, the directives in
  // the order first set, the !LINK lines, the extra lines, the area lines.
  void SetAddress(const std::string& address) { address_ = address; }
  void SetDirective(const std::string& name, const std::string& value);
  // A link with an outbound folder (created); returns that folder.
  std::string AddLink(const std::string& address, const std::string& password,
                      const std::string& name, const std::string& compression = "TIC");
  // An area line such as "UTILS 12 @2:280/2".
  void AddEcho(const std::string& line) { echoLines_.push_back(line); }
  void AddConfigLine(const std::string& line) { extraLines_.push_back(line); }
  std::string ConfigText() const;
  void WriteConfig(const std::string& name = "PELK.CFG") const;

  // The inbound.
  void AddFile(const std::string& name, const std::string& contents) const;
  // Lines joined with CR LF.
  void AddTicket(const std::string& name, const std::vector<std::string>& lines) const;

  // RA's files and the configuration.
  void WriteAll() const {
    WriteRaFiles();
    WriteConfig();
  }

  // Runs build/bin/PROGRAM in the root with FIDO_CLOCK, RA (the RA folder as the system names
  // it) and, in the DOS style, DOS_DRIVE_C set; PATH and TZ are passed on, nothing else.
  RunResult Run(const std::string& program, const std::vector<std::string>& args = {},
                const EnvChanges& env = {}) const;
  RunResult RunPelk(const std::vector<std::string>& args = {}, const EnvChanges& env = {}) const {
    return Run("pelk", args, env);
  }
  // The same with standard output on a pseudo-terminal of 80×25 (through util-linux's `script`,
  // whose output `out` then holds); TERM is "xterm" unless `env` says otherwise. Without `script`,
  // exitCode is -1.
  RunResult RunOnTerminal(const std::string& program, const EnvChanges& env = {}) const;
  void SetClock(const std::string& clock) { clock_ = clock; }

  // Reading what a run left.
  static std::string ReadFile(const std::string& hostPath);
  static bool Exists(const std::string& hostPath);
  // The names in a folder, sorted.
  static std::vector<std::string> List(const std::string& hostDir);
  // A log in the root (PELK.LOG, MIRT.LOG), split into lines (CR LF removed).
  std::vector<std::string> LogLines(const std::string& logName = "PELK.LOG") const;
  // The lines of a run's standard error ("pelk: TEXT") that the log lacks: a warning is logged
  // "!! TEXT", a stop line as it is.
  std::vector<std::string> UnloggedLines(const std::string& err,
                                         const std::string& logName = "PELK.LOG") const;

 private:
  RunResult Spawn(const std::string& path, const std::vector<std::string>& args,
                  const EnvChanges& env, const std::map<std::string, std::string>& extra) const;

  PathStyle style_;
  std::string base_;  // the temporary folder; the BBS is below it, run captures beside it
  std::string root_;
  RaLayout raLayout_ = RaLayout::kNumbered;
  std::optional<std::string> fileBasePathText_;
  std::vector<FileAreaRecord> fileAreas_;
  std::vector<MsgAreaRecord> msgAreas_;
  std::string address_ = kDefaultAddress;
  std::vector<std::pair<std::string, std::string>> directives_;
  std::vector<std::string> linkLines_;
  std::vector<std::string> extraLines_;
  std::vector<std::string> echoLines_;
  int linkCount_ = 0;
  std::string clock_ = kDefaultClock;
};

}  // namespace testdata
