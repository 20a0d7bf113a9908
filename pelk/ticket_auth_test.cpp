/*
 * Runs CheckTicketSender over a table of tickets against one configuration parsed from text in
 * memory. Each case fills a fresh TicketInfo by hand, so no ticket file is read, and looks up its
 * echo by name. The verdict, the held-ticket flag and the exact reason are then compared; the hint
 * is not.
 */
#include "pelk/ticket_auth.h"

#include <gtest/gtest.h>

#include <string>

#include "config/config_reader.h"
#include "dos/textfile.h"
#include "fidoutil/address.h"

namespace pelk {
namespace {

TEST(TicketAuthTest, SenderAndPassword) {
  dos::TextReader reader;
  // The echoes differ in what the held-ticket rule looks at: UTILS has area 12, PASS has a link
  // but no area, GONE is a kill area, NOLINKS has no links. 2:280/1 has no !LINK line, so outside
  // PASS it is refused as not a link.
  reader.OpenBytes(
      "D:\\IN\n!ADDRESS 2:280/1\n!LINK 2:280/2 Secret C:\\OUT\\2\\ TIC Jan\n"
      "UTILS 12 @2:280/2\nPASS @2:280/2\nGONE kill @2:280/2\nNOLINKS\n");
  const config::Configuration config = config::ReadConfiguration(reader);
  struct Case {
    const char* what;
    bool hasSender;
    const char* from;
    const char* pw;
    const char* area;
    bool accepted, ownHeld;
    std::string reason;
    const char* lastPath = "";  // the address of the last Path line; none when empty
  };
  const Case cases[] = {
      {"a link with its password", true, "2:280/2", "Secret", "UTILS", true, false, ""},
      {"the password in another case", true, "2:280/2", "sECRET", "UTILS", true, false, ""},
      {"no From line", false, "", "Secret", "UTILS", false, false, "no sender"},
      {"not a link", true, "2:280/7", "Secret", "UTILS", false, false,
       "sender 2:280/7 is not a link"},
      {"a wrong password", true, "2:280/2", "Secrets", "UTILS", false, false,
       "wrong password from 2:280/2"},
      {"an empty password", true, "2:280/2", "", "UTILS", false, false,
       "wrong password from 2:280/2"},
      {"our own held ticket of a pass-through echo", true, "2:280/1", "", "PASS", true, true, "",
       "2:280/1"},
      {"our own address in a pass-through echo without a Path line", true, "2:280/1", "", "PASS",
       false, false, "sender 2:280/1 is this system, but the ticket is not one pelk held"},
      {"our own address in a pass-through echo, the last Path another system's", true, "2:280/1",
       "", "PASS", false, false,
       "sender 2:280/1 is this system, but the ticket is not one pelk held", "2:280/2"},
      {"our own address in an echo with a file area", true, "2:280/1", "", "UTILS", false, false,
       "sender 2:280/1 is not a link"},
      {"our own address in a KILL echo", true, "2:280/1", "", "GONE", false, false,
       "sender 2:280/1 is not a link"},
      {"our own address in an echo without links", true, "2:280/1", "", "NOLINKS", false, false,
       "sender 2:280/1 is not a link"},
  };
  for (const Case& c : cases) {
    TicketInfo ticket;
    ticket.hasSender = c.hasSender;
    fido::ParseAddr(c.from, ticket.sender);
    ticket.password = c.pw;
    // An empty lastPath stands for a ticket without a Path line, which in PASS must be refused
    // even from the main address.
    ticket.hasPath = *c.lastPath != '\0';
    fido::ParseAddr(c.lastPath, ticket.lastPathAddress);
    // The echo matters only for the main address: a ticket from 2:280/2 is judged by its password
    // alone.
    const SenderCheck check = CheckTicketSender(config, ticket, FindFileEcho(config, c.area));
    EXPECT_EQ(check.accepted, c.accepted) << c.what;
    EXPECT_EQ(check.ownHeldTicket, c.ownHeld) << c.what;
    EXPECT_EQ(check.reason, c.reason) << c.what;
  }
}

}  // namespace
}  // namespace pelk
