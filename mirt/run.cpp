#include "mirt/run.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dos/commit_batch.h"
#include "dos/errors.h"
#include "dos/path.h"
#include "fidoutil/address.h"
#include "mirt/config_image.h"
#include "mirt/config_rewrite.h"
#include "mirt/netmail_scan.h"
#include "mirt/outgoing_netmail.h"
#include "mirt/process_request.h"
#include "mirt/replies.h"
#include "msgbase/factory.h"
#include "msgbase/fido/fido_msg_base.h"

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
    if (exitCode_ == 0) exitCode_ = code > 0 && code < 256 ? code : 1;
  }
  int ExitCode() const { return exitCode_; }

 private:
  int exitCode_ = 0;
};

std::string Describe(const NetmailMessage& message) {
  return "netmail to " + message.toName + " at " + fido::AddrToText(message.dest);
}

// The area handle of the netmail folder, open as netmail; empty when it cannot be opened.
std::unique_ptr<msgbase::MsgBase> OpenNetmail(const std::string& netmailPath, RunReport& report) {
  std::unique_ptr<msgbase::MsgBase> area;
  msgbase::OpenMsgArea(area, NetmailAreaId(netmailPath));
  if (!area) {
    std::string host;
    const bool unmapped = dos::HostPath(netmailPath, host) == dos::kInvalidDrive;
    report.Failure(0, "netmail folder " + netmailPath + " cannot be opened" +
                          (unmapped ? "; " + dos::LastDriveHint() : ""));
    return area;
  }
  area->SetAreaKind(msgbase::kNetmailArea);
  return area;
}

// Stores the answers and deletes the accepted requests whose answers are all stored, once they
// are on disk: the answers are made durable together, not one by one.
void DeliverAnswers(const std::vector<Request>& requests, const std::vector<RequestAnswer>& answers,
                    const std::string& netmailPath, msgbase::MsgBase& scan, RunReport& report) {
  std::unique_ptr<msgbase::MsgBase> out = OpenNetmail(netmailPath, report);
  if (!out) return;
  std::vector<bool> answered(requests.size(), false);
  {
    dos::CommitBatch commits;
    // The netmail area is a *.MSG folder (NetmailAreaId), whose stores can join a batch.
    auto* folder = dynamic_cast<msgbase::FidoMsgBase*>(out.get());
    if (folder != nullptr) folder->CommitInto(&commits);
    for (size_t i = 0; i < requests.size(); ++i) {
      bool stored = true;
      for (const NetmailMessage& message : answers[i].messages) {
        uint16_t code = StoreNetmail(*out, message);
        if (code != 0) {
          report.Failure(code, Describe(message) + " not stored");
          stored = false;
        }
      }
      answered[i] = stored;
    }
    if (folder != nullptr) folder->CommitInto(nullptr);
    if (const dos::Status flushed = commits.Flush(); !flushed.Ok()) {
      report.Failure(flushed.Code(), "answers in " + flushed.Path() + " not made durable");
      msgbase::CloseMsgArea(out);
      return;
    }
  }
  for (size_t i = 0; i < requests.size(); ++i) {
    // A request whose answer is missing stays, so that the SysOp can see it was not answered.
    if (!answers[i].accepted || !answered[i]) continue;
    scan.SeekFirst(requests[i].number);
    if (!scan.SeekFound() || scan.GetMsgNumber() != requests[i].number) continue;
    uint16_t code = scan.DeleteMessage();
    if (code != 0) {
      report.Failure(code, "request " + std::to_string(requests[i].number) + " not deleted");
    }
  }
  msgbase::CloseMsgArea(out);
}

}  // namespace

int RunMirt(const RunFiles& files) {
  RunReport report;
  ConfigImage image;
  LoadConfigImage(files.configFile, image);

  std::unique_ptr<msgbase::MsgBase> scan = OpenNetmail(image.netmailPath, report);
  std::vector<Request> requests;
  if (scan) requests = ScanRequests(*scan, image.ownAddress);

  HelpText help(files.helpFile);
  std::vector<RequestAnswer> answers;
  answers.reserve(requests.size());
  for (const Request& request : requests) answers.push_back(ProcessRequest(image, request, help));

  // Nothing is answered before the changes are on disk: a failure here ends the run, and the next
  // run finds every request again.
  RewriteConfig(image, files.configFile);
  if (!image.newAreaTags.empty() || !image.droppedAreaTags.empty()) {
    uint16_t code = SendUplinkRequest(image);
    if (code != 0) {
      report.Failure(code,
                     "uplink request to " + fido::AddrToText(image.uplink.address) + " not stored");
    }
  }
  if (scan) {
    DeliverAnswers(requests, answers, image.netmailPath, *scan, report);
    msgbase::CloseMsgArea(scan);
  }
  return report.ExitCode();
}

}  // namespace mirt
