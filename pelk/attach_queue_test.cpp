/*
 * Runs the queue against message folders on disk and checks what its worker thread leaves there.
 * One test reads the stored messages back to see that the order survives; the other points the
 * writer at a missing folder, so that storing fails, and follows when the failure comes out.
 */
#include "pelk/attach_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/errors.h"
#include "testdata/fixture.h"

namespace pelk {
namespace {

using testdata::BbsFixture;
using Names = std::vector<std::string>;

const fido::FidoAddress kOrigin{2, 280, 1, 0};
const fido::FidoAddress kLink{2, 280, 3, 0};

// The subject of a stored *.MSG message: its 72 bytes after the two names of 36.
std::string SubjectOf(const std::string& path) {
  const std::string message = BbsFixture::ReadFile(path);
  // Building from the C string stops at the first NUL, so what follows the subject is left out.
  return std::string(message.c_str() + 72);
}

TEST(AttachQueueTest, StoresInTheOrderSentByTheTimeWaitReturns) {
  BbsFixture bbs;
  FileAttachWriter writer(bbs.NetmailDir());
  AttachQueue attaches(writer);
  for (int i = 1; i <= 20; ++i) {
    attaches.Send("Jim Three", "/out/F" + std::to_string(i) + ".ZIP", kOrigin, kLink);
  }
  attaches.Wait();
  ASSERT_EQ(BbsFixture::List(bbs.NetmailDir()).size(), 20u);
  for (int i = 1; i <= 20; ++i) {
    EXPECT_EQ(SubjectOf(bbs.NetmailDir() + std::to_string(i) + ".msg"),
              "/out/F" + std::to_string(i) + ".ZIP");
  }
}

TEST(AttachQueueTest, EachFailureIsThrownOnce) {
  BbsFixture bbs;
  FileAttachWriter writer(bbs.HostPath("no-such-folder/"));
  AttachQueue attaches(writer);
  attaches.Send("Jim Three", "/out/A.ZIP", kOrigin, kLink);
  attaches.Send("Jim Three", "/out/B.ZIP", kOrigin, kLink);
  EXPECT_THROW(attaches.Wait(), dos::IoError);
  attaches.Wait();  // told once
  // Handing over a failure clears it, so the queue takes new attaches and can fail anew.
  attaches.Send("Jim Three", "/out/C.ZIP", kOrigin, kLink);
  EXPECT_THROW(attaches.Wait(), dos::IoError);
}

}  // namespace
}  // namespace pelk
