// Text typed on a UTF-8 terminal (msgtool post's names, subject and text) over any bytes: stored
// in code page 437 with no more bytes than it had, and what is stored shows and reads back as it
// is. Without a replacement the input comes back byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fidoutil/cp437.h"
#include "fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view typed(reinterpret_cast<const char*>(data), size);
  size_t replaced = 0;
  const std::string stored = fido::Utf8ToCp437(typed, replaced);
  fuzz::Require(stored.size() <= typed.size(), "no more stored bytes than typed");
  fuzz::Require(replaced <= stored.size(), "no more replacements than stored characters");
  const std::string shown = fido::Cp437ToUtf8(stored);
  size_t again = 0;
  fuzz::Require(fido::Utf8ToCp437(shown, again) == stored && again == 0,
                "a stored text shows and reads back as it is");
  if (replaced == 0) fuzz::Require(shown == typed, "a text without replacements comes back whole");
  return 0;
}
