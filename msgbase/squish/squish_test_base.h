// A Squish base in a fresh temporary folder, on a fixed clock, for the backend's tests; raw bytes
// of its files are read and patched through the host's own file functions.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "dos/test_dir.h"
#include "fidoutil/byte_codec.h"
#include "msgbase/squish/squish_msg_base.h"

namespace msgbase::squish {

// The clock every test runs on.
inline constexpr const char* kTestClock = "2026-03-15 09:05:08";

class SquishBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("FIDO_CLOCK", kTestClock, 1);
    base_.SetAreaPath(AreaText());
    ASSERT_EQ(base_.CreateBase(0, 0), 0);
    ASSERT_EQ(base_.OpenBase(), 0);
  }
  void TearDown() override {
    base_.CloseBase();
    unsetenv("FIDO_CLOCK");
  }

 public:
  // The area text names the base in upper case; its files are made in lower case.
  std::string AreaText() const { return dir_ / "MAIL/BASE"; }
  std::string Read(const std::string& extension) const {
    return dir_.Read("MAIL/base" + extension);
  }
  void Write(const std::string& extension, const std::string& bytes) const {
    dir_.Write("MAIL/base" + extension, bytes);
  }

  // Stores a message with the given addressee and text (written as it is); returns the result.
  static uint16_t Store(SquishMsgBase& base, const std::string& to, const std::string& text,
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
    return Store(base_, to, text, from);
  }

  // The text of the current message up to its end, character by character.
  static std::string ReadAllText(SquishMsgBase& base) {
    base.StartReadText();
    std::string text;
    for (char c = base.ReadChar(); !base.EndOfText(); c = base.ReadChar()) text += c;
    return text;
  }

  // The senders of the messages a walk from the first to the last visits.
  static std::vector<std::string> Senders(SquishMsgBase& base) {
    std::vector<std::string> senders;
    for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) {
      base.ReadHeader();
      senders.push_back(base.IsDeleted() ? "(gone)" : base.GetFromName());
    }
    return senders;
  }

  static uint32_t U32At(const std::string& bytes, size_t offset) {
    fido::ByteReader r(std::string_view(bytes).substr(std::min(offset, bytes.size())));
    return r.U32();
  }
  static uint16_t U16At(const std::string& bytes, size_t offset) {
    fido::ByteReader r(std::string_view(bytes).substr(std::min(offset, bytes.size())));
    return r.U16();
  }
  static void PutU32(std::string& bytes, size_t offset, uint32_t value) {
    fido::ByteWriter w;
    w.U32(value);
    bytes.replace(offset, 4, w.Data());
  }
  static void PutU16(std::string& bytes, size_t offset, uint16_t value) {
    fido::ByteWriter w;
    w.U16(value);
    bytes.replace(offset, 2, w.Data());
  }
  // Changes one number in a file of the base.
  void Patch32(const std::string& extension, size_t offset, uint32_t value) const {
    std::string bytes = Read(extension);
    PutU32(bytes, offset, value);
    Write(extension, bytes);
  }
  void Patch16(const std::string& extension, size_t offset, uint16_t value) const {
    std::string bytes = Read(extension);
    PutU16(bytes, offset, value);
    Write(extension, bytes);
  }

  // Frame offset of the index record of message n (1-based ordinal).
  uint32_t FrameOffset(int n) const { return U32At(Read(".sqi"), (n - 1) * kIndexRecordSize); }

  dos::TestDir dir_;
  SquishMsgBase base_;
};

}  // namespace msgbase::squish
