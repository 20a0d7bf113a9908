// The PELK.CFG of a new system: its folders, its address, the report area, one sample link and
// one sample echo, with comments that say what each line does. Written by the one writer of
// PELK.CFG (config/config_writer.h), so mirt's rewrites leave it as it is.
#pragma once

#include "config/configuration.h"
#include "tools/pelk_setup/skeleton.h"

namespace pelk_setup {

inline constexpr const char* kSampleLinkPassword = "SAMPLEPW";
inline constexpr const char* kSampleLinkName = "Sample Link";

config::Configuration SampleConfiguration(const Skeleton& skeleton);

}  // namespace pelk_setup
