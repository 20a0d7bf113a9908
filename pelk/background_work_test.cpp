#include "pelk/background_work.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dos/errors.h"
#include "pelk/notify.h"
#include "testdata/fixture.h"

namespace pelk {
namespace {

using testdata::BbsFixture;

const fido::FidoAddress kOrigin{2, 280, 1, 0};
const fido::FidoAddress kLink{2, 280, 3, 0};

// The subject of a stored *.MSG message: its 72 bytes after the two names of 36.
std::string SubjectOf(const std::string& path) {
  const std::string message = BbsFixture::ReadFile(path);
  return std::string(message.c_str() + 72);
}

void Fail(const std::string& path) { throw dos::IoError(dos::kAccessDenied, "delete", path); }

TEST(BackgroundWorkTest, StoresAttachesInTheOrderQueuedByTheTimeWaitReturns) {
  BbsFixture bbs;
  FileAttachWriter writer(bbs.NetmailDir(), kOrigin.zone);
  BackgroundWork work;
  for (int i = 1; i <= 20; ++i) {
    work.Run([&writer, i] {
      writer.Send("Jim Three", "/out/F" + std::to_string(i) + ".ZIP", kOrigin, kLink);
    });
  }
  work.Wait();
  ASSERT_EQ(BbsFixture::List(bbs.NetmailDir()).size(), 20u);
  for (int i = 1; i <= 20; ++i) {
    EXPECT_EQ(SubjectOf(bbs.NetmailDir() + std::to_string(i) + ".msg"),
              "/out/F" + std::to_string(i) + ".ZIP");
  }
}

TEST(BackgroundWorkTest, EachFailureIsThrownOnceAndDropsWhatWasQueuedBehindIt) {
  BbsFixture bbs;
  FileAttachWriter writer(bbs.HostPath("no-such-folder/"), kOrigin.zone);
  BackgroundWork work;
  std::vector<int> ran;
  work.Run([&] { ran.push_back(1); });
  work.Run([&] { writer.Send("Jim Three", "/out/A.ZIP", kOrigin, kLink); });
  work.Run([&] { ran.push_back(3); });
  EXPECT_THROW(work.Wait(), dos::IoError);
  EXPECT_EQ(ran, std::vector<int>{1});
  work.Wait();  // told once
  work.Run([&] { writer.Send("Jim Three", "/out/C.ZIP", kOrigin, kLink); });
  EXPECT_THROW(work.Wait(), dos::IoError);
}

TEST(BackgroundWorkTest, RunThrowsAFailureNotYetToldInsteadOfQueueing) {
  BackgroundWork work;
  work.Run([] { Fail("/in/A.ZIP"); });
  bool ran = false;
  // Until the worker has failed, Run queues (behind the failing task, so nothing of it runs);
  // from then on Run throws the failure.
  try {
    while (true) work.Run([&ran] { ran = true; });
  } catch (const dos::IoError& e) {
    EXPECT_EQ(e.GetStatus().Path(), "/in/A.ZIP");
  }
  work.Wait();  // told already
  EXPECT_FALSE(ran);
}

// main reports the failure that ended the run; one of the background work that nobody heard
// of is written by the destructor, after the work queued before it has run.
TEST(BackgroundWorkTest, TheEndWaitsForTheQueueAndWritesAFailureNobodyWasTold) {
  auto done = std::make_shared<int>(0);
  testing::internal::CaptureStderr();
  {
    BackgroundWork work;
    for (int i = 0; i < 3; ++i) work.Run([done] { ++*done; });
    work.Run([] { Fail("/in/A.ZIP"); });
  }
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(*done, 3);
  EXPECT_EQ(written, "pelk: background work failed: delete /in/A.ZIP: error 5 (access denied)\n");
}

}  // namespace
}  // namespace pelk
