#include "pelk/run_journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testdata/fixture.h"

namespace pelk {
namespace {

using Blocks = std::vector<std::vector<std::string>>;

class RunJournalTest : public ::testing::Test {
 protected:
  RunJournal Reloaded() const {
    RunJournal journal;
    journal.Load(path_);
    return journal;
  }

  testdata::BbsFixture bbs_;
  std::string path_ = bbs_.HostPath(kRunJournalName);
};

// What one run wrote, read back by the next: the tickets written per slot, the blocks of the
// tickets done, and a ticket begun again forgetting its earlier block.
TEST_F(RunJournalTest, ReadsBackWhatWasDoneWithEachTicket) {
  const std::string a = TicketKey("A.TIC", 1), b = TicketKey("B.TIC", 2);
  {
    RunJournal journal;
    journal.Load(path_);
    journal.Begin(a);
    journal.Sent(a, "2:280/3", "/out/link 2/PE000001.TIC");
    journal.Sent(a, kHeldSlot, "/in/PE000002.XTC");
    journal.Report(a, {"A.ZIP  Area: UTILS", ""});
    journal.Done(a, true);
    journal.Begin(b);
    journal.Report(b, {"lost"});
    journal.Begin(b);
    journal.Report(b, {"B.ZIP"});
    EXPECT_TRUE(journal.TakeChanged());
    EXPECT_FALSE(journal.TakeChanged());
  }
  const RunJournal journal = Reloaded();
  const RunJournal::TicketState* first = journal.Find(a);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->done);
  EXPECT_TRUE(first->deletesFile);
  EXPECT_EQ(first->sent.at("2:280/3"), "/out/link 2/PE000001.TIC");
  EXPECT_EQ(first->sent.at(kHeldSlot), "/in/PE000002.XTC");
  const RunJournal::TicketState* second = journal.Find(b);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->done);
  EXPECT_EQ(second->report, std::vector<std::string>{"B.ZIP"});
  EXPECT_EQ(journal.UnpostedBlocks(), (Blocks{{"A.ZIP  Area: UTILS", ""}}));
  EXPECT_EQ(journal.Find(TicketKey("a.tic", 2)), nullptr);
  EXPECT_EQ(TicketKey("a.tic", 1), a);  // the name counts without its case
}

// A line cut by a crash (or damaged) is passed over, and the next line written starts a line of
// its own.
TEST_F(RunJournalTest, ACutLineIsPassedOver) {
  const std::string a = TicketKey("A.TIC", 1), b = TicketKey("B.TIC", 2);
  {
    RunJournal journal;
    journal.Load(path_);
    journal.Done(a, false);
  }
  std::ofstream(path_, std::ios::binary | std::ios::app) << "0badc0de D " << b << " 1\r\nabcd";
  {
    RunJournal journal = Reloaded();
    EXPECT_EQ(journal.Find(b), nullptr);
    journal.Done(b, true);
  }
  const RunJournal journal = Reloaded();
  ASSERT_NE(journal.Find(a), nullptr);
  ASSERT_NE(journal.Find(b), nullptr);
  EXPECT_TRUE(journal.Find(b)->deletesFile);
}

// A posting covers the blocks done before it; once stored, only later blocks wait. One left
// undecided holds its blocks until a run decides it; one found not stored is replaced by the next.
TEST_F(RunJournalTest, APostingCoversTheBlocksBeforeIt) {
  const std::string a = TicketKey("A.TIC", 1), b = TicketKey("B.TIC", 2);
  int32_t high = 0;
  {
    RunJournal journal;
    journal.Load(path_);
    journal.Report(a, {"a"});
    journal.Done(a, true);
    journal.Posting(7, 1);
    EXPECT_TRUE(journal.PostingUndecided(high));
    EXPECT_EQ(high, 7);
    EXPECT_FALSE(journal.TicketsSincePosting());
    journal.Report(b, {"b"});
    journal.Done(b, true);
    EXPECT_TRUE(journal.TicketsSincePosting());
  }
  {
    RunJournal journal = Reloaded();
    EXPECT_TRUE(journal.PostingUndecided(high));
    EXPECT_EQ(high, 7);
    EXPECT_EQ(journal.UnpostedBlocks(), (Blocks{{"a"}, {"b"}}));
    journal.Posted();
    EXPECT_EQ(journal.UnpostedBlocks(), (Blocks{{"b"}}));
    journal.Posting(9, 1);  // never stored: the next posting holds its block
  }
  {
    RunJournal journal = Reloaded();
    EXPECT_EQ(journal.UnpostedBlocks(), (Blocks{{"b"}}));
    journal.Posting(9, 1);
    journal.Posted();
    EXPECT_TRUE(journal.UnpostedBlocks().empty());
    journal.Remove();
  }
  EXPECT_FALSE(std::filesystem::exists(path_));
}

}  // namespace
}  // namespace pelk
