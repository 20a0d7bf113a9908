/*
 * Checks the stored byte order of a stamp and the choice between the two word orders when reading,
 * including input that must be refused.
 */
#include "msgbase/fido/date_stamp.h"

#include <gtest/gtest.h>

namespace msgbase {
namespace {

// 15 March 1994 09:05:00: date word 1C6Fh, time word 48A0h.
const fido::PackedDateTime kMarch15 = fido::PackTime({1994, 3, 15, 9, 5, 0});

TEST(DateStamp, IsWrittenDateWordFirst) {
  EXPECT_EQ(EncodeDateStamp(kMarch15), std::string("\x6F\x1C\xA0\x48", 4));
}

TEST(DateStamp, ReadsEitherOrderPreferringDateFirst) {
  // The lengths are explicit because a stamp may contain zero bytes, which would end a plain
  // literal. In "month 13", 1DAFh would pass as the time 03:45:30, but 48A0h has day 0, so the
  // swapped order fails too.
  const struct {
    const char* name;
    std::string bytes;
    bool ok;
    fido::PackedDateTime packed;
  } cases[] = {
      {"date word first", std::string("\x6F\x1C\xA0\x48", 4), true, kMarch15},
      {"time word first, as this system wrote it before", std::string("\xA0\x48\x6F\x1C", 4), true,
       kMarch15},
      // 0021h is 1 January 1980 or 00:01:02, 0042h 2 February 1980 or 00:02:04.
      {"valid both ways", std::string("\x21\x00\x42\x00", 4), true, 0x00210042},
      {"midnight", std::string("\x6F\x1C\x00\x00", 4), true, 0x1C6F0000},
      {"empty", std::string(4, '\0'), false, 0},
      {"no date in either word", std::string("\xFF\xFF\xFF\xFF", 4), false, 0},
      {"month 13", std::string("\xAF\x1D\xA0\x48", 4), false, 0},
      {"cut short", std::string("\x6F\x1C\xA0", 3), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The starting value 7 is no expected result, so it reveals a refused stamp that changes the
    // output.
    fido::PackedDateTime packed = 7;
    EXPECT_EQ(DecodeDateStamp(c.bytes, packed), c.ok);
    EXPECT_EQ(packed, c.ok ? c.packed : 7u);
  }
}

}  // namespace
}  // namespace msgbase
