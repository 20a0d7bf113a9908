// End to end: the ALLTICS pass, which hands each link's tickets to the mailer.
#include "pelk/pack_link_tickets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "dos/fsops.h"
#include "msgbase/fido/fido_format.h"
#include "pelk/archive_kind.h"
#include "pelk/archive_reader.h"
#include "testdata/fixture.h"

namespace pelk {
namespace {

using testdata::BbsFixture;
using Names = std::vector<std::string>;

constexpr size_t kToNameAt = 36, kSubjectAt = 72, kSubjectWidth = 72;

std::string ZeroEnded(const std::string& bytes, size_t at, size_t width) {
  std::string field = bytes.substr(at, width);
  return field.substr(0, field.find('\0'));
}

class PackBbs {
 public:
  // File-attach messages as (addressee, subject), in message order.
  std::vector<std::pair<std::string, std::string>> Attaches() const {
    std::vector<std::pair<std::string, std::string>> attaches;
    for (int n = 1;; ++n) {
      const std::string path = bbs.NetmailDir() + std::to_string(n) + ".msg";
      if (!BbsFixture::Exists(path)) return attaches;
      const std::string bytes = BbsFixture::ReadFile(path);
      attaches.emplace_back(ZeroEnded(bytes, kToNameAt, 36),
                            ZeroEnded(bytes, kSubjectAt, kSubjectWidth));
    }
  }
  // The names an archive lists.
  static Names InArchive(const std::string& path) {
    Names names;
    for (const ListedEntry& entry : ListArchive(path).entries) names.push_back(entry.storedName);
    return names;
  }
  static void PutTicket(const std::string& folder, const std::string& name) {
    std::ofstream(folder + name, std::ios::binary) << "Area UTILS\r\nFile X.ZIP\r\n";
  }
  testdata::RunResult Run(const testdata::EnvChanges& env = {}) {
    bbs.WriteAll();
    return bbs.RunPelk({}, env);
  }

  BbsFixture bbs;
};

// One run as links really receive it: a link with "TIC" gets one attach per ticket and keeps the
// tickets; a link with "zip" (any case counts) gets its tickets in the day's ZIP archive, attached
// once.
TEST(PackLinkTicketsTest, SinglyOrInTheDaysArchive) {
  PackBbs b;
  b.bbs.SetClock("2026-03-23 10:00:00");
  b.bbs.AddLink("2:280/2", "secret", "Jan Two");
  const std::string singly = b.bbs.AddLink("2:280/3", "pw3", "Jim Three", "TIC");
  const std::string packed = b.bbs.AddLink("2:280/4", "pw4", "Joe Four", "zip");
  b.bbs.AddFileArea(12);
  for (const char* kind : {"IDX", "HDR", "TXT"}) (void)dos::MakeDir(b.bbs.FileBaseDir() + kind);
  b.bbs.AddEcho("UTILS 12 @2:280/3 @2:280/4");
  for (const char* name : {"FOO", "BAR"}) {
    b.bbs.AddFile(std::string(name) + ".ZIP", "data");
    b.bbs.AddTicket(std::string(name) + ".TIC",
                    {"Area UTILS", "File " + std::string(name) + ".ZIP", "From 2:280/2",
                     "Pw secret"});
  }
  const testdata::RunResult r = b.Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;

  Names singleTickets;
  for (const std::string& name : BbsFixture::List(singly)) {
    if (name.ends_with(".TIC")) singleTickets.push_back(name);
  }
  ASSERT_EQ(singleTickets.size(), 2u);
  EXPECT_EQ(BbsFixture::List(packed), (Names{"ALLTICS.023", "BAR.ZIP", "FOO.ZIP"}));
  EXPECT_EQ(PackBbs::InArchive(packed + "ALLTICS.023").size(), 2u);

  // The fixture's paths are Unix paths, as the system names them too.
  const auto all = b.Attaches();
  ASSERT_EQ(all.size(), 7u);  // four files, then the pass
  const std::vector<std::pair<std::string, std::string>> atEnd(all.begin() + 4, all.end());
  EXPECT_EQ(atEnd, (std::vector<std::pair<std::string, std::string>>{
                       {"Jim Three", singly + singleTickets[0]},
                       {"Jim Three", singly + singleTickets[1]},
                       {"Joe Four", packed + "ALLTICS.023"}}));
}

// A link taking tickets singly keeps them until the mailer sends them: a run that finds a
// ticket and a copy waiting with their unsent attaches writes no second one, and a ticket whose
// attach was sent (or is gone) gets a new one.
TEST(PackLinkTicketsTest, WaitingTicketsAndFilesAreAttachedOnce) {
  PackBbs b;
  b.bbs.AddLink("2:280/2", "secret", "Jan Two");
  const std::string singly = b.bbs.AddLink("2:280/3", "pw3", "Jim Three", "TIC");
  b.bbs.AddEcho("UTILS KILL @2:280/3");
  for (const char* name : {"FOO", "BAR"}) {
    b.bbs.AddFile(std::string(name) + ".ZIP", "data");
    b.bbs.AddTicket(std::string(name) + ".TIC",
                    {"Area UTILS", "File " + std::string(name) + ".ZIP", "From 2:280/2",
                     "Pw secret"});
  }
  for (int run = 0; run < 3; ++run) ASSERT_EQ(b.Run().exitCode, 0);
  EXPECT_EQ(BbsFixture::List(singly).size(), 4u);  // two files, two tickets
  EXPECT_EQ(b.Attaches().size(), 4u);

  std::filesystem::remove(b.bbs.NetmailDir() + "4.msg");  // the second ticket's, sent
  ASSERT_EQ(b.Run().exitCode, 0);
  const auto attaches = b.Attaches();
  ASSERT_EQ(attaches.size(), 4u);
  EXPECT_EQ(attaches.back().second, singly + BbsFixture::List(singly)[3]);
}

// The second run of a day adds to the archive the first made and writes no second attach; the
// next day has an archive of its own. ZIP and LHA archives are both written by pelk itself, so
// no archiver needs to be on PATH and nothing is said on standard error.
TEST(PackLinkTicketsTest, TwoRunsOnOneDayGiveOneAttach) {
  for (const char* compression : {"ZIP", "LHA"}) {
    SCOPED_TRACE(compression);
    PackBbs b;
    const std::string out = b.bbs.AddLink("2:280/2", "secret", "Jan Two", compression);
    const std::string archive = out + "ALLTICS.005";
    const testdata::EnvChanges noArchivers{{"PATH", b.bbs.Root() + "nowhere"}};
    PackBbs::PutTicket(out, "A.TIC");
    ASSERT_EQ(b.Run(noArchivers).exitCode, 0);
    PackBbs::PutTicket(out, "B.TIC");
    const testdata::RunResult second = b.Run(noArchivers);
    ASSERT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(BbsFixture::List(out), Names{"ALLTICS.005"});
    EXPECT_EQ(KindOfArchive(archive), KindOfLetter(compression[0]));
    EXPECT_EQ(PackBbs::InArchive(out + "ALLTICS.005"), (Names{"A.TIC", "B.TIC"}));
    EXPECT_EQ(b.Attaches(),
              (std::vector<std::pair<std::string, std::string>>{{"Jan Two", archive}}));

    b.bbs.SetClock("2026-03-06 08:00:00");
    PackBbs::PutTicket(out, "C.TIC");
    ASSERT_EQ(b.Run(noArchivers).exitCode, 0);
    EXPECT_EQ(BbsFixture::List(out), (Names{"ALLTICS.005", "ALLTICS.006"}));
    EXPECT_EQ(b.Attaches().size(), 2u);
  }
}

// An archive of the day whose attach no longer waits gets a new one with the tickets added to it:
// a run stopped after packing left it without one, or the mailer sent it and its attach is gone
// or marked sent.
TEST(PackLinkTicketsTest, AnArchiveWithoutAWaitingAttachGetsOne) {
  enum class Before { kNoAttach, kSentAttach };
  for (Before before : {Before::kNoAttach, Before::kSentAttach}) {
    SCOPED_TRACE(before == Before::kNoAttach ? "no attach" : "a sent attach");
    PackBbs b;
    const std::string out = b.bbs.AddLink("2:280/2", "secret", "Jan Two", "ZIP");
    const std::string archive = out + "ALLTICS.005";
    PackBbs::PutTicket(out, "A.TIC");
    ASSERT_EQ(b.Run().exitCode, 0);
    const std::string first = b.bbs.NetmailDir() + "1.msg";
    if (before == Before::kNoAttach) {
      std::filesystem::remove(first);
    } else {
      std::fstream message(first, std::ios::binary | std::ios::in | std::ios::out);
      message.seekp(msgbase::fido_format::kAttributes);
      message.put(static_cast<char>(BbsFixture::ReadFile(first)[msgbase::fido_format::kAttributes] |
                                    msgbase::fido_format::kSent));
    }
    PackBbs::PutTicket(out, "B.TIC");
    ASSERT_EQ(b.Run().exitCode, 0);
    EXPECT_EQ(PackBbs::InArchive(archive), (Names{"A.TIC", "B.TIC"}));
    const auto attaches = b.Attaches();
    ASSERT_FALSE(attaches.empty());
    EXPECT_EQ(attaches.back(), (std::pair<std::string, std::string>{"Jan Two", archive}));
    EXPECT_EQ(attaches.size(), before == Before::kNoAttach ? 1u : 2u);
  }
}

// The attach is written before the packed tickets are deleted: when it cannot be written the
// run stops with the tickets waiting, and the next run packs them again and writes it.
TEST(PackLinkTicketsTest, AnAttachThatCannotBeWrittenKeepsTheTickets) {
  PackBbs b;
  const std::string out = b.bbs.AddLink("2:280/2", "secret", "Jan Two", "ZIP");
  PackBbs::PutTicket(out, "A.TIC");
  b.bbs.WriteAll();
  std::filesystem::remove_all(b.bbs.NetmailDir());
  const testdata::RunResult stopped = b.bbs.RunPelk();
  EXPECT_NE(stopped.exitCode, 0);
  EXPECT_EQ(BbsFixture::List(out), (Names{"A.TIC", "ALLTICS.005"}));

  std::filesystem::create_directories(b.bbs.NetmailDir());
  ASSERT_EQ(b.Run().exitCode, 0);
  EXPECT_EQ(BbsFixture::List(out), Names{"ALLTICS.005"});
  EXPECT_EQ(PackBbs::InArchive(out + "ALLTICS.005"), Names{"A.TIC"});
  EXPECT_EQ(b.Attaches(), (std::vector<std::pair<std::string, std::string>>{
                              {"Jan Two", out + "ALLTICS.005"}}));
}

// Tickets go only into an archive that lists them: a packer that is missing or fails leaves them
// waiting, says so once on standard error and in the log, and no attach is written.
TEST(PackLinkTicketsTest, AMissingOrFailingPackerKeepsTheTickets) {
  PackBbs b;
  const std::string bin = b.bbs.Root() + "bin/";
  std::filesystem::create_directories(bin);
  std::ofstream(bin + "arj") << "#!/bin/sh\nexit 1\n";
  chmod((bin + "arj").c_str(), 0755);
  const std::string rar = b.bbs.AddLink("2:280/2", "secret", "Jan Two", "RAR");
  const std::string arj = b.bbs.AddLink("2:280/3", "pw3", "Jim Three", "ARJ");
  PackBbs::PutTicket(rar, "A.TIC");
  PackBbs::PutTicket(arj, "B.TIC");
  const testdata::RunResult r = b.Run({{"PATH", bin}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(BbsFixture::List(rar), Names{"A.TIC"});
  EXPECT_EQ(BbsFixture::List(arj), Names{"B.TIC"});
  EXPECT_TRUE(b.Attaches().empty());
  EXPECT_EQ(r.err, "pelk: tickets for 2:280/2 wait in " + rar + ": rar not found on PATH\n" +
                       "pelk: tickets for 2:280/3 wait in " + arj + ": arj ended with code 1\n");
  EXPECT_EQ(b.bbs.UnloggedLines(r.err), Names{});
}

// Only "TIC" itself is the separate mode, but a compression that names no archiver sends its
// tickets singly too, rather than keep them forever.
TEST(PackLinkTicketsTest, ACompressionOfNoArchiverSendsSingly) {
  PackBbs b;
  const std::string lower = b.bbs.AddLink("2:280/2", "secret", "Jan Two", "tic");
  const std::string other = b.bbs.AddLink("2:280/3", "pw3", "Jim Three", "X");
  PackBbs::PutTicket(lower, "A.TIC");
  PackBbs::PutTicket(other, "B.TIC");
  ASSERT_EQ(b.Run().exitCode, 0);
  EXPECT_EQ(BbsFixture::List(lower), Names{"A.TIC"});
  EXPECT_EQ(BbsFixture::List(other), Names{"B.TIC"});
  EXPECT_EQ(b.Attaches().size(), 2u);
}

}  // namespace
}  // namespace pelk
