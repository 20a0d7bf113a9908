/*
 * Works out a whole new system as data: folder paths, the sample link, and the bytes of each file.
 * PlanSkeleton derives everything from the root folder and the address, in steps that build on
 * each other: layout, link address, link outbound folder, folder list, RA's files and last
 * PELK.CFG. The root must be absolute and end in "/", because paths are formed by plain appending.
 */
#include "tools/pelk_setup/skeleton.h"

#include "config/config_writer.h"
#include "fidoutil/number_text.h"
#include "ra/ra_records.h"
#include "tools/pelk_setup/sample_config.h"

namespace pelk_setup {
namespace {

constexpr uint16_t kSampleLinkNode = 9998;

// Ends each line with CR LF, the last one included.
std::string ConfigText(const config::Configuration& config) {
  std::string text;
  for (const std::string& line : config::ConfigLines(config)) text += line + "\r\n";
  return text;
}

// The folder's parents from the root down, then the folder itself.
std::vector<std::string> FolderAndParents(const std::string& folder) {
  std::vector<std::string> folders;
  // The search starts at 1 to skip the leading "/", which needs no making: "/srv/bbs/" gives
  // "/srv/" and then "/srv/bbs/". A folder without a final "/" would lose its last part.
  for (size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    folders.push_back(folder.substr(0, slash + 1));
  }
  return folders;
}

// The paths encoded here are the ones TooLongForRa measures against the width of RA's fields.
void AddRaFiles(Skeleton& skeleton) {
  const SkeletonLayout& at = skeleton.layout;
  skeleton.files.push_back(
      {at.raDir + "CONFIG.RA",
       ra::EncodeConfigRa({ra::kNumberedVersion, at.msgBaseDir, at.fileBaseDir})});
  skeleton.files.push_back(
      {at.raDir + "MESSAGES.RA",
       ra::EncodeMessagesRa({{kReportArea, "Pelk reports", true, at.reportBase}})});
  skeleton.files.push_back(
      {at.raDir + "FILES.RA",
       ra::EncodeFilesRa({{kSampleFileArea, "Sample files", at.fileAreaDir}})});
}

}  // namespace

// Members are set in the order the struct declares them, not the order listed here. raDir must
// stay declared before the folders built from it, and jamDir before reportBase.
SkeletonLayout::SkeletonLayout(const std::string& rootDir)
    : root(rootDir),
      configFile(rootDir + "PELK.CFG"),
      raDir(rootDir + "ra/"),
      fileBaseDir(raDir + "fdb/"),
      msgBaseDir(raDir + "msgbase/"),
      jamDir(raDir + "jam/"),
      reportBase(jamDir + "pelk"),
      fileAreaDir(rootDir + "files/sample/"),
      inboundDir(rootDir + "inbound/"),
      outboundDir(rootDir + "outbound/"),
      netmailDir(rootDir + "netmail/") {}

// Keeps the link from sharing the system's own node: 2:280/5 gets 2:280/9998, while 2:280/9998
// gets 2:280/9997. The point is always 0, even when the system itself is a point.
fido::FidoAddress SampleLinkAddress(const fido::FidoAddress& own) {
  const uint16_t node = own.node == kSampleLinkNode ? kSampleLinkNode - 1 : kSampleLinkNode;
  return {own.zone, own.net, node, 0};
}

Skeleton PlanSkeleton(const std::string& rootDir, const fido::FidoAddress& address,
                      bool sampleAddress) {
  Skeleton skeleton{
      SkeletonLayout(rootDir), address, sampleAddress, SampleLinkAddress(address), "", {}, {}};
  const SkeletonLayout& at = skeleton.layout;
  // Named after net and node, so link 2:280/9998 gets "outbound/280.9998/". It must be set before
  // the folder list and the configuration, which both use it.
  skeleton.linkOutboundDir = at.outboundDir + fido::NumberText(skeleton.linkAddress.net) + "." +
                             fido::NumberText(skeleton.linkAddress.node) + "/";
  // RA makes the three folders of its file database when the sysop sets it up; pelk expects them.
  skeleton.folders = FolderAndParents(at.root);
  // Each level has its own entry, such as "files/" before "files/sample/", because MakeFolder is
  // called once for each path, in this order.
  skeleton.folders.insert(
      skeleton.folders.end(),
      {at.raDir, at.fileBaseDir, at.fileBaseDir + "IDX/", at.fileBaseDir + "HDR/",
       at.fileBaseDir + "TXT/", at.msgBaseDir, at.jamDir, at.root + "files/", at.fileAreaDir,
       at.inboundDir, at.outboundDir, skeleton.linkOutboundDir, at.netmailDir});
  AddRaFiles(skeleton);
  // Comes after RA's files, so PELK.CFG is written last, and a second run in the same folder names
  // CONFIG.RA as the obstacle.
  skeleton.files.push_back({at.configFile, ConfigText(SampleConfiguration(skeleton))});
  return skeleton;
}

}  // namespace pelk_setup
