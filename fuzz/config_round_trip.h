// The property both mirt targets check after they have an image: the rewritten file, read again,
// rewrites to the same lines.
#pragma once

#include "mirt/config_image.h"

namespace fuzz {

void RequireStableRewrite(const mirt::ConfigImage& image);

}  // namespace fuzz
