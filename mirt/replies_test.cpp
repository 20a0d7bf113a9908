/*
 * Tests the message builders, both called directly and through ProcessRequest, which checks the
 * sender, runs the commands and collects the answers. Tests that need a configuration parse a new
 * one with TwoLinks, so no change made by one test reaches another. RequestFrom stands for a
 * netmail that came in, with the password in its subject and CR-ended commands in its text. For
 * replies that span several messages, ListEntries puts the lists together again while it checks
 * the layout of each part.
 */
#include "mirt/replies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "config/config_reader.h"
#include "dos/textfile.h"
#include "mirt/config_image.h"
#include "mirt/netmail_scan.h"
#include "mirt/process_request.h"

namespace mirt {
namespace {

// These must agree with the addresses in TwoLinks: kOwn is its !ADDRESS, kAnn and kBob are its two
// links. Bob is a point, so his fourth number is not zero.
const fido::FidoAddress kOwn{2, 200, 5, 0};
const fido::FidoAddress kAnn{2, 200, 10, 0};
const fido::FidoAddress kBob{2, 200, 20, 1};

// Parses a configuration held in memory: an uplink, Ann and Bob as links, and the areas FOO and
// BAR, which nobody is connected to yet. FOO is therefore fileEchoes[0] until a command puts a new
// area in front of it.
ConfigImage TwoLinks() {
  dos::TextReader reader;
  reader.OpenBytes(
      "IN\\\r\n!ADDRESS 2:200/5\r\n"
      "!UPLINK 2:100/1 UPPW Robot\r\n"
      "!LINK 2:200/10 SECRET out ZIP Ann Link\r\n"
      "!LINK 2:200/20.1 BOBPW out ZIP Bob Point\r\n"
      "FOO 12\r\nBAR 3\r\n");
  return ConfigImage(config::ReadConfiguration(reader));
}

// `subject` is what ProcessRequest compares with the link's password, and `text` needs a CR after
// each command, since an unended last line is not run.
Request RequestFrom(const fido::FidoAddress& origin, const std::string& name,
                    const std::string& subject, const std::string& text) {
  Request request;
  request.number = 1;
  request.sender = {name, origin};
  request.subject = subject;
  request.text = text;
  return request;
}

TEST(Replies, TheThreeKindsOfReply) {
  ReplyLines results;
  results.AddReplyLine("Area FOO: Added.");
  Requester requester{"Ann at home", kAnn};

  // Empty results, so the message holds the fixed refusal text and nothing else.
  NetmailMessage notLink = ReplyMessage(ReplyKind::ReplyNotLink, {}, requester, kOwn);
  EXPECT_EQ(notLink.subject, "Your request.");
  EXPECT_EQ(
      notLink.lines,
      (std::vector<std::string>{
          "Your request could not be processed because your system is", "not in my configuration.",
          "", "Before you receive file areas from this node, you must have",
          "the SysOp add you to our configuration manually.  Netmail", "to get things set up."}));

  NetmailMessage wrong = ReplyMessage(ReplyKind::ReplyWrongPassword, {}, requester, kOwn);
  EXPECT_EQ(wrong.subject, "Your request.");
  EXPECT_EQ(wrong.lines,
            (std::vector<std::string>{"Your request could not be processed because you used the",
                                      "wrong password."}));

  NetmailMessage done = ReplyMessage(ReplyKind::ReplyProcessed, results, requester, kOwn);
  EXPECT_EQ(done.subject, "Your request has been processed");
  EXPECT_EQ(done.lines, (std::vector<std::string>{"Area FOO: Added."}));
  // The addressing does not depend on the kind: each reply goes from our address to the requester,
  // under the name the requester wrote.
  for (const NetmailMessage* m : {&notLink, &wrong, &done}) {
    EXPECT_EQ(m->toName, "Ann at home");
    EXPECT_EQ(m->fromName, "Pelk 2.0");
    EXPECT_EQ(m->orig, kOwn);
    EXPECT_EQ(m->dest, kAnn);
    EXPECT_FALSE(m->killSent);
  }
}

// All cases run against one image, so a command that slipped through in any of them would still
// show in the last check.
TEST(ProcessRequest, RefusedRequestsChangeNothingAndStay) {
  ConfigImage image = TwoLinks();
  HelpText help("/nonexistent/MIRT.HLP");
  struct Case {
    const char* name;
    Request request;
    std::string subject;
  } cases[] = {
      {"not a link", RequestFrom({2, 200, 30, 0}, "Eve", "SECRET", "+FOO\r"), "Your request."},
      {"a point of a link is another system",
       RequestFrom({2, 200, 10, 1}, "Eve", "SECRET", "+FOO\r"), "Your request."},
      {"the password is compared case-sensitively", RequestFrom(kAnn, "Ann", "secret", "+FOO\r"),
       "Your request."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestAnswer answer = ProcessRequest(image, c.request, help);
    EXPECT_FALSE(answer.accepted);
    // A refusal is answered too: one message, sent back to the name and address the request came
    // from, even when that system is not a link.
    ASSERT_EQ(answer.messages.size(), 1u);
    EXPECT_EQ(answer.messages[0].toName, c.request.sender.name);
    EXPECT_EQ(answer.messages[0].dest, c.request.sender.address);
  }
  // fileEchoes[0] is FOO, the area that each refused request tried to join with "+FOO".
  EXPECT_TRUE(image.fileEchoes[0].links.empty());
}

// Help is asked for twice, in both cases of the letter and on both sides of the other commands,
// yet it must come as one message ahead of the reply.
TEST(ProcessRequest, HelpComesFirstThenTheReply) {
  std::filesystem::path helpFile =
      std::filesystem::temp_directory_path() / "mirt_replies_test_MIRT.HLP";
  dos::TextWriter writer;
  ASSERT_EQ(writer.Create(helpFile.string()).Code(), 0);
  // Covers an empty line, which must be kept, and a line of 300 characters, which must come back
  // as 255 without the rest turning into a line of its own.
  ASSERT_EQ(writer.Write("How to use me.\r\n\r\n" + std::string(300, 'h') + "\r\n").Code(), 0);
  ASSERT_EQ(writer.Close().Code(), 0);

  ConfigImage image = TwoLinks();
  HelpText help(helpFile.string());
  RequestAnswer answer = ProcessRequest(
      image, RequestFrom(kAnn, "Ann at home", "SECRET", "%H\r+FOO\r+BAR\r%h\r"), help);
  // Removed only after ProcessRequest, because HelpText opens the file when the first %H asks for
  // it and not when it is constructed.
  std::filesystem::remove(helpFile);

  EXPECT_TRUE(answer.accepted);
  ASSERT_EQ(answer.messages.size(), 2u);
  const NetmailMessage& helpMessage = answer.messages[0];
  EXPECT_EQ(helpMessage.subject, "Help request");
  EXPECT_EQ(helpMessage.toName, "Ann Link");  // the name in the configuration
  EXPECT_EQ(helpMessage.fromName, "MIRT");
  EXPECT_EQ(helpMessage.dest, kAnn);
  EXPECT_EQ(helpMessage.orig, kOwn);
  EXPECT_EQ(helpMessage.lines,
            (std::vector<std::string>{"How to use me.", "", std::string(255, 'h')}));
  const NetmailMessage& reply = answer.messages[1];
  // The reply uses the name from the request, "Ann at home", where the help message used the
  // configured "Ann Link".
  EXPECT_EQ(reply.toName, "Ann at home");
  EXPECT_EQ(reply.lines, (std::vector<std::string>{"Area FOO: Added.", "Area BAR: Added."}));
}

// A request with nothing but %H still gets its processed reply, with no lines in it, after the
// help message.
TEST(ProcessRequest, WithoutAHelpFileTheHelpSaysSo) {
  ConfigImage image = TwoLinks();
  HelpText help("/nonexistent/MIRT.HLP");
  RequestAnswer answer = ProcessRequest(image, RequestFrom(kAnn, "Ann", "SECRET", "%H\r"), help);
  ASSERT_EQ(answer.messages.size(), 2u);
  EXPECT_EQ(answer.messages[0].lines, (std::vector<std::string>{"No help is available."}));
  EXPECT_EQ(answer.messages[1].subject, "Your request has been processed");
  EXPECT_TRUE(answer.messages[1].lines.empty());
}

// Three requests share one image, as in a run over several netmails. Ann creates NEW and changes
// her password, Bob joins the same area, and Ann's old password is then refused.
TEST(ProcessRequest, TwoRequestsKeepTheirOwnLinesAndSeeEarlierChanges) {
  ConfigImage image = TwoLinks();
  HelpText help("/nonexistent/MIRT.HLP");
  RequestAnswer first =
      ProcessRequest(image, RequestFrom(kAnn, "Ann", "SECRET", "+NEW\r%P CHANGED\r"), help);
  // "+new" finds the area NEW whatever its case, while the result line repeats the tag as Bob
  // typed it.
  RequestAnswer second = ProcessRequest(image, RequestFrom(kBob, "Bob", "BOBPW", "+new\r"), help);
  // The password changed by the first request is the one a later request must give.
  RequestAnswer third = ProcessRequest(image, RequestFrom(kAnn, "Ann", "SECRET", "-NEW\r"), help);
  ASSERT_EQ(first.messages.size(), 1u);
  EXPECT_EQ(first.messages[0].lines,
            (std::vector<std::string>{"Area NEW: Added.", "Password changed to CHANGED"}));
  ASSERT_EQ(second.messages.size(), 1u);
  EXPECT_EQ(second.messages[0].lines, (std::vector<std::string>{"Area new: Added."}));
  EXPECT_FALSE(third.accepted);
  // FOO and BAR plus the one created area, which stands in front. Bob's "+new" must not have made
  // a fourth.
  ASSERT_EQ(image.fileEchoes.size(), 3u);
  EXPECT_EQ(image.fileEchoes[0].tag, "NEW");
  EXPECT_EQ(image.fileEchoes[0].links, (std::vector<fido::FidoAddress>{kAnn, kBob}));
  // Asked for at the uplink once, in the spelling of the request that created it.
  EXPECT_EQ(image.newAreaTags, (std::vector<std::string>{"NEW"}));
}

// The entries of each list in the messages, by heading, checking on the way what every split
// must keep: at most 150 lines of at most 80 characters, the parts counted in the subjects, a
// list going on in the next message under its heading "(continued)", no message ending in a
// heading.
std::map<std::string, std::vector<std::string>> ListEntries(
    const std::vector<NetmailMessage>& messages, const std::vector<std::string>& headings,
    size_t resultLines) {
  // A key appears when the first entry is stored, not when a heading is seen, so the number of
  // keys is the number of lists that had entries.
  std::map<std::string, std::vector<std::string>> entries;
  // Kept from one message to the next: the first line of a continuation is checked against the
  // heading that was current when the message before it ended.
  std::string current;
  for (size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE("message " + std::to_string(i + 1));
    const std::vector<std::string>& lines = messages[i].lines;
    EXPECT_LE(lines.size(), kMaxReplyLines);
    EXPECT_EQ(messages[i].subject, "Your request has been processed (" + std::to_string(i + 1) +
                                       " of " + std::to_string(messages.size()) + ")");
    // Result lines stand only at the start of the first message. With 150 of them that message is
    // full, and the loop below has nothing to look at in it.
    const size_t first = i == 0 ? resultLines : 0;
    for (size_t n = first; n < lines.size(); ++n) {
      const std::string& line = lines[n];
      EXPECT_LE(line.size(), kReplyLineWidth);
      // Headings are tested first, so a list that starts on top of a message is not mistaken for a
      // continuation by the next branch.
      if (std::find(headings.begin(), headings.end(), line) != headings.end()) {
        EXPECT_LT(n + 1, lines.size()) << "a heading ends the message";
        current = line;
      } else if (n == 0) {
        EXPECT_EQ(line, current + " (continued)");
      } else if (!line.empty()) {
        entries[current].push_back(line);
      }
    }
  }
  return entries;
}

// Ann gets 134 of the 400 echoes. Without result lines, %L fills two messages with a heading and
// 149 entries each and puts its last 102 in the third. A blank line, the second heading and 45
// entries of %Q complete that one to 150 lines, and the other 89 need a fourth message.
TEST(ProcessedReplies, LongListsGoOnInMoreMessagesWithNothingLostOrDoubled) {
  ConfigImage image = TwoLinks();
  image.fileEchoes.clear();
  std::vector<std::string> all, connected;
  // Tags written out of order; Ann is on every third echo.
  for (int i = 0; i < 400; ++i) {
    char tag[16];
    // 7 and 400 have no common factor, so each number from 0 to 399 comes up exactly once, but not
    // in order: i = 58 gives 406 % 400, which is ECHO006.
    std::snprintf(tag, sizeof tag, "ECHO%03d", (i * 7) % 400);
    config::FileEcho echo;
    echo.tag = tag;
    echo.areaNumber = 1;
    if (i % 3 == 0) echo.links.push_back(kAnn);
    image.fileEchoes.push_back(echo);
  }
  for (const config::FileEcho& echo : image.fileEchoes) {
    const bool on = !echo.links.empty();
    all.push_back((on ? "* " : "  ") + echo.tag);
    if (on) connected.push_back("  " + echo.tag);
  }
  // Compares from the third character on, so the "* " or "  " in front does not affect the order.
  std::sort(all.begin(), all.end(),
            [](const std::string& a, const std::string& b) { return a.substr(2) < b.substr(2); });
  std::sort(connected.begin(), connected.end());
  const std::vector<std::string> headings = {
      "Areas you may connect, * before those you are connected to:", "Areas you are connected to:"};

  // However many result lines come first, up to the most a message holds.
  for (size_t results : {0, 1, 146, 147, 148, 149, 150}) {
    SCOPED_TRACE(std::to_string(results) + " result lines");
    std::string text;
    // Each command names an area that does not exist, so it yields exactly one result line and
    // leaves the lists unchanged.
    for (size_t i = 0; i < results; ++i) text += "-NOPE" + std::to_string(i) + "\r";
    HelpText help("/nonexistent/MIRT.HLP");
    // ProcessRequest works on the image it is given, so each round gets a copy of its own.
    ConfigImage copy = image;
    RequestAnswer answer =
        ProcessRequest(copy, RequestFrom(kAnn, "Ann", "SECRET", text + "%L\r%Q\r"), help);
    ASSERT_GE(answer.messages.size(), 4u);
    for (size_t i = 0; i < results; ++i) {
      EXPECT_EQ(answer.messages[0].lines[i], "Area NOPE" + std::to_string(i) + ": Not found.");
    }
    auto entries = ListEntries(answer.messages, headings, results);
    // Comparing whole vectors catches lost, doubled and misplaced entries at once, across all the
    // message borders.
    EXPECT_EQ(entries[headings[0]], all);
    EXPECT_EQ(entries[headings[1]], connected);
    EXPECT_EQ(entries.size(), 2u);
  }
}

// One message carries no "(1 of 1)", and the list is set off from the result lines by one blank
// line.
TEST(ProcessedReplies, AShortReplyIsOneMessageUnderTheUsualSubject) {
  ReplyLines results;
  results.AddReplyLine("Area FOO: Added.");
  std::vector<NetmailMessage> messages =
      ProcessedReplies(results, {{"Heading:", {"  FOO"}}}, {"Ann", kAnn}, kOwn);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].subject, "Your request has been processed");
  EXPECT_EQ(messages[0].lines,
            (std::vector<std::string>{"Area FOO: Added.", "", "Heading:", "  FOO"}));
}

// The tags are neither sorted nor changed in case: "b" goes out as "+b", and the created ones come
// before the dropped one.
TEST(UplinkRequest, CreatedTagsThenDroppedOnesAsTheLinksTypedThem) {
  ConfigImage image = TwoLinks();
  image.newAreaTags = {"A", "b"};
  image.droppedAreaTags = {"C"};
  NetmailMessage request = UplinkRequestMessage(image);
  EXPECT_EQ(request.lines, (std::vector<std::string>{"+A", "+b", "-C"}));
  EXPECT_EQ(request.toName, "Robot");
  EXPECT_EQ(request.fromName, "Pelk 2.0");
  EXPECT_EQ(request.subject, "UPPW");
  EXPECT_EQ(request.orig, kOwn);
  EXPECT_EQ(request.dest, (fido::FidoAddress{2, 100, 1, 0}));
  EXPECT_TRUE(request.killSent);

  // Every tag goes out, however many a run made.
  image.newAreaTags.assign(200, "X");
  // 200 created tags and the dropped "C" make 201 lines, more than the 150 a reply may hold,
  // because this message is not built through ReplyLines.
  EXPECT_EQ(UplinkRequestMessage(image).lines.size(), 201u);

  // Without an "!UPLINK" line: no names, no password, to 0:0/0.0.
  ConfigImage bare;
  bare.newAreaTags = {"A"};
  NetmailMessage toNobody = UplinkRequestMessage(bare);
  EXPECT_EQ(toNobody.toName, "");
  EXPECT_EQ(toNobody.subject, "");
  EXPECT_EQ(toNobody.dest, fido::FidoAddress{});
}

// Each name is accepted in all lower or all upper case only; "Mirt" or a trailing blank is enough
// to fail, so the comparison neither folds case nor strips.
TEST(ScanRequests, OnlyTheFourNamesExactly) {
  for (const char* name : {"pelk", "PELK", "mirt", "MIRT"})
    EXPECT_TRUE(IsRequestName(name)) << name;
  for (const char* name : {"Mirt", "Pelk", "mirt ", "", "AreaFix"}) {
    EXPECT_FALSE(IsRequestName(name)) << name;
  }
}

}  // namespace
}  // namespace mirt
