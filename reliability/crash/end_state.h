// What a BBS holds after a run of the crash workload, checked against what must hold whatever
// happened to the run: no received file lost, none partial where it counts, every database and
// message base made of whole records.
#pragma once

#include <string>
#include <vector>

#include "reliability/crash/crash_workload.h"
#include "testdata/fixture.h"

namespace crash {

enum class After {
  // A run that was stopped: each file is where it was or where it is going, and nothing that a
  // database, a ticket or a file attach points at is partial. A copy that was being made when
  // the run stopped may be partial, as long as nothing refers to it yet.
  kStoppedRun,
  // The run to the end that followed: every file is where its outcome puts it, whole, recorded
  // once; every link has each of its files with a ticket and a file attach; nothing is left over.
  kCompleteRun,
};

// Names of what the checks tolerated, for the figures.
struct Tolerated {
  size_t loneTickets = 0;      // a ticket whose file was done with (deleted before its ticket)
  size_t partialCopies = 0;    // unreferenced partial copies after a stopped run
  size_t repeatedTickets = 0;  // a link's second ticket for a file it was sent again
};

// The problems found, one line each; empty when every invariant holds.
std::vector<std::string> CheckBbs(const testdata::BbsFixture& bbs, ReportBase base, After after,
                                  Tolerated& tolerated);

}  // namespace crash
