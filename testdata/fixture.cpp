/*
 * Builds a throwaway BBS tree in a temporary folder and runs programs inside it. Constructing the
 * fixture makes the folders; the area, link and directive calls then mostly gather records and
 * lines in memory, which reach the disk when WriteRaFiles and WriteConfig turn them into files.
 * Anything added later needs another write before a run can see it, while inbound files and
 * tickets are written at once. Every run goes through Spawn, which builds the environment from
 * scratch, waits for the program and reads back its captured output.
 */
#include "testdata/fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "fidoutil/byte_codec.h"

extern char** environ;

namespace testdata {
namespace fs = std::filesystem;
namespace {

// Record sizes and field offsets of RA's files, as RA writes them.
constexpr size_t kConfigRaSize = 6331;
constexpr size_t kConfigMsgBasePathAt = 995;
constexpr size_t kConfigFileBasePathAt = 3089;
constexpr size_t kConfigPathCapacity = 79;
constexpr size_t kMessagesRaSize = 224;
constexpr size_t kMsgFlagsAt = 47;
constexpr size_t kMsgJamPathAt = 145;
constexpr size_t kFilesRaSize = 168;
constexpr size_t kFilePathAt = 46;
constexpr size_t kAreaNameCapacity = 40;

// Replaces an existing file whole. A missing folder also ends in the exception, since the failed
// open leaves the stream in an error state.
void WriteBytes(const std::string& hostPath, const std::string& bytes) {
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("fixture: cannot write " + hostPath);
}

// Offsets count from the start of the writer, so each record needs a writer of its own. The check
// must come before the subtraction, which is unsigned and would wrap to a huge count if the fields
// already written ran past the offset.
void PadTo(fido::ByteWriter& w, size_t offset) {
  if (w.Size() > offset) throw std::logic_error("fixture: record field overlaps the next one");
  w.Zeros(offset - w.Size());
}

std::string MsgRecord(const MsgAreaRecord& r) {
  fido::ByteWriter w;
  w.U16(r.number);
  w.Zeros(2);
  w.ShortText(r.name, kAreaNameCapacity);
  PadTo(w, kMsgFlagsAt);
  w.U8(r.flags);
  PadTo(w, kMsgJamPathAt);
  // The capacity is what is left of the record less one byte: 224 - 145 - 1 = 78. No padding
  // follows, so this field has to bring the record to its full size.
  w.ShortText(r.jamPath, kMessagesRaSize - kMsgJamPathAt - 1);
  return w.Take();
}

std::string FileRecord(const FileAreaRecord& r) {
  fido::ByteWriter w;
  w.U16(r.number);
  w.Zeros(2);
  w.ShortText(r.name, kAreaNameCapacity);
  PadTo(w, kFilePathAt);
  w.ShortText(r.directory, 79);
  PadTo(w, kFilesRaSize);
  return w.Take();
}

// The last line gets its CR LF too; an empty list gives an empty text.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace

BbsFixture::BbsFixture(PathStyle style) : style_(style) {
  std::string pattern = (fs::temp_directory_path() / "pelk-fixture-XXXXXX").string();
  // mkdtemp replaces the X's in place, so from here on the pattern holds the real folder name.
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("fixture: cannot make " + pattern);
  base_ = pattern + "/";
  root_ = base_ + "bbs/";
  // The empty name creates the root itself.
  for (const char* dir :
       {"", "ra", "ra/fdb", "ra/msgbase", "ra/jam", "inbound", "netmail", "outbound", "files"})
    fs::create_directories(root_ + dir);
}

BbsFixture::~BbsFixture() {
  std::error_code ignored;
  // Takes the error code form because an exception leaving a destructor would end the test
  // program.
  fs::remove_all(base_, ignored);
}

std::string BbsFixture::FileAreaDir(uint16_t number) const {
  return root_ + "files/" + std::to_string(number) + "/";
}

// In the DOS style "inbound/FOO.TIC" becomes "C:\INBOUND\FOO.TIC"; in the Unix style it is the
// root followed by the text unchanged.
std::string BbsFixture::SystemPath(const std::string& relative) const {
  if (style_ == PathStyle::kUnix) return root_ + relative;
  // DOS_DRIVE_C maps C: onto the root; upper case shows that names resolve in any case.
  std::string path = "C:\\" + relative;
  for (char& c : path) {
    if (c == '/') c = '\\';
    // toupper is undefined for negative values, which a plain char above 127 can have, hence the
    // cast to unsigned char first.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return path;
}

void BbsFixture::AddFileArea(uint16_t number) {
  fs::create_directories(FileAreaDir(number));
  // Records are written in the order of these calls, which decides their positions in FILES.RA. A
  // repeated number is not merged but adds a second record.
  fileAreas_.push_back({number, "Area " + std::to_string(number),
                        SystemPath("files/" + std::to_string(number) + "/")});
}

// Makes only the record; no message base files are created here.
void BbsFixture::AddMsgArea(uint16_t number, bool jam) {
  MsgAreaRecord record{number, "Messages " + std::to_string(number), 0, ""};
  if (jam) {
    record.flags = 0x80;
    record.jamPath = SystemPath("ra/jam/area" + std::to_string(number));
  }
  msgAreas_.push_back(record);
}

void BbsFixture::WriteRaFiles() const {
  // The two layouts differ only in this version number; the area records are written alike for
  // both.
  uint16_t version = raLayout_ == RaLayout::kNumbered ? kNumberedVersion : kPositionalVersion;
  fido::ByteWriter config;
  config.U16(version);
  PadTo(config, kConfigMsgBasePathAt);
  config.ShortText(SystemPath("ra/msgbase/"), kConfigPathCapacity);
  PadTo(config, kConfigFileBasePathAt);
  config.ShortText(fileBasePathText_.value_or(SystemPath("ra/fdb/")), kConfigPathCapacity);
  PadTo(config, kConfigRaSize);
  WriteBytes(RaDir() + "CONFIG.RA", config.Take());

  std::string messages;
  for (const MsgAreaRecord& record : msgAreas_) messages += MsgRecord(record);
  WriteBytes(RaDir() + "MESSAGES.RA", messages);
  std::string files;
  for (const FileAreaRecord& record : fileAreas_) files += FileRecord(record);
  WriteBytes(RaDir() + "FILES.RA", files);
}

// A directive set again keeps its first place in the file and takes the new value, so a name
// appears once. Names are compared exactly, case included.
void BbsFixture::SetDirective(const std::string& name, const std::string& value) {
  for (auto& directive : directives_) {
    if (directive.first == name) {
      directive.second = value;
      return;
    }
  }
  directives_.emplace_back(name, value);
}

std::string BbsFixture::AddLink(const std::string& address, const std::string& password,
                                const std::string& name, const std::string& compression) {
  // Folders are numbered by the order of the calls, starting at link1, whatever the address. The
  // configuration line gets the system path, the caller the host path.
  std::string relative = "outbound/link" + std::to_string(++linkCount_) + "/";
  fs::create_directories(root_ + relative);
  linkLines_.push_back("!LINK " + address + " " + password + " " + SystemPath(relative) + " " +
                       compression + " " + name);
  return root_ + relative;
}

std::string BbsFixture::ConfigText() const {
  std::vector<std::string> lines = {"; PELK.CFG of the test system", SystemPath("inbound/"),
                                    "!ADDRESS " + address_, "!NETMAIL " + SystemPath("netmail/")};
  for (const auto& [name, value] : directives_) lines.push_back(name + " " + value);
  lines.insert(lines.end(), linkLines_.begin(), linkLines_.end());
  lines.insert(lines.end(), extraLines_.begin(), extraLines_.end());
  lines.insert(lines.end(), echoLines_.begin(), echoLines_.end());
  return Joined(lines);
}

void BbsFixture::WriteConfig(const std::string& name) const {
  WriteBytes(root_ + name, ConfigText());
}

void BbsFixture::AddFile(const std::string& name, const std::string& contents) const {
  WriteBytes(InboundDir() + name, contents);
}

void BbsFixture::AddTicket(const std::string& name, const std::vector<std::string>& lines) const {
  WriteBytes(InboundDir() + name, Joined(lines));
}

RunResult BbsFixture::Run(const std::string& program, const std::vector<std::string>& args,
                          const EnvChanges& env) const {
  return Spawn(std::string(PELK_BIN_DIR) + "/" + program, args, env, {});
}

RunResult BbsFixture::RunOnTerminal(const std::string& program, const EnvChanges& env) const {
  const std::string script = "/usr/bin/script";
  if (!fs::exists(script)) return RunResult{};
  // The pseudo-terminal has no size of its own when the tests run without a terminal.
  const std::string command =
      "stty cols 80 rows 25 && exec " + std::string(PELK_BIN_DIR) + "/" + program;
  // With -e, script returns the command's own exit code, and the exec above makes that the
  // program's. The typescript goes to /dev/null because the output is captured from standard
  // output.
  return Spawn(script, {"-qec", command, "/dev/null"}, env, {{"TERM", "xterm"}});
}

RunResult BbsFixture::Spawn(const std::string& path, const std::vector<std::string>& args,
                            const EnvChanges& env,
                            const std::map<std::string, std::string>& extra) const {
  std::map<std::string, std::string> variables = {{"FIDO_CLOCK", clock_}, {"RA", SystemPath("ra")}};
  // insert keeps existing keys, so these extras cannot replace the clock or RA.
  variables.insert(extra.begin(), extra.end());
  // The drive maps to the root without its final slash.
  if (style_ == PathStyle::kDos) variables["DOS_DRIVE_C"] = root_.substr(0, root_.size() - 1);
  for (const char* passed : {"PATH", "TZ"})
    if (const char* value = std::getenv(passed)) variables[passed] = value;
  // Applied last, so a caller can override or remove any variable set above, PATH included.
  for (const auto& [name, value] : env) {
    if (value)
      variables[name] = *value;
    else
      variables.erase(name);
  }
  std::vector<std::string> envText;
  for (const auto& [name, value] : variables) envText.push_back(name + "=" + value);
  // Pointers are taken only once all the strings are in place; growing the vector afterwards could
  // move them and leave the pointers dangling.
  std::vector<char*> envp;
  for (std::string& text : envText) envp.push_back(text.data());
  envp.push_back(nullptr);

  std::vector<std::string> argText = {path};
  argText.insert(argText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : argText) argv.push_back(text.data());
  argv.push_back(nullptr);

  // Each run overwrites the same two files, so runs of one fixture must not overlap.
  const std::string outPath = base_ + "stdout", errPath = base_ + "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // The child changes folder before the program is started, so a relative program path would be
  // looked up from the root. Standard input is not redirected and is inherited.
  posix_spawn_file_actions_addchdir_np(&actions, root_.c_str());
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("fixture: cannot start " + path);
  int status = 0;
  waitpid(pid, &status, 0);

  RunResult result;
  // A program ended by a signal is reported as shells do it: signal 9 gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

// A file that is missing or cannot be opened reads as empty; Exists tells the two apart.
std::string BbsFixture::ReadFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool BbsFixture::Exists(const std::string& hostPath) { return fs::exists(hostPath); }

// Subfolders are listed too, and a missing folder throws. Sorting is needed because the directory
// order is unspecified; it goes by bytes, so upper case comes before lower case.
std::vector<std::string> BbsFixture::List(const std::string& hostDir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(hostDir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> BbsFixture::LogLines(const std::string& logName) const {
  std::vector<std::string> lines;
  std::istringstream text(ReadFile(root_ + logName));
  std::string line;
  while (std::getline(text, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The error line "pelk: Bad ticket" counts as logged when a log line reads "!! Bad ticket" after
// its stamp, or repeats the error line whole. One log line is enough for any number of equal error
// lines.
std::vector<std::string> BbsFixture::UnloggedLines(const std::string& err,
                                                   const std::string& logName) const {
  constexpr size_t kStampWidth = 16;  // "MM/DD/YY HH:MM: "
  std::set<std::string> logged;
  for (const std::string& line : LogLines(logName)) {
    // Lines no longer than the stamp carry no text to compare.
    if (line.size() > kStampWidth) logged.insert(line.substr(kStampWidth));
  }
  std::vector<std::string> missing;
  std::istringstream lines(err);
  std::string line;
  while (std::getline(lines, line)) {
    // Only the first ": " ends the program's name; later ones stay in the text.
    const size_t colon = line.find(": ");
    const std::string text = colon == std::string::npos ? line : line.substr(colon + 2);
    if (logged.count(line) == 0 && logged.count("!! " + text) == 0) missing.push_back(line);
  }
  return missing;
}

}  // namespace testdata
