// The access and sharing byte of a DOS open, as the message bases use it.
#pragma once

#include <cstdint>

namespace msgbase {

enum class OpenMode : uint8_t {
  kReadDenyNone = 0x40,       // reading a file by name
  kReadWriteDenyNone = 0x42,  // what the backends keep open, and writing by name
};

}  // namespace msgbase
