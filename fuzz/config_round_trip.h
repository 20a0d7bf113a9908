// The property the configuration and request targets check: the rewritten file reads back into the
// same configuration, when no line is longer than the reader keeps.
#pragma once

#include "config/configuration.h"

namespace fuzz {

void RequireStableRewrite(const config::Configuration& written);

}  // namespace fuzz
