#include "mirt/run.h"

#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "config/config_reader.h"
#include "config/config_writer.h"
#include "config/run_lock.h"
#include "dos/commit_batch.h"
#include "dos/errors.h"
#include "dos/fsops.h"
#include "dos/main_guard.h"
#include "dos/path.h"
#include "dos/run_lock.h"
#include "fidoutil/address.h"
#include "fidoutil/crc32.h"
#include "fidoutil/file_helpers.h"
#include "fidoutil/number_text.h"
#include "fidoutil/run_log.h"
#include "mirt/config_image.h"
#include "mirt/journal.h"
#include "mirt/netmail_scan.h"
#include "mirt/outgoing_netmail.h"
#include "mirt/process_request.h"
#include "mirt/replies.h"
#include "mirt/set_aside_request.h"
#include "msgbase/factory.h"

namespace mirt {
namespace {

// What the run did, for the log's "Done:" line.
struct RunTally {
  int requests = 0;      // requests read from the netmail folder
  int connected = 0;     // links connected to an echo
  int disconnected = 0;  // links disconnected from one
  int replies = 0;       // replies and help messages stored
  int uplink = 0;        // requests stored for the uplink

  std::string CountsText() const {
    return fido::CountText(requests, "request") + " read, " + fido::NumberText(connected) +
           " connected, " + fido::NumberText(disconnected) + " disconnected, " +
           fido::CountText(replies, "reply", "replies") + " written, " +
           fido::CountText(uplink, "uplink request");
  }
};

// The run's log and the failures that do not stop it: each is reported at once (standard error
// and MIRT.LOG), the first one sets the exit code.
class RunReport {
 public:
  explicit RunReport(fido::RunLog& log) : log_(log) {}

  // `code` is the error number, or 0 when the library gives none.
  void Failure(int code, const std::string& what) {
    log_.Warn(code != 0 ? what + ": error " + fido::NumberText(code) : what);
    SetExitCode(code);
  }
  // A message-base failure: what was lost, then the operation, the file and the DOS error.
  void Failure(const std::string& what, const dos::Status& status) {
    log_.Warn(what + ": " + status.Message());
    SetExitCode(status.Code());
  }
  void Line(const std::string& text) { log_.Write(text); }
  int ExitCode() const { return exitCode_; }
  RunTally tally;

 private:
  // The first failure's code when it is a DOS error, else 1.
  void SetExitCode(int code) {
    if (exitCode_ == 0) exitCode_ = code > 0 && code < 256 ? code : 1;
  }
  fido::RunLog& log_;
  int exitCode_ = 0;
};

std::string Describe(const NetmailMessage& message) {
  return "netmail to " + message.toName + " at " + fido::AddrToText(message.dest);
}

// Whether opening the netmail folder may make it.
enum class Opening { kExisting, kCreateMissing };

// The area handle of the netmail folder, open as netmail in the zone of the system's main address
// (netmail without an INTL line is intra-zone); empty when it cannot be opened.
std::unique_ptr<msgbase::MsgBase> OpenNetmail(const config::MainConfig& main, Opening opening,
                                              RunReport& report) {
  const std::string& netmailPath = main.netmailDir;
  std::unique_ptr<msgbase::MsgBase> area;
  const msgbase::MsgAreaId id = NetmailAreaId(netmailPath);
  const dos::Status status = opening == Opening::kExisting ? msgbase::OpenMsgArea(area, id)
                                                           : msgbase::OpenOrCreateMsgArea(area, id);
  if (status.Code() == msgbase::kNoMessageArea) {
    std::string host;
    const bool unmapped = dos::HostPath(netmailPath, host).Code() == dos::kInvalidDrive;
    report.Failure(
        0, "netmail folder " + netmailPath +
               (unmapped ? " cannot be opened; " + dos::LastDriveHint() : " does not exist"));
    return area;
  }
  if (!status.Ok()) {
    report.Failure("netmail folder " + netmailPath + " cannot be opened", status);
    return area;
  }
  area->SetAreaKind(msgbase::kNetmailArea);
  area->SetDefaultZone(main.mainAddress.zone);
  return area;
}

// The outcome of the run's requests: the uplink request (when echoes were created or dropped),
// then each request's answers, every message with its MSGID; and what becomes of each request.
// `configText` is PELK.CFG as the run leaves it.
Journal DecideOutcome(const ConfigImage& image, const std::string& configText,
                      const std::vector<Request>& requests, std::vector<RequestAnswer> answers) {
  Journal journal;
  const std::string& text = configText;
  journal.configCrc = fido::Crc32(text.data(), text.size());
  journal.configSize = static_cast<int64_t>(text.size());
  if (!image.newAreaTags.empty() || !image.droppedAreaTags.empty()) {
    journal.messages.push_back(UplinkRequestMessage(image));
  }
  for (size_t i = 0; i < requests.size(); ++i) {
    journal.requests.push_back({requests[i].number, RequestIdentity(requests[i]),
                                answers[i].accepted, answers[i].refusal});
    for (NetmailMessage& message : answers[i].messages) {
      journal.messages.push_back(std::move(message));
    }
  }
  // Serials from a random start: another run sharing one (1 in 2^32 per message) is what the
  // check for stored messages could mistake.
  uint32_t serial = std::random_device{}();
  for (NetmailMessage& message : journal.messages) message.msgidSerial = serial++;
  return journal;
}

// Whether PELK.CFG is the file the journal's run wrote.
bool ConfigIsTheJournals(const std::string& configFile, const Journal& journal) {
  int64_t size = 0;
  dos::ThrowIfError(dos::FileSize(configFile, size));
  return size == journal.configSize && fido::FileCrc32(configFile) == journal.configCrc;
}

// Whether the run finishes what an earlier run stopped in: then a message already in the folder
// is not stored again.
enum class Finishing { kThisRun, kStoppedRun };

// Stores the journal's messages that are not stored yet and makes them durable together.
bool DeliverMessages(const Journal& journal, const config::MainConfig& main, Finishing finishing,
                     RunReport& report) {
  std::unique_ptr<msgbase::MsgBase> out = OpenNetmail(main, Opening::kCreateMissing, report);
  if (!out) return false;
  std::set<std::string> stored;
  if (finishing == Finishing::kStoppedRun) stored = StoredMsgidLines(*out, main.mainAddress);
  bool delivered = true;
  {
    dos::CommitBatch commits;
    out->CommitInto(&commits);
    for (const NetmailMessage& message : journal.messages) {
      if (stored.count(MsgidLine(message.orig, *message.msgidSerial)) != 0) continue;
      if (StoreNetmail(*out, message) != 0) {
        report.Failure(Describe(message) + " not stored", out->LastStatus());
        delivered = false;
        break;
      }
    }
    out->CommitInto(nullptr);
    if (const dos::Status flushed = commits.Flush(); !flushed.Ok() && delivered) {
      report.Failure(flushed.Code(), "answers in " + flushed.Path() + " not made durable");
      delivered = false;
    }
  }
  msgbase::CloseMsgArea(out);
  return delivered;
}

// Deletes each answered request and sets each refused one aside, when the message under its number
// is still that request.
bool SettleRequests(const Journal& journal, const config::MainConfig& main, RunReport& report) {
  const std::string& netmailPath = main.netmailDir;
  std::unique_ptr<msgbase::MsgBase> scan = OpenNetmail(main, Opening::kExisting, report);
  if (!scan) return false;
  bool settled = true;
  for (const JournalRequest& request : journal.requests) {
    scan->SeekFirst(request.number);
    if (!scan->SeekFound() || scan->GetMsgNumber() != request.number) continue;
    scan->ReadHeader();
    const Request found = CurrentRequest(*scan);
    if (RequestIdentity(found) != request.identity) continue;
    if (request.accepted) {
      if (scan->DeleteMessage() != 0) {
        report.Failure("request " + std::to_string(request.number) + " not deleted",
                       scan->LastStatus());
        settled = false;
      }
      continue;
    }
    try {
      const std::string aside = SetAsideRequest(netmailPath, request.number);
      const std::string line = "request " + fido::NumberText(request.number) + " from " +
                               fido::AddrToText(found.sender.address) + " refused (" +
                               request.refusal + "), answered and set aside as " + aside;
      std::printf("mirt: %s\n", line.c_str());
      report.Line("!! " + line);
    } catch (const dos::IoError& error) {
      report.Failure("refused request " + std::to_string(request.number) + " not set aside",
                     error.GetStatus());
      settled = false;
    }
  }
  msgbase::CloseMsgArea(scan);
  return settled;
}

// Stores the answers, then settles the requests, then removes the journal: each step is skipped
// or redone harmlessly by the run that finishes a stopped one. False when a step failed; the
// journal stays for the next run.
bool FinishJournal(const Journal& journal, const std::string& journalFile,
                   const config::MainConfig& main, Finishing finishing, RunReport& report) {
  if (!DeliverMessages(journal, main, finishing, report) || !SettleRequests(journal, main, report)) {
    return false;
  }
  if (int code = dos::Delete(journalFile).Code()) {
    report.Failure(code, "delete " + journalFile);
    return false;
  }
  return true;
}

// Finishes the run that left the journal, if any. A journal whose PELK.CFG was never written
// belongs to a run that stopped before it answered anything: its requests are simply run again.
bool FinishStoppedRun(const std::string& journalFile, const config::MainConfig& main,
                      const std::string& configFile, RunReport& report) {
  Journal stopped;
  if (!LoadJournal(journalFile, stopped)) return true;
  if (ConfigIsTheJournals(configFile, stopped)) {
    report.Line("Finishing the stopped run of " + journalFile);
    return FinishJournal(stopped, journalFile, main, Finishing::kStoppedRun, report);
  }
  report.Line("Dropped " + journalFile +
              " of a run that stopped before it answered: its requests run again");
  dos::ThrowIfError(dos::Delete(journalFile));
  return true;
}

// What a stopped run left in the folders mirt writes to: replies and uplink requests in the
// netmail folder, the configuration beside itself. Reported, as they are no failure of this run.
void RemoveLeftoverTemporaries(const ConfigImage& image, const RunFiles& files, RunReport& report) {
  const std::string configFolder = files.configFolder.empty() ? "." : files.configFolder;
  config::RemoveLeftoverTemporaries({image.main.netmailDir, configFolder},
                                    [&](const std::string& line, bool failed) {
                                      if (failed) {
                                        report.Failure(0, line);
                                      } else {
                                        report.Line(line);
                                      }
                                    });
}

// Reads the configuration and stops, before any request is touched, at a mistake in it; every
// mistake found is warned of first (on standard error and in the log).
config::Configuration LoadCheckedConfiguration(const std::string& configFile, fido::RunLog& log) {
  config::ConfigProblems problems;
  config::Configuration config = config::LoadConfiguration(configFile, problems);
  if (config.main.netmailDir.empty()) {
    problems.push_back(config::NetmailRequired(
        configFile, "mirt finds its requests there and stores its answers there"));
  }
  config::ReportProblems(problems, configFile, [&](const std::string& line) { log.Warn(line); });
  return config;
}

// One request's log lines: who sent it, then each of its result lines.
void LogRequest(const Request& request, const RequestAnswer& answer, RunReport& report) {
  if (!answer.accepted) return;  // logged when it is set aside
  report.Line("Request " + fido::NumberText(request.number) + " from " +
              fido::AddrToText(request.sender.address) + " (" + request.sender.name + ")");
  if (answer.helpSent) report.Line("   Help sent");
  for (const std::string& result : answer.results) report.Line("   " + result);
}

// The uplink request's log line: the tags asked for ("+TAG") and given up ("-TAG").
void LogUplinkRequest(const ConfigImage& image, RunReport& report) {
  std::string tags;
  for (const std::string& tag : image.newAreaTags) tags += " +" + tag;
  for (const std::string& tag : image.droppedAreaTags) tags += " -" + tag;
  report.Line("Uplink request to " + fido::AddrToText(image.main.uplink.address) + ":" + tags);
}

int RunSteps(const RunFiles& files, fido::RunLog& log, RunReport& report) {
  log.Open(files.configFolder + kLogFileName);
  log.Write("Mirt fired up.");
  // Held to the end of the run, for no other run of pelk or mirt to overlap this one.
  dos::RunLock runLock;
  config::TakeRunLock(runLock, files.configFile);
  const config::Configuration loaded = LoadCheckedConfiguration(files.configFile, log);
  ConfigImage image(loaded);
  RemoveLeftoverTemporaries(image, files, report);
  const std::string& journalFile = files.journalFile;
  if (!FinishStoppedRun(journalFile, image.main, files.configFile, report)) {
    return report.ExitCode();
  }

  std::vector<Request> requests;
  if (std::unique_ptr<msgbase::MsgBase> scan =
          OpenNetmail(image.main, Opening::kExisting, report)) {
    requests = ScanRequests(*scan, image.main.mainAddress);
    msgbase::CloseMsgArea(scan);
  }
  report.tally.requests = static_cast<int>(requests.size());
  HelpText help(files.helpFile);
  std::vector<RequestAnswer> answers;
  answers.reserve(requests.size());
  for (const Request& request : requests) {
    answers.push_back(ProcessRequest(image, request, help));
    LogRequest(request, answers.back(), report);
  }
  report.tally.connected = image.linksConnected;
  report.tally.disconnected = image.linksDisconnected;
  if (requests.empty()) return report.ExitCode();

  // A configuration the requests left as it was is not written: the file keeps its bytes and
  // its time. The journal then names the file as it is.
  const bool changed = !(static_cast<const config::Configuration&>(image) == loaded);
  const std::string old = config::ConfigFileBytes(files.configFile);
  const std::string text = changed ? config::ConfigText(image, old) : old;
  // The outcome is on disk before PELK.CFG changes, and nothing is answered before PELK.CFG is:
  // a failure up to here ends the run, and the next one runs every request again.
  const Journal journal = DecideOutcome(image, text, requests, std::move(answers));
  WriteJournal(journal, journalFile);
  if (changed) {
    config::ReplaceConfigFile(text, files.configFile);
    log.Write("Rewrote " + files.configFile);
  }
  if (FinishJournal(journal, journalFile, image.main, Finishing::kThisRun, report)) {
    const bool uplink = !image.newAreaTags.empty() || !image.droppedAreaTags.empty();
    if (uplink) LogUplinkRequest(image, report);
    report.tally.uplink = uplink ? 1 : 0;
    report.tally.replies = static_cast<int>(journal.messages.size()) - report.tally.uplink;
  }
  return report.ExitCode();
}

}  // namespace

RunFiles::RunFiles(const std::string& config)
    : configFile(config),
      configFolder(dos::DirectoryPart(config)),
      helpFile(configFolder + kHelpFileName),
      journalFile(configFolder + kJournalName) {}

int RunMirt(const RunFiles& files) {
  fido::RunLog log("mirt");
  RunReport report(log);
  int code = 0;
  try {
    code = RunSteps(files, log, report);
  } catch (const std::exception&) {
    // The same text as main's line on standard error, so the log says why the run stopped.
    log.Stopped(dos::DescribeStop(std::current_exception()).message, report.tally.CountsText());
    throw;
  }
  log.Done(report.tally.CountsText());
  log.Close();
  return code;
}

}  // namespace mirt
