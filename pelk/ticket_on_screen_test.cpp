#include "pelk/ticket_on_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk {
namespace {

TicketInfo Read(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  dos::TextReader reader;
  reader.OpenBytes(text);
  return ReadTicketFrom(reader, config::MainConfig());
}

TEST(ShowTicket, ShowsFileAreaAndDescription) {
  Screen screen;
  screen.DrawScreen();
  ShowTicket(screen, Read({"Area UTILS", "File FOO.ZIP", "Desc A short text"}));
  EXPECT_EQ(screen.Row(7).substr(25, 7), "FOO.ZIP");
  EXPECT_EQ(screen.Row(7).substr(45, 5), "UTILS");
  EXPECT_EQ(screen.Row(8).substr(45, 4), "Line");
  EXPECT_EQ(screen.Row(10).substr(26, 12), "A short text");

  // The long description wins over the Desc line, whichever came first.
  ShowTicket(screen,
             Read({"Area UTILS", "Desc The short one", "LDesc The long one", "LDesc more"}));
  EXPECT_EQ(screen.Row(8).substr(45, 5), "LDesc");
  EXPECT_EQ(screen.Row(10).substr(26, 16), "The long one    ");
  EXPECT_EQ(screen.Row(7).substr(25, 7), "       ");  // no File line: no file name

  ShowTicket(screen, Read({"Area OTHER", "File BAR.ZIP"}));
  EXPECT_EQ(screen.Row(7).substr(25, 7), "BAR.ZIP");
  EXPECT_EQ(screen.Row(8).substr(45, 5), "LDesc");  // no description: the last one stays
  EXPECT_EQ(screen.Row(10).substr(26, 12), "The long one");
}

}  // namespace
}  // namespace pelk
