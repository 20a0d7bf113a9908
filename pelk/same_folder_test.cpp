#include "pelk/same_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "dos/fsops.h"
#include "testdata/fixture.h"

namespace pelk {
namespace {

TEST(SameFolderTest, SpellingsOfOneFolder) {
  testdata::BbsFixture bbs;
  const std::string in = bbs.InboundDir();  // ".../bbs/inbound/"
  const std::string root = bbs.Root();
  setenv("DOS_DRIVE_X", root.substr(0, root.size() - 1).c_str(), 1);
  EXPECT_TRUE(SameFolder(in, in));
  EXPECT_TRUE(SameFolder(in, root + "inbound"));
  EXPECT_TRUE(SameFolder(in, root + "INBOUND/"));
  EXPECT_TRUE(SameFolder(in, root + "./files/../inbound//"));
  EXPECT_TRUE(SameFolder(in, "X:\\INBOUND\\"));
  EXPECT_FALSE(SameFolder(in, root + "files/"));
  EXPECT_FALSE(SameFolder(in, root + "inbound/sub/"));
  EXPECT_FALSE(SameFolder(in, "Q:\\INBOUND\\"));  // a drive with no mapping names nothing
  // An area folder that is a symbolic link to the inbound is the inbound.
  ASSERT_EQ(symlink(in.c_str(), (root + "linked").c_str()), 0);
  EXPECT_TRUE(SameFolder(in, root + "linked/"));
  std::string current;
  ASSERT_EQ(dos::CurrentDir(current).Code(), 0);
  ASSERT_EQ(dos::ChangeDir(root).Code(), 0);
  EXPECT_TRUE(SameFolder(in, "inbound/"));
  ASSERT_EQ(dos::ChangeDir(current).Code(), 0);
  unsetenv("DOS_DRIVE_X");
}

}  // namespace
}  // namespace pelk
