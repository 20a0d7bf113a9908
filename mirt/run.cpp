#include "mirt/run.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "config/config_reader.h"
#include "config/config_writer.h"
#include "config/run_lock.h"
#include "dos/commit_batch.h"
#include "dos/errors.h"
#include "dos/path.h"
#include "dos/run_lock.h"
#include "fidoutil/address.h"
#include "mirt/config_image.h"
#include "mirt/netmail_scan.h"
#include "mirt/outgoing_netmail.h"
#include "mirt/process_request.h"
#include "mirt/replies.h"
#include "msgbase/factory.h"

namespace mirt {
namespace {

// Failures that do not stop the run: each is reported at once, the first one sets the exit code.
class RunReport {
 public:
  // `code` is the error number, or 0 when the library gives none.
  void Failure(int code, const std::string& what) {
    if (code != 0) {
      std::fprintf(stderr, "mirt: %s: error %d\n", what.c_str(), code);
    } else {
      std::fprintf(stderr, "mirt: %s\n", what.c_str());
    }
    SetExitCode(code);
  }
  // A message-base failure: what was lost, then the operation, the file and the DOS error.
  void Failure(const std::string& what, const dos::Status& status) {
    std::fprintf(stderr, "mirt: %s: %s\n", what.c_str(), status.Message().c_str());
    SetExitCode(status.Code());
  }
  int ExitCode() const { return exitCode_; }

 private:
  // The first failure's code when it is a DOS error, else 1.
  void SetExitCode(int code) {
    if (exitCode_ == 0) exitCode_ = code > 0 && code < 256 ? code : 1;
  }
  int exitCode_ = 0;
};

std::string Describe(const NetmailMessage& message) {
  return "netmail to " + message.toName + " at " + fido::AddrToText(message.dest);
}

// Whether opening the netmail folder may make it.
enum class Opening { kExisting, kCreateMissing };

// The area handle of the netmail folder, open as netmail; empty when it cannot be opened.
std::unique_ptr<msgbase::MsgBase> OpenNetmail(const std::string& netmailPath, Opening opening,
                                              RunReport& report) {
  std::unique_ptr<msgbase::MsgBase> area;
  const msgbase::MsgAreaId id = NetmailAreaId(netmailPath);
  const dos::Status status = opening == Opening::kExisting ? msgbase::OpenMsgArea(area, id)
                                                           : msgbase::OpenOrCreateMsgArea(area, id);
  if (status.Code() == msgbase::kNoMessageArea) {
    std::string host;
    const bool unmapped = dos::HostPath(netmailPath, host) == dos::kInvalidDrive;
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
  return area;
}

// Stores the answers and deletes the accepted requests whose answers are all stored, once they
// are on disk: the answers are made durable together, not one by one.
void DeliverAnswers(const std::vector<Request>& requests, const std::vector<RequestAnswer>& answers,
                    const std::string& netmailPath, msgbase::MsgBase& scan, RunReport& report) {
  std::unique_ptr<msgbase::MsgBase> out = OpenNetmail(netmailPath, Opening::kCreateMissing, report);
  if (!out) return;
  std::vector<bool> answered(requests.size(), false);
  {
    dos::CommitBatch commits;
    for (size_t i = 0; i < requests.size(); ++i) {
      bool stored = true;
      for (const NetmailMessage& message : answers[i].messages) {
        if (StoreNetmail(*out, message) != 0) {
          report.Failure(Describe(message) + " not stored", out->LastStatus());
          stored = false;
        }
      }
      answered[i] = stored;
    }
    if (int code = commits.Flush()) {
      report.Failure(code, "answers in " + commits.FailedPath() + " not made durable");
      msgbase::CloseMsgArea(out);
      return;
    }
  }
  for (size_t i = 0; i < requests.size(); ++i) {
    // A request whose answer is missing stays, so that the SysOp can see it was not answered.
    if (!answers[i].accepted || !answered[i]) continue;
    scan.SeekFirst(requests[i].number);
    if (!scan.SeekFound() || scan.GetMsgNumber() != requests[i].number) continue;
    if (scan.DeleteMessage() != 0) {
      report.Failure("request " + std::to_string(requests[i].number) + " not deleted",
                     scan.LastStatus());
    }
  }
  msgbase::CloseMsgArea(out);
}

// What a stopped run left in the folders mirt writes to: replies and uplink requests in the
// netmail folder, the configuration beside itself. Reported, as they are no failure of this run.
void RemoveLeftoverTemporaries(const ConfigImage& image, const RunFiles& files) {
  std::string configFolder = dos::DirectoryPart(files.configFile);
  if (configFolder.empty()) configFolder = ".";
  config::RemoveLeftoverTemporaries(
      {image.main.netmailDir, configFolder},
      [](const std::string& line, bool) { std::fprintf(stderr, "mirt: %s\n", line.c_str()); });
}

}  // namespace

int RunMirt(const RunFiles& files) {
  RunReport report;
  // Held to the end of the run, for no other run of pelk or mirt to overlap this one.
  dos::RunLock runLock;
  config::TakeRunLock(runLock, files.configFile);
  ConfigImage image(config::LoadConfiguration(files.configFile));
  RemoveLeftoverTemporaries(image, files);

  std::unique_ptr<msgbase::MsgBase> scan =
      OpenNetmail(image.main.netmailDir, Opening::kExisting, report);
  std::vector<Request> requests;
  if (scan) requests = ScanRequests(*scan, image.main.mainAddress);

  HelpText help(files.helpFile);
  std::vector<RequestAnswer> answers;
  answers.reserve(requests.size());
  for (const Request& request : requests) answers.push_back(ProcessRequest(image, request, help));

  // Nothing is answered before the changes are on disk: a failure here ends the run, and the next
  // run finds every request again.
  config::RewriteConfiguration(image, files.configFile);
  if (!image.newAreaTags.empty() || !image.droppedAreaTags.empty()) {
    const dos::Status sent = SendUplinkRequest(image);
    if (!sent.Ok()) {
      report.Failure(
          "uplink request to " + fido::AddrToText(image.main.uplink.address) + " not stored", sent);
    }
  }
  if (scan) {
    DeliverAnswers(requests, answers, image.main.netmailDir, *scan, report);
    msgbase::CloseMsgArea(scan);
  }
  return report.ExitCode();
}

}  // namespace mirt
