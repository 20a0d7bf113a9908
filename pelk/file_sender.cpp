/*
 * Chooses how the mailer is told of a file to send. Without a BSO root each request becomes a
 * file-attach netmail at once, so the later Record and Deliver steps have nothing to do. With one,
 * a FlowSender takes over, which holds requests back and keeps unsent ones in a list on disk.
 */
#include "pelk/file_sender.h"

#include "dos/errors.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "pelk/busy_flag.h"
#include "pelk/flow_sender.h"
#include "pelk/notify.h"
#include "pelk/run.h"

namespace pelk {
namespace {

// File attaches are written as they are asked for: nothing waits for Record or Deliver.
class AttachSender : public FileSender {
 public:
  explicit AttachSender(const config::MainConfig& main)
      : origin_(main.mainAddress), writer_(main.netmailDir, main.mainAddress.zone) {}

  void Send(const config::LinkEntry& link, const std::string& path,
            dos::CommitBatch& commits) override {
    if (!writer_.IsWaiting(path)) writer_.Send(link.name, path, origin_, link.address, &commits);
  }
  void WhileLinkIdle(const config::LinkEntry&, const std::function<void()>& work) override {
    work();
  }
  void Record(dos::CommitBatch&) override {}
  void Deliver(dos::CommitBatch&) override {}

 private:
  fido::FidoAddress origin_;
  FileAttachWriter writer_;
};

}  // namespace

std::unique_ptr<FileSender> MakeFileSender(const RunContext& ctx, SenderNote note) {
  const config::MainConfig& main = ctx.config.main;
  if (main.bsoRoot.empty()) return std::make_unique<AttachSender>(main);
  // The list lies in the configuration file's folder, so a later run with the same configuration
  // finds the lines this one leaves.
  std::string pending;
  dos::ThrowIfError(
      dos::AnchoredPath(dos::DirectoryPart(ctx.configPath) + kPendingFlowLinesName, pending));
  return std::make_unique<FlowSender>(main, pending, std::move(note), BusyFlagWait());
}

}  // namespace pelk
