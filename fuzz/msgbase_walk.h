// The reading side of a message base over damaged files: open it, walk every message forwards
// and backwards with the seeks, read each header and text, go back to saved positions, search by
// addressee, read last-read records. The walks must move one way only (or a reader would loop
// forever) and a text must end.
#pragma once

#include <string>

namespace fuzz {

// Walks the area the identifier names, when its base exists and opens. Aborts when a walk does
// not move on.
void WalkArea(const std::string& areaId);

}  // namespace fuzz
