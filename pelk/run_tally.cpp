/*
 * Puts a run's counters into one line of text; only the ticket count carries a noun, which
 * CountText is given.
 */
#include "pelk/run_tally.h"

#include "fidoutil/number_text.h"
#include "fidoutil/run_log.h"

namespace pelk {

std::string RunTally::CountsText() const {
  return fido::CountText(read, "ticket") + " read, " + fido::NumberText(imported) + " imported, " +
         fido::NumberText(forwarded) + " forwarded, " + fido::NumberText(refused) + " refused, " +
         fido::NumberText(kept) + " kept";
}

}  // namespace pelk
