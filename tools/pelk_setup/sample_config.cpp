/*
 * Builds the configuration of a new system from its plan, as a structure that the caller turns
 * into the text of PELK.CFG. Addresses, area numbers and folders come from the skeleton and its
 * constants, so the explanations and the settings name the same values. The skeleton must already
 * hold its link address and link outbound folder. The explanations describe the settings in their
 * written order, so a change to one side needs the same change to the other.
 */
#include "tools/pelk_setup/sample_config.h"

#include "fidoutil/number_text.h"

namespace pelk_setup {
namespace {

// mirt writes every comment back above the inbound line, so the comments stand there from the
// start and tell the lines below in their order.
std::vector<std::string> Comments(const Skeleton& skeleton) {
  const SkeletonLayout& at = skeleton.layout;
  const std::string own = fido::AddrToText4D(skeleton.address);
  const std::string link = fido::AddrToText4D(skeleton.linkAddress);
  std::vector<std::string> lines = {
      "; PELK.CFG, read by pelk (the ticket processor) and mirt (the area-request robot), made by",
      "; pelk-setup for the system in " + at.root + ".", ";"};
  // Added only when no address was given, so a system with its own address carries no such
  // warning. The lone ";" sets the block off from the text that follows.
  if (skeleton.sampleAddress) {
    lines.insert(lines.end(),
                 {"; " + own + " is a SAMPLE address: put this system's own address on the",
                  "; !ADDRESS line before the system talks to anyone.", ";"});
  }
  lines.insert(
      lines.end(),
      {"; The lines after these comments, in order:",
       "; - the inbound, where the mailer leaves received files and tickets;",
       "; - !ADDRESS: this system's address, written into the tickets and netmail it sends;",
       "; - !NETMAIL: the *.MSG folder where pelk writes its file attaches and mirt finds the",
       ";   area requests of links;",
       "; - !CRC ON: a received file must match the CRC-32 of its ticket, else it waits;",
       "; - !TICKET: the report of each run goes to RA message area " +
           fido::NumberText(kReportArea) + " (\"Pelk reports\", a JAM",
       ";   base in " + at.jamDir + "), addressed to " + kSysopName + ";",
       "; - !LINK: a sample link " + link + ": its password, its outbound folder, TIC (its",
       ";   tickets are sent one by one) and its sysop's name;",
       "; - " + std::string(kSampleEcho) + ": a sample file echo, filed into RA file area " +
           fido::NumberText(kSampleFileArea) + " (" + at.fileAreaDir + ")",
       ";   and sent on to the sample link.",
       "; Put your links and echoes in place of the samples: pelk-setup(1), pelk(1) and",
       "; configuration.md of the documentation tell every keyword. mirt rewrites this file,",
       "; keeping these comments at the top."});
  return lines;
}

}  // namespace

// Fills the fields by hand without parsing any text. The tests load the written file back, expect
// no problems and compare the values.
config::Configuration SampleConfiguration(const Skeleton& skeleton) {
  const SkeletonLayout& at = skeleton.layout;
  config::Configuration config;
  config.main.inboundDir = at.inboundDir;
  // Both fields take the same text, because the layout's path is already absolute.
  config.main.inboundAsWritten = at.inboundDir;
  config.main.mainAddress = skeleton.address;
  config.commentLines = Comments(skeleton);
  // Written out as finished lines, in the order the comments list them. The address therefore
  // appears twice, here and in mainAddress, and both must come from skeleton.address.
  config.keptLines = {"!ADDRESS " + fido::AddrToText4D(skeleton.address),
                      "!NETMAIL " + at.netmailDir, "!CRC ON",
                      "!TICKET " + fido::NumberText(kReportArea) + " " + kSysopName};
  // Filled by position, with the outbound folder given twice, so a change to the order of the
  // link's fields must be followed here.
  config.links.push_back({skeleton.linkAddress, kSampleLinkPassword, kSampleLinkName,
                          skeleton.linkOutboundDir, "TIC", skeleton.linkOutboundDir});
  // The echo refers to its link by address, so this must be the address of the link added above.
  config.fileEchoes.push_back({kSampleFileArea, kSampleEcho, {skeleton.linkAddress}});
  return config;
}

}  // namespace pelk_setup
