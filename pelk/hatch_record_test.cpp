#include "pelk/hatch_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "dos/test_dir.h"

namespace pelk {
namespace {

class HatchRecordTest : public ::testing::Test {
 protected:
  HatchRecord Reloaded() const {
    HatchRecord record;
    record.Load(path_);
    return record;
  }
  // A journal whose ticket of `key` is done with.
  void JournalDone(RunJournal& journal, const std::string& key) const {
    journal.Load(dir_ / kRunJournalName);
    journal.Begin(key);
    journal.Done(key, true);
  }

  dos::TestDir dir_;
  std::string path_ = dir_ / kHatchRecordName;
  std::string key_ = TicketKey("PE000001.TIC", 7);
};

// Staged, the record vouches for its ticket only; once the journal says the ticket is done with,
// it says so for good and vouches for nothing. A new hatch replaces it.
TEST_F(HatchRecordTest, VouchesForItsStagedTicketUntilTheJournalSaysItIsDone) {
  EXPECT_TRUE(Reloaded().Empty());
  HatchRecord record = Reloaded();
  record.Stage("0BADF00D", key_, "PE000001.TIC");
  HatchRecord read = Reloaded();
  EXPECT_EQ(read.Identity(), "0BADF00D");
  EXPECT_EQ(read.TicketName(), "PE000001.TIC");
  EXPECT_TRUE(read.Vouches(key_));
  EXPECT_FALSE(read.Vouches(TicketKey("PE000001.TIC", 8)));

  RunJournal journal;
  journal.Load(dir_ / kRunJournalName);
  read.NoteDone(journal);  // the journal does not know the ticket yet
  EXPECT_FALSE(Reloaded().Done());
  JournalDone(journal, key_);
  read.NoteDone(journal);
  EXPECT_TRUE(Reloaded().Done());
  EXPECT_FALSE(Reloaded().Vouches(key_));

  read.Stage("12345678", TicketKey("PE000002.TIC", 9), "PE000002.TIC");
  EXPECT_EQ(Reloaded().Identity(), "12345678");
  EXPECT_FALSE(Reloaded().Done());
}

// A line a crash cut is passed over, and the next line written is whole all the same.
TEST_F(HatchRecordTest, ALineACrashCutIsPassedOverAndEndedBeforeTheNext) {
  HatchRecord record = Reloaded();
  record.Stage("0BADF00D", key_, "PE000001.TIC");
  std::ofstream(path_, std::ios::binary | std::ios::app) << "1234";
  HatchRecord read = Reloaded();
  EXPECT_TRUE(read.Vouches(key_));
  RunJournal journal;
  JournalDone(journal, key_);
  read.NoteDone(journal);
  EXPECT_TRUE(Reloaded().Done());
}

}  // namespace
}  // namespace pelk
