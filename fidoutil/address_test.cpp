/*
 * Checks the text forms, both parsers, the order and the sorted list of addresses, mostly by
 * running tables of inputs against expected results. Parser rows state the full address as well as
 * the return value, because both parsers fill the address even when they return false.
 */
#include "fidoutil/address.h"

#include <gtest/gtest.h>

namespace fido {
namespace {

FidoAddress A(uint16_t zone, uint16_t net, uint16_t node, uint16_t point = 0) {
  return {zone, net, node, point};
}

TEST(AddrToTextTest, ShortFourAndThreeDimensionalForms) {
  struct Case {
    FidoAddress address;
    const char* shortText;
    const char* text4D;
    const char* text3D;
  };
  // The last row has the largest value in every field; read as signed 16-bit numbers, these would
  // print as -1.
  const Case cases[] = {
      {A(0, 0, 0), "0/0", "0:0/0", "0:0/0"},
      {A(1, 2, 3), "1:2/3", "1:2/3", "1:2/3"},
      {A(0, 2, 3, 4), "2/3.4", "0:2/3.4", "0:2/3"},
      {A(2, 0, 0), "2:0/0", "2:0/0", "2:0/0"},
      {A(65535, 65535, 65535, 65535), "65535:65535/65535.65535", "65535:65535/65535.65535",
       "65535:65535/65535"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddrToText(c.address), c.shortText);
    EXPECT_EQ(AddrToText4D(c.address), c.text4D);
    EXPECT_EQ(AddrToText3D(c.address), c.text3D);
  }
}

TEST(ParseAddrTest, FillsThePartsPresentOverTheDefaults) {
  // No field is 0, so a part kept from the defaults can be told from one that was cleared: "4"
  // keeps 1:100 but turns point 5 into 0.
  const FidoAddress main = A(1, 100, 7, 5);
  struct Case {
    const char* text;
    FidoAddress expected;
    bool ok;
  };
  const Case cases[] = {
      {"2:250/107.1", A(2, 250, 107, 1), true},
      {"2/3", A(1, 2, 3), true},             // zone from the defaults, point cleared
      {"4", A(1, 100, 4), true},             // only the node
      {":5/6", A(0, 5, 6), false},           // an empty zone is 0
      {"5/6.", A(1, 5, 6, 0), false},        // an empty point is 0
      {"", A(1, 100, 0, 0), false},          // zone and net kept
      {"1:2/3@fidonet", A(1, 2, 0), false},  // a domain spoils the last number
      {"1:2/3.4@fidonet", A(1, 2, 3, 0), false},
      {"$10/$1F", A(1, 16, 31), true},
      {" 2: 3/ 4", A(2, 3, 4), true},    // blanks before a number are skipped
      {"2 :3/4", A(0, 3, 4), false},     // but not after it
      {"1:40000/1", A(1, 0, 1), false},  // out of 0..32767
      {"1:-1/1", A(1, 0, 1), false},
      {"1:2/3.4.5", A(1, 2, 3, 0), false},  // the point is everything after the first "."
  };
  for (const Case& c : cases) {
    // The argument carries the defaults in and the result out, so each row needs a fresh copy;
    // otherwise one row's result would become the next row's defaults.
    FidoAddress address = main;
    EXPECT_EQ(ParseAddr(c.text, address), c.ok) << c.text;
    EXPECT_EQ(address, c.expected) << c.text << " gave " << AddrToText4D(address);
  }
}

TEST(ParseAddrCheckedTest, TrimsDropsTheDomainAndUsesDefaults) {
  // Point 9 appears in no expected result, which shows that a missing point becomes 0 instead of
  // being taken from here.
  const FidoAddress defaults = A(2, 250, 1, 9);
  struct Case {
    const char* text;
    FidoAddress expected;
    bool ok;
  };
  // Unlike ParseAddr, this parser accepts blanks after a number as well as before it. 70000 &
  // 0xFFFF is 4464, and the row still counts as converted.
  const Case cases[] = {
      {"  2:250/107.1@fidonet  ", A(2, 250, 107, 1), true},
      {"250/x", A(2, 250, 0), false},
      {"2:250/107.x", A(2, 250, 107, 0), true},  // a bad point does not count
      {"107", A(2, 250, 107), true},
      {"", A(2, 250, 1), true},  // the default node; the point is never defaulted
      {"3:", A(3, 250, 1), true},
      {"x:5/6", A(0, 5, 6), false},
      {"1:70000/1", A(1, 70000 & 0xFFFF, 1), true},  // low 16 bits, no range check
      {"1: 2 / 3 . 4", A(1, 2, 3, 4), true},
      {"1:$a/$B", A(1, 10, 11), true},  // upper-cased before conversion
  };
  for (const Case& c : cases) {
    FidoAddress address;
    EXPECT_EQ(ParseAddrChecked(c.text, defaults, address), c.ok) << c.text;
    EXPECT_EQ(address, c.expected) << c.text << " gave " << AddrToText4D(address);
  }
}

TEST(CompareAddrTest, FirstDifferenceDecidesUnsigned) {
  struct Case {
    FidoAddress a, b;
    int expected;
  };
  // Values of 65535 catch a signed comparison, which would read them as -1 and reverse the result.
  const Case cases[] = {
      {A(1, 1, 1, 65535), A(1, 1, 1, 1), 1}, {A(1, 1, 1), A(1, 1, 1), 0},
      {A(1, 2, 0), A(1, 1, 65535), 1},       {A(1, 65535, 1), A(2, 0, 0), -1},
      {A(0, 1, 2), A(0, 1, 3), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareAddr(c.a, c.b), c.expected)
        << AddrToText4D(c.a) << " vs " << AddrToText4D(c.b);
    // Swapping the arguments must flip the sign, and equal addresses must still give 0.
    EXPECT_EQ(CompareAddr(c.b, c.a), -c.expected);
  }
}

TEST(SeenByListTest, InsertSortedKeepsOrderAndDuplicates) {
  SeenByList list;
  list.InsertSorted(A(1, 1, 2));
  list.InsertSorted(A(1, 1, 1));
  list.InsertSorted(A(1, 1, 2));
  list.InsertSorted(A(2, 0, 0));
  list.InsertSorted(A(1, 1, 1, 65535));
  std::vector<FidoAddress> order(list.begin(), list.end());
  // 1:1/1.65535 was inserted last but belongs between 1:1/1 and 1:1/2, since node decides before
  // point. The repeated 1:1/2 is kept, not merged.
  EXPECT_EQ(order, (std::vector<FidoAddress>{A(1, 1, 1), A(1, 1, 1, 65535), A(1, 1, 2), A(1, 1, 2),
                                             A(2, 0, 0)}));
  EXPECT_TRUE(list.Contains(A(1, 1, 2)));
  EXPECT_TRUE(list.Contains(A(2, 0, 0)));
  // The three absent addresses fall between two elements, before the first and after the last, so
  // a search is tried at each kind of stopping place.
  EXPECT_FALSE(list.Contains(A(1, 1, 3)));
  EXPECT_FALSE(list.Contains(A(0, 0, 0)));
  EXPECT_FALSE(list.Contains(A(3, 0, 0)));
  list.ClearList();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_FALSE(list.Contains(A(1, 1, 1)));
}

}  // namespace
}  // namespace fido
