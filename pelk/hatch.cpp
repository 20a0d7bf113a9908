#include "pelk/hatch.h"

#include "config/configuration.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "dos/temporary_files.h"
#include "fidoutil/address.h"
#include "fidoutil/crc32.h"
#include "fidoutil/date_time.h"
#include "fidoutil/file_helpers.h"
#include "fidoutil/number_text.h"
#include "fidoutil/path_text.h"
#include "fidoutil/text.h"
#include "pelk/link_ticket.h"
#include "pelk/same_folder.h"
#include "pelk/ticket.h"
#include "pelk/ticket_file_name.h"
#include "ra/ra_data.h"

namespace pelk {
namespace {

// What pelk learns of the file to hatch before it changes anything.
struct HatchFile {
  std::string path;  // anchored
  std::string name;
  int64_t size = 0;
  uint32_t crc = 0;
  int64_t date = 0;  // its modification time, as the Path lines' Unix times count
};

bool HasControlCharacter(const std::string& text) {
  for (const unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// The tag as the ticket writes it: one word of at most the width a ticket's Area holds.
std::string TagFault(const std::string& tag) {
  if (tag.empty() || tag.size() > kMaxTicketArea || HasControlCharacter(tag) ||
      tag.find(' ') != std::string::npos) {
    return "the tag " + tag + " is no file echo tag (one word of at most " +
           fido::NumberText(static_cast<int64_t>(kMaxTicketArea)) + " characters)";
  }
  return "";
}

std::string DescFault(const std::string& desc) {
  if (HasControlCharacter(desc)) {
    return "the description holds a control character, which would break the ticket's lines; "
           "give it as one line of text";
  }
  if (desc.size() > kMaxShortDesc) {
    return "the description is longer than the " +
           fido::NumberText(static_cast<int64_t>(kMaxShortDesc)) +
           " characters a ticket's Desc line holds; shorten it";
  }
  return "";
}

std::string ReplacesFault(const std::string& replaces) {
  if (replaces.empty()) return "";
  if (!fido::IsSafeFileName(replaces) || replaces.size() > kMaxReplaces) {
    return "--replaces " + replaces + " is no file name (no folder, no control characters)";
  }
  return "";
}

// The echo to hatch into; refused when files hatched there would go nowhere or be deleted.
config::FileEcho CheckedEcho(const RunContext& ctx, const std::string& tag,
                             std::string& areaDir) {
  const config::FileEcho echo = config::FindFileEcho(ctx.config, tag);
  const std::string& cfg = ctx.configPath;
  if (echo.tag.empty()) {
    throw HatchRefused("no file echo " + tag + " in " + cfg + " (add its area line first)");
  }
  if (echo.areaNumber == config::FileEcho::kKillArea) {
    throw HatchRefused("the file echo " + tag + " is a KILL echo in " + cfg +
                       ": its files are deleted");
  }
  if (echo.areaNumber == config::FileEcho::kNoArea && echo.links.empty()) {
    throw HatchRefused("the file echo " + tag + " has neither a file area nor links in " + cfg);
  }
  if (FilesIntoArea(echo)) {
    const std::string number = fido::NumberText(echo.areaNumber);
    areaDir = ra::RaFileAreaDir(ctx.ra, static_cast<uint16_t>(echo.areaNumber));
    if (areaDir.empty()) {
      throw HatchRefused("FILES.RA has no file area " + number + " for " + tag +
                         " (add it, or change the area number of " + tag + " in " + cfg + ")");
    }
  }
  return echo;
}

HatchFile CheckedFile(const RunContext& ctx, const std::string& given,
                      const config::FileEcho& echo) {
  HatchFile file;
  if (!dos::AnchoredPath(given, file.path).Ok() || dos::IsDirectory(file.path) ||
      !fido::FileExists(file.path)) {
    throw HatchRefused("no file " + given + " to read (name a file, from the current folder)");
  }
  file.name = dos::NamePart(file.path);
  if (const std::string fault = FileNameFault(file.name, echo); !fault.empty()) {
    throw HatchRefused(given + ": " + fault + " (rename the file)");
  }
  const std::string& inbound = ctx.config.main.inboundDir;
  if (SameFolder(dos::DirectoryPart(file.path), inbound)) {
    throw HatchRefused(given + " lies in the inbound, where pelk would take it as received and "
                       "delete it; hatch it from another folder");
  }
  dos::File opened;
  uint32_t packed = 0;
  dos::ThrowIfError(opened.Open(file.path, dos::Access::kRead));
  dos::ThrowIfError(opened.Size(file.size));
  dos::ThrowIfError(opened.GetPackedTime(packed));
  file.date = fido::PackedToUnix(packed);
  file.crc = fido::FileCrc32(file.path);
  return file;
}

// The ticket a link would send us for the file, from ourselves: no Path and no Seenby lines, so
// that the tickets written for the links begin their Path with ours and see every link.
std::string StagedTicketText(const RunContext& ctx, const HatchRequest& request,
                             const HatchFile& file) {
  const std::string self = fido::AddrToText(ctx.config.main.mainAddress);
  std::string text = "Area " + fido::UpperText(request.tag) + "\r\nOrigin " + self + "\r\nFrom " +
                     self + "\r\nFile " + file.name + "\r\n";
  if (!request.replaces.empty()) text += "Replaces " + request.replaces + "\r\n";
  if (!request.desc.empty()) text += "Desc " + request.desc + "\r\n";
  text += "Crc " + fido::UpperText(fido::HexText8(file.crc)) + "\r\nCreated by pelk hatch\r\n";
  text += "Size " + fido::NumberText(file.size) + "\r\nDate " + fido::NumberText(file.date) +
          "\r\n";
  return text;
}

// What makes two hatch commands the same hatch: the echo, the file's name and bytes, its
// description and what it replaces.
std::string IdentityOf(const HatchRequest& request, const HatchFile& file) {
  const std::string text = fido::UpperText(request.tag) + "\n" + file.name + "\n" +
                           fido::NumberText(file.size) + "\n" + fido::HexText8(file.crc) + "\n" +
                           request.desc + "\n" + request.replaces;
  return fido::HexText8(fido::Crc32(text.data(), text.size()));
}

// The copy in the inbound: written whole under a temporary name (which the next run removes
// when a crash leaves it), durable, then given the file's name. A copy a stopped hatch made is
// taken as it is.
void CopyIntoInbound(const RunContext& ctx, const HatchFile& file) {
  const std::string& inbound = ctx.config.main.inboundDir;
  const std::string copy = inbound + file.name;
  if (dos::Exists(copy)) {
    int64_t size = -1;
    (void)dos::FileSize(copy, size);
    if (size == file.size && fido::FileCrc32(copy) == file.crc) return;
    throw HatchRefused("a file " + file.name + " waits in the inbound already (received, its "
                       "ticket still to come?); run pelk, or hatch the file under another name");
  }
  const std::string temporary = inbound + dos::NewTemporaryName();
  dos::CommitBatch commits;
  dos::File source;
  dos::ThrowIfError(source.Open(file.path, dos::Access::kRead));
  fido::NewCopy(source, file.size, temporary, &commits).Keep();
  dos::ThrowIfError(commits.Flush());
  dos::ThrowIfError(dos::Rename(temporary, copy));
  dos::ThrowIfError(dos::CommitDir(inbound));
}

// The staged ticket, recorded before it takes its name and durable when this returns.
void StageTicket(RunContext& ctx, const std::string& text, const std::string& identity) {
  const std::string& inbound = ctx.config.main.inboundDir;
  dos::CommitBatch commits;
  LinkTicketNames names;
  const uint32_t crc = fido::Crc32(text.data(), text.size());
  const std::string path = names.CreateTicketFile(
      inbound, kLinkTicketExtension, fido::Now().dateTime, text, commits,
      [&](const std::string& name) {
        const std::string ticket = dos::NamePart(name);
        ctx.hatch.Stage(identity, TicketKey(ticket, crc), ticket);
      });
  dos::ThrowIfError(commits.AddFolder(inbound));
  dos::ThrowIfError(commits.Flush());
  ctx.log.WriteLog("   >> Staged " + dos::NamePart(path) + " for the hatch");
}

void StageHatch(RunContext& ctx, const HatchRequest& request) {
  for (const std::string& fault :
       {TagFault(request.tag), DescFault(request.desc), ReplacesFault(request.replaces)}) {
    if (!fault.empty()) throw HatchRefused(fault);
  }
  std::string areaDir;
  const config::FileEcho echo = CheckedEcho(ctx, request.tag, areaDir);
  const HatchFile file = CheckedFile(ctx, request.file, echo);
  const std::string identity = IdentityOf(request, file);
  const std::string& inbound = ctx.config.main.inboundDir;
  const HatchRecord& record = ctx.hatch;

  ctx.log.WriteLog("Hatching " + file.name + " into " + request.tag + " (from " + file.path + ")");
  if (record.Waiting(inbound)) {
    if (record.Identity() == identity) {
      ctx.log.WriteLog("   >> A stopped run staged this hatch as " + record.TicketName() +
                       "; it is finished now");
      return;
    }
    throw HatchRefused("the hatch a stopped run staged as " + record.TicketName() +
                       " waits in the inbound; run pelk to finish it, then hatch again");
  }
  // A repeat cannot be told from the same command given again after a crash, whose run is to
  // finish what the stopped one left: the run goes on, without the hatch.
  if (record.Done() && record.Identity() == identity) {
    ctx.log.Warn(file.name + " was hatched into " + request.tag +
                 " already, by the last hatch (the same file, echo and description); it is "
                 "not sent again");
    return;
  }
  CopyIntoInbound(ctx, file);
  StageTicket(ctx, StagedTicketText(ctx, request, file), identity);
}

}  // namespace

HatchRefused::HatchRefused(const std::string& reason)
    : std::runtime_error("hatch refused: " + reason) {}

bool ParseHatchArguments(const std::vector<std::string>& args, HatchRequest& request) {
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string* option = arg == "--desc" ? &request.desc
                          : arg == "--replaces" ? &request.replaces
                                                : nullptr;
    if (option != nullptr) {
      if (i + 1 == args.size()) return false;
      *option = args[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return false;  // an option pelk hatch does not take ("./-NAME" names such a file)
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() < 2 || positional.size() > 3) return false;
  request.file = positional[0];
  request.tag = positional[1];
  if (positional.size() == 3) request.runArgs = {positional[2]};
  return true;
}

int RunHatch(const HatchRequest& request, Screen& screen) {
  return RunPelk(request.runArgs, screen,
                 [&request](RunContext& ctx) { StageHatch(ctx, request); });
}

}  // namespace pelk
