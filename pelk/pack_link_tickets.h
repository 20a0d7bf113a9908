// The ALLTICS pass: hands the tickets written for each link to the mailer, packed or singly.
#pragma once

#include "pelk/run.h"

namespace pelk {

void PackLinkTickets(RunContext& ctx);

}  // namespace pelk
