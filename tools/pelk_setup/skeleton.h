// The system pelk-setup makes: where each of its folders lies below DIR, and every folder and
// file it makes there, with the files' contents.
#pragma once

#include <string>
#include <vector>

#include "fidoutil/address.h"

namespace pelk_setup {

// The sample address used without --address; it says it is one.
inline constexpr const char* kSampleAddress = "2:280/9999";
// The report's RA message area and the sample echo's RA file area.
inline constexpr uint16_t kReportArea = 1;
inline constexpr uint16_t kSampleFileArea = 1;
inline constexpr const char* kSampleEcho = "SAMPLE";
inline constexpr const char* kSysopName = "Sysop";

// The places below DIR, each an absolute path; folders end in "/".
struct SkeletonLayout {
  explicit SkeletonLayout(const std::string& rootDir);  // an absolute folder ending in "/"
  std::string root;
  std::string configFile;   // PELK.CFG
  std::string raDir;        // CONFIG.RA, MESSAGES.RA, FILES.RA
  std::string fileBaseDir;  // the file database: IDX, HDR and TXT below it
  std::string msgBaseDir;   // the Hudson message base CONFIG.RA names (empty)
  std::string jamDir;       // the folder of the report's JAM base
  std::string reportBase;   // the report's JAM base, without an extension
  std::string fileAreaDir;  // the sample echo's RA file area
  std::string inboundDir;
  std::string outboundDir;
  std::string netmailDir;
};

// What is made for one system.
struct Skeleton {
  struct File {
    std::string path;
    std::string bytes;
  };
  SkeletonLayout layout;
  fido::FidoAddress address;
  bool sampleAddress = false;  // no address was given: kSampleAddress stands in
  fido::FidoAddress linkAddress;
  std::string linkOutboundDir;
  std::vector<std::string> folders;  // DIR and its parents, then those below it, parents first
  std::vector<File> files;
};

// The sample link: the system's own net, node 9998 (9997 when that is the system's own node).
fido::FidoAddress SampleLinkAddress(const fido::FidoAddress& own);

// Everything made in the folder `rootDir` (absolute, ending in "/") for a system of that address.
Skeleton PlanSkeleton(const std::string& rootDir, const fido::FidoAddress& address,
                      bool sampleAddress);

}  // namespace pelk_setup
