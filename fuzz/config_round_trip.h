// The property both mirt targets check after they have an image: the rewritten file, read again,
// rewrites to the same lines, when no line is longer than the reader keeps.
#pragma once

#include "mirt/config_image.h"

namespace fuzz {

void RequireStableRewrite(const mirt::ConfigImage& image);

}  // namespace fuzz
