// A JAM base in a fresh temporary folder, on a fixed clock, for the backend's tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "dos/test_dir.h"
#include "fidoutil/byte_codec.h"
#include "msgbase/jam/jam_msg_base.h"

namespace msgbase::jam {

// The clock every test runs on.
inline constexpr const char* kTestClock = "2026-03-15 09:05:08";

class JamBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("FIDO_CLOCK", kTestClock, 1);
    base_.SetAreaPath(AreaText());
    ASSERT_EQ(base_.CreateBase(200, 10), 0);
    ASSERT_EQ(base_.OpenBase(), 0);
  }
  void TearDown() override {
    base_.CloseBase();
    unsetenv("FIDO_CLOCK");
  }

 public:
  // The area text names the base in upper case; its files are made in lower case.
  std::string AreaText() const { return dir_ / "MAIL/BASE"; }
  std::string Read(const std::string& extension) const { return dir_.Read("MAIL/base" + extension); }
  void Write(const std::string& extension, const std::string& bytes) const {
    dir_.Write("MAIL/base" + extension, bytes);
  }

  // Stores a message with the given names and text (written as it is); returns the result.
  uint16_t Store(JamMsgBase& base, const std::string& from, const std::string& to,
                 const std::string& text, const std::string& subject = "Subject") {
    base.StartNewMessage();
    base.SetFromName(from);
    base.SetToName(to);
    base.SetSubject(subject);
    base.WriteText(text);
    return base.WriteMessage();
  }
  uint16_t Store(const std::string& from, const std::string& to, const std::string& text) {
    return Store(base_, from, to, text);
  }

  // The whole text delivered for the current message, prelude included.
  static std::string ReadAllText(JamMsgBase& base) {
    base.StartReadText();
    std::string text;
    while (!base.EndOfText()) text += base.ReadChar();
    return text;
  }

  // The senders of the messages a walk from the first to the last visits.
  static std::vector<std::string> Senders(JamMsgBase& base) {
    std::vector<std::string> senders;
    for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) {
      base.ReadHeader();
      senders.push_back(base.GetFromName());
    }
    return senders;
  }

  static uint32_t U32At(const std::string& bytes, size_t offset) {
    fido::ByteReader r(std::string_view(bytes).substr(offset));
    return r.U32();
  }

  dos::TestDir dir_;
  JamMsgBase base_;
};

}  // namespace msgbase::jam
