#include "pelk/run.h"

#include <cstdlib>

#include "config/config_reader.h"
#include "config/run_lock.h"
#include "dos/errors.h"
#include "dos/find.h"
#include "dos/fsops.h"
#include "dos/main_guard.h"
#include "dos/path.h"
#include "dos/run_lock.h"
#include "fidoutil/time_slice.h"
#include "pelk/fix_hint.h"
#include "pelk/held_tickets.h"
#include "pelk/leftover_temporaries.h"
#include "pelk/pack_link_tickets.h"
#include "pelk/process_ticket.h"
#include "pelk/report.h"
#include "pelk/unpack_archives.h"

namespace pelk {
namespace {

// An unset variable and an empty one both give empty text, so one check covers both.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// pelk never changes its current folder: the threads beside the run and the archivers it starts
// would see it change under them. Relative paths count from the start folder, anchored there
// once (those of the configuration from its own folder, by its loader).
std::string Anchored(const std::string& path) {
  std::string anchored;
  dos::ThrowIfError(dos::AnchoredPath(path, anchored));
  return anchored;
}

constexpr const char* kConfigFix =
    "name the configuration file as pelk's argument, or start pelk in the folder that holds it";

// Reads the configuration and stops, before any ticket is touched, at a mistake that would make
// the run do harm or nothing; every mistake found is warned of first.
config::Configuration LoadCheckedConfiguration(RunContext& ctx) {
  config::ConfigProblems problems;
  config::Configuration config =
      WithFix(kConfigFix, [&] { return config::LoadConfiguration(ctx.configPath, problems); });
  // Every file sent to a link, one by one or packed, goes with a file attach, unless flow files
  // tell the mailer.
  if (!config.links.empty() && config.main.netmailDir.empty() && config.main.bsoRoot.empty()) {
    problems.push_back(config::NetmailRequired(
        ctx.configPath, "pelk writes a file attach there for every file it sends to a link (or give !BSO)"));
  }
  // A mistake that stops the run throws; RunPelk writes the stop line.
  config::ReportProblems(problems, ctx.configPath,
                         [&](const std::string& line) { ctx.log.Warn(line); });
  return config;
}

// Every ticket of the inbound, in directory order. Held tickets (".XTC") written meanwhile do not
// match and wait for the end of the run.
void ProcessTickets(RunContext& ctx) {
  const std::string mask = ctx.config.main.inboundDir + "*.TIC";
  std::vector<dos::FindEntry> tickets;
  const dos::Status found = dos::FindFiles(mask, 0, tickets);
  if (found.Code() != dos::kFileNotFound) dos::ThrowIfError(found);
  TicketProcessor processor(ctx);
  for (const dos::FindEntry& entry : tickets) {
    fido::ReleaseTimeSlice();
    ctx.log.HoldLines();
    processor.ProcessTicket(entry.name);
    ctx.log.Flush();
  }
  processor.Finish();
}

// The run from the open log to its end; RunPelk writes its stop line when it throws.
int RunSteps(RunContext& ctx, const std::vector<std::string>& args,
             const StepBeforeTickets& beforeTickets) {
  Screen& screen = ctx.screen;
  Log& log = ctx.log;
  dos::ThrowIfError(dos::CurrentDir(ctx.startDir));
  ctx.configPath = args.empty() ? kDefaultConfigName : args[0];
  ctx.raDir = Anchored(Environment("RA"));

  screen.DrawScreen();
  // The log lies beside the configuration, as the run's other files do.
  WithFix(kConfigFix,
          [&] { log.Open(Anchored(dos::DirectoryPart(ctx.configPath) + kLogFileName)); });
  log.WriteLog("Pelk fired up.");
  if (ctx.raDir.empty()) {
    log.WriteLog("!! RA Environment variable not set.");
    screen.ShowMessage("RA Environment var. not set.");
    log.Stopped(kRaNotSetMessage, ctx.tally);
    return kExitRaNotSet;
  }

  // Held to the end of the run, for no other run of pelk or mirt to overlap this one.
  dos::RunLock runLock;
  WithFix(kConfigFix, [&] { config::TakeRunLock(runLock, ctx.configPath); });
  ctx.config = LoadCheckedConfiguration(ctx);
  ctx.journal.Load(Anchored(dos::DirectoryPart(ctx.configPath) + kRunJournalName));
  // A hatch whose ticket a stopped run was done with is recorded done before its journal goes.
  ctx.hatch.Load(Anchored(dos::DirectoryPart(ctx.configPath) + kHatchRecordName));
  ctx.hatch.NoteDone(ctx.journal);
  RemoveLeftoverTemporaries(ctx);
  ctx.ra = WithFix("set RA to the RemoteAccess folder, the one holding CONFIG.RA, MESSAGES.RA and "
                   "FILES.RA",
                   [&] {
                     screen.ShowStatus("Reading MESSAGES.RA");
                     return ra::LoadRaData(ctx.raDir);
                   });
  const std::string& inbound = ctx.config.main.inboundDir;
  WithFix("the first line of " + ctx.configPath + " that is not a comment names the inbound",
          [&] { dos::ThrowIfError(dos::CheckDir(inbound)); });

  if (beforeTickets) beforeTickets(ctx);
  ResumeReport(ctx);
  UnpackTicketArchives(ctx);
  ProcessTickets(ctx);
  ctx.hatch.NoteDone(ctx.journal);
  // Every ticket's deletions are on disk now. With a report, the journal goes once the next run
  // finds the report stored.
  const bool reported = PostReport(ctx, true);
  if (ctx.config.main.reportArea == 0) ctx.journal.Remove();

  if (!ctx.config.links.empty()) PackLinkTickets(ctx);
  ReleaseHeldTickets(inbound, log);
  log.Done(ctx.tally);
  log.Close();
  return reported ? 0 : kExitReportNotPosted;
}

}  // namespace

int RunPelk(const std::vector<std::string>& args, Screen& screen,
            const StepBeforeTickets& beforeTickets) {
  Log log(screen);
  RunContext ctx(screen, log);
  try {
    return RunSteps(ctx, args, beforeTickets);
  } catch (const std::exception&) {
    // The same text as main's line on standard error, so the log says why the run stopped.
    log.Stopped(dos::DescribeStop(std::current_exception()).message, ctx.tally);
    throw;
  }
}

}  // namespace pelk
