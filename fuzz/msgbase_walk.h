// The reading side of a message base over damaged files: open it, walk every message forwards
// and backwards with the seeks, read each header and text, go back to saved positions, search by
// addressee, read last-read records. Each walk and each text must end: a damaged base may give
// any numbers and fields, but a reader must never loop.
#pragma once

#include <cstdint>
#include <string>

namespace fuzz {

// Walks the area the identifier names, when its base exists and opens. Aborts when a walk goes
// on for more than `mostMessages` steps: no base holds more messages than its files have bytes.
void WalkArea(const std::string& areaId, int64_t mostMessages);

}  // namespace fuzz
