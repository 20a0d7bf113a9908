#include "pelk/bso_layout.h"

#include <gtest/gtest.h>

#include "dos/errors.h"
#include "dos/scoped_env.h"
#include "dos/test_dir.h"

namespace pelk {
namespace {

// Our zone is 2. Net and node in four hex digits, lower case; other zones beside the root.
TEST(BsoLayout, FlowFileAndBusyFlagOfEveryKindOfAddress) {
  const struct {
    fido::FidoAddress address;
    char flavour;
    const char* folder;
    const char* flowFile;
    const char* busyFlag;
  } cases[] = {
      {{2, 5020, 1042, 0}, 'h', "/out/", "/out/139c0412.hlo", "/out/139c0412.bsy"},
      {{0, 280, 2, 0}, 'f', "/out/", "/out/01180002.flo", "/out/01180002.bsy"},
      {{4095, 1, 65535, 0}, 'c', "/out.fff/", "/out.fff/0001ffff.clo", "/out.fff/0001ffff.bsy"},
      {{3, 633, 280, 0}, 'd', "/out.003/", "/out.003/02790118.dlo", "/out.003/02790118.bsy"},
      {{2, 280, 1, 26}, 'i', "/out/01180001.pnt/", "/out/01180001.pnt/0000001a.ilo",
       "/out/01180001.pnt/0000001a.bsy"},
      {{1, 280, 1, 7}, 'h', "/out.001/01180001.pnt/", "/out.001/01180001.pnt/00000007.hlo",
       "/out.001/01180001.pnt/00000007.bsy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flowFile);
    for (const char* root : {"/out", "/out/"}) {
      const FlowFileNames names = FlowFileNamesOf(root, 2, c.address, c.flavour);
      EXPECT_EQ(names.folder, c.folder);
      EXPECT_EQ(names.flowFile, c.flowFile);
      EXPECT_EQ(names.busyFlag, c.busyFlag);
    }
  }
  EXPECT_EQ(FlowFileNamesOf("C:\\BINKD\\OUT", 2, {3, 1, 2, 0}, 'h').flowFile,
            "C:\\BINKD\\OUT.003\\00010002.hlo");
}

// The mailer knows no drives and matches no case: a line names the file as the host does, and
// a path no cut could shorten stays whole.
TEST(BsoLayout, AFlowLineIsTheWholeHostPath) {
  dos::TestDir dir;
  const std::string longFolder = "Outbound/" + std::string(120, 'l') + "/";
  std::filesystem::create_directories(dir / longFolder);
  dir.Write(longFolder + "Foo.Zip", "x");
  dos::ScopedEnv drive("DOS_DRIVE_K", dir.Path().c_str());
  const std::string dosPath = "K:\\OUTBOUND\\" + std::string(120, 'L') + "\\FOO.ZIP";
  EXPECT_EQ(FlowLine(dosPath), "^" + (dir / longFolder) + "Foo.Zip");
  EXPECT_EQ(FlowLine((dir / longFolder) + "Foo.Zip"), "^" + (dir / longFolder) + "Foo.Zip");

  dos::ScopedEnv unmapped("DOS_DRIVE_Q", nullptr);
  EXPECT_THROW(FlowLine("Q:\\FOO.ZIP"), dos::IoError);
}

}  // namespace
}  // namespace pelk
