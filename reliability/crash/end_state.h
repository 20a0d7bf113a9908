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
  // once and listed in one report once; every link has each of its files once with one ticket
  // and one file attach or flow line; nothing is left over, no temporary or busy flag either.
  kCompleteRun,
};

// What the checks let pass, counted for the figures.
struct Tolerated {
  // After the complete run: a ticket whose file was done with (the file goes first, so a run
  // stopped between the two leaves the ticket, logged as not found from then on).
  size_t loneTickets = 0;
  // After the stopped run: partial copies that nothing refers to, written over by the next run.
  size_t partialCopies = 0;
};

// The problems found, one line each; empty when every invariant holds.
std::vector<std::string> CheckBbs(const testdata::BbsFixture& bbs, ReportBase base, After after,
                                  Tolerated& tolerated);

}  // namespace crash
