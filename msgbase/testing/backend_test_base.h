// What the backends' tests share: a base object over a fresh temporary folder on a fixed clock, a
// message stored in one call, its text read back, and the numbers inside raw file bytes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/scoped_env.h"
#include "dos/test_dir.h"
#include "fidoutil/byte_codec.h"
#include "msgbase/msg_base.h"

namespace msgbase::backend_test {

// The clock every test runs on.
inline constexpr const char* kTestClock = "2026-03-15 09:05:08";

// Little-endian numbers at an offset of a file's bytes; an offset past the end reads as 0.
inline uint32_t U32At(std::string_view bytes, size_t offset) {
  fido::ByteReader r(bytes.substr(std::min(offset, bytes.size())));
  return r.U32();
}
inline uint16_t U16At(std::string_view bytes, size_t offset) {
  fido::ByteReader r(bytes.substr(std::min(offset, bytes.size())));
  return r.U16();
}
inline void PutU32(std::string& bytes, size_t offset, uint32_t value) {
  fido::ByteWriter w;
  w.U32(value);
  bytes.replace(offset, 4, w.Data());
}
inline void PutU16(std::string& bytes, size_t offset, uint16_t value) {
  fido::ByteWriter w;
  w.U16(value);
  bytes.replace(offset, 2, w.Data());
}

// A backend object for the test, closed at its end; the derived fixture names the area and opens
// it. The clock is set before the object exists and put back after it is gone.
template <class Backend>
class BackendTest : public ::testing::Test {
 protected:
  void TearDown() override { base_.CloseBase(); }

 public:
  dos::ScopedEnv clock_{"FIDO_CLOCK", kTestClock};
  dos::TestDir dir_;
  Backend base_;
};

// For the formats whose tests write every message under the same date and time texts: a message
// stored in one call, and its text read back.
template <class Backend>
class BackendMessageTest : public BackendTest<Backend> {
 public:
  // Stores a message with the given addressee and text (written as it is); returns the result.
  static uint16_t Store(Backend& base, const std::string& to, const std::string& text,
                        const std::string& from = "Sysop") {
    base.StartNewMessage();
    base.SetFromName(from);
    base.SetToName(to);
    base.SetSubject("Subject");
    base.SetDate("03-15-94");
    base.SetTime("09:05");
    base.WriteText(text);
    return base.WriteMessage();
  }
  uint16_t Store(const std::string& to, const std::string& text,
                 const std::string& from = "Sysop") {
    return Store(this->base_, to, text, from);
  }

  // The text of the current message up to its end, character by character.
  static std::string ReadAllText(Backend& base) {
    base.StartReadText();
    std::string text;
    for (char c = base.ReadChar(); !base.EndOfText(); c = base.ReadChar()) text += c;
    return text;
  }
};

}  // namespace msgbase::backend_test
