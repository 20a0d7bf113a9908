/*
 * Exercises the factory with real backends on temporary folders: selection by letter, opening with
 * and without creation, failure reports and the check of an id's form. The tests pass one
 * reference through several calls, so they also check that it is emptied after a failure or a
 * close.
 */
#include "msgbase/factory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dos/test_dir.h"
#include "msgbase/fido/fido_msg_base.h"

namespace msgbase {
namespace {

TEST(Factory, TheLetterSelectsTheBackendInEitherCase) {
  std::unique_ptr<MsgBase> area;
  for (const char* id : {"F/tmp/x/", "f/tmp/x/"}) {
    ASSERT_TRUE(CreateMsgBackend(id, area)) << id;
    EXPECT_NE(dynamic_cast<FidoMsgBase*>(area.get()), nullptr) << id;
  }
  // The reference still holds the backend from the loop, so finding it null shows that a failed
  // selection releases the earlier one.
  EXPECT_FALSE(CreateMsgBackend("X/tmp/x/", area));
  EXPECT_EQ(area, nullptr);
  EXPECT_FALSE(CreateMsgBackend("", area));
}

TEST(Factory, OpeningNeverCreatesAMissingBase) {
  dos::TestDir dir;
  std::unique_ptr<MsgBase> area;
  // One id for each letter; the Hudson and Ezycom ids carry their digits between the letter and
  // the path.
  for (const std::string& id : {"F" + dir.Path() + "/mail/net", "J" + dir.Path() + "/typo/base",
                                "H001" + dir.Path() + "/hudson/", "S" + dir.Path() + "/sq/base",
                                "E0001" + dir.Path() + "/ezy/"}) {
    const dos::Status status = OpenMsgArea(area, id);
    EXPECT_EQ(status.Code(), kNoMessageArea) << id;
    EXPECT_EQ(status.Path(), id);
    EXPECT_EQ(area, nullptr) << id;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "nothing is made by opening";
}

TEST(Factory, OpenOrCreateMakesAMissingBase) {
  dos::TestDir dir;
  std::unique_ptr<MsgBase> area;
  // The parent folder "mail" is missing too, so creation has to make both levels. Opening it again
  // below without limits shows that the base outlives its backend.
  ASSERT_TRUE(OpenOrCreateMsgArea(area, "F" + dir.Path() + "/mail/net").Ok());
  EXPECT_TRUE(dir.Has("mail/net"));
  EXPECT_TRUE(CloseMsgArea(area));
  EXPECT_EQ(area, nullptr);
  EXPECT_TRUE(OpenMsgArea(area, "F" + dir.Path() + "/mail/net").Ok());
  EXPECT_TRUE(CloseMsgArea(area));
}

TEST(Factory, AFailureNamesTheOperationAndTheFileAndLeavesNothingOpen) {
  dos::TestDir dir;
  // A plain file stands where a folder is needed, so nothing can be created beneath it.
  dir.Write("file", "not a folder");
  std::unique_ptr<MsgBase> area;
  const dos::Status status = OpenOrCreateMsgArea(area, "J" + dir.Path() + "/file/base");
  EXPECT_FALSE(status.Ok());
  // Searching backwards from position 0 makes this a prefix test; it stops at "base." and leaves
  // the extension and the reason open.
  EXPECT_EQ(status.Message().rfind("create " + dir.Path() + "/file/base.", 0), 0u)
      << status.Message();
  EXPECT_EQ(area, nullptr);
  EXPECT_FALSE(OpenOrCreateMsgArea(area, "F" + dir.Path() + "/file/net").Ok());
  EXPECT_EQ(area, nullptr);
  // The letter is refused before the path is used, so the existing folder makes no difference.
  EXPECT_EQ(OpenMsgArea(area, "Z" + dir.Path()).Code(), kNoBackend);
  EXPECT_EQ(area, nullptr);
}

TEST(Factory, AreaIdFaultsNameWhatIsWrongWithTheIdentifier) {
  const char* const kLetters =
      "an area id begins with F (*.MSG), J (JAM), H (Hudson), S (Squish) or E (Ezycom)";
  const char* const kBoard = ": a Hudson board is written with three digits, 001 to 200";
  // Each case pairs an id with its full message. Those with one or two digits in range end with a
  // suggestion; 201, 000, four digits and no digits at all do not.
  const struct {
    std::string id;
    std::string fault;
  } cases[] = {
      {"H005/srv/bbs/msgbase/", ""},
      {"h200/srv/", ""},
      {"J/srv/bbs/jam/utils", ""},
      {"E0012/srv/ezy/", ""},
      {"", kLetters},
      {"Q/srv/bbs/", kLetters},
      {"H1/srv/bbs/msgbase/", std::string("H1") + kBoard + " (H001 for board 1)"},
      {"h05/srv/", std::string("h05") + kBoard + " (h005 for board 5)"},
      {"H201/srv/", std::string("H201") + kBoard},
      {"H000/srv/", std::string("H000") + kBoard},
      {"H0005/srv/", std::string("H0005") + kBoard},
      {"H/srv/", std::string("H") + kBoard},
  };
  for (const auto& c : cases) EXPECT_EQ(AreaIdFault(c.id), c.fault) << c.id;
}

// An empty reference is a valid argument to both calls, but closing it does not count as success.
TEST(Factory, ClosingAnEmptyReferenceAnswersFalse) {
  std::unique_ptr<MsgBase> area;
  EXPECT_FALSE(CloseMsgArea(area));
  DisposeMsgArea(area);
  EXPECT_EQ(area, nullptr);
}

}  // namespace
}  // namespace msgbase
