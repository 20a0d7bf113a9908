// A Squish base in a fresh temporary folder, on a fixed clock, for the backend's tests; raw bytes
// of its files are read and patched through the host's own file functions.
#pragma once

#include <string>
#include <vector>

#include "msgbase/squish/squish_msg_base.h"
#include "msgbase/testing/backend_test_base.h"

namespace msgbase {

// What the tests look at inside a base: the frames and the index as this object holds them.
class SquishProbe {
 public:
  // Offset of the first message frame and the high-water mark, as the base header in memory says.
  static uint32_t GetBeginFrame(const SquishMsgBase& base) { return base.header_.beginFrame; }
  static uint32_t GetHighWater(const SquishMsgBase& base) { return base.header_.highWater; }
  // The next link of the frame header of the message last loaded.
  static uint32_t GetNextFrameOfs(const SquishMsgBase& base) { return base.frame_.next; }
  static int64_t GetIndexOfs(const SquishMsgBase& base) { return base.GetIndexOfs(); }
  static uint32_t GetIndexHash(const SquishMsgBase& base) { return base.GetIndexHash(); }
  static uint32_t GetMaxUmsgid(const SquishMsgBase& base) { return base.GetMaxUmsgid(); }
  static uint16_t DeleteByUmsgid(SquishMsgBase& base, uint32_t umsgid) {
    return base.DeleteByUmsgid(umsgid);
  }
};

}  // namespace msgbase

namespace msgbase::squish {

using backend_test::PutU16;
using backend_test::PutU32;
using backend_test::U16At;
using backend_test::U32At;

class SquishBaseTest : public backend_test::BackendMessageTest<SquishMsgBase> {
 protected:
  void SetUp() override {
    base_.SetAreaPath(AreaText());
    ASSERT_EQ(base_.CreateBase(0, 0), 0);
    ASSERT_EQ(base_.OpenBase(), 0);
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

  // The senders of the messages a walk from the first to the last visits.
  static std::vector<std::string> Senders(SquishMsgBase& base) {
    std::vector<std::string> senders;
    for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) {
      base.ReadHeader();
      senders.push_back(base.IsDeleted() ? "(gone)" : base.GetFromName());
    }
    return senders;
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
};

}  // namespace msgbase::squish
