/*
 * Exercises the factory through its Fido backend: choice by letter, creation of a missing folder,
 * and the state of the caller's pointer after failures and after closing.
 */
#include "msgbase/factory.h"

#include <gtest/gtest.h>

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
  // The pointer still holds the backend from the loop, so the null check below proves that a
  // refused letter also releases the old one.
  EXPECT_FALSE(CreateMsgBackend("X/tmp/x/", area));
  EXPECT_EQ(area, nullptr);
  EXPECT_FALSE(CreateMsgBackend("", area));
}

TEST(Factory, OpeningCreatesAMissingBase) {
  dos::TestDir dir;
  std::unique_ptr<MsgBase> area;
  ASSERT_TRUE(OpenMsgArea(area, "F" + dir.Path() + "/mail/net"));
  EXPECT_TRUE(dir.Has("mail/net"));
  EXPECT_TRUE(CloseMsgArea(area));
  EXPECT_EQ(area, nullptr);
}

TEST(Factory, ABaseThatCannotBeMadeLeavesNothingOpen) {
  dos::TestDir dir;
  // A plain file stands where a parent folder is needed, so the base can be neither created nor
  // opened.
  dir.Write("file", "not a folder");
  std::unique_ptr<MsgBase> area;
  EXPECT_FALSE(OpenMsgArea(area, "F" + dir.Path() + "/file/net"));
  EXPECT_EQ(area, nullptr);
  EXPECT_FALSE(OpenMsgArea(area, "Z" + dir.Path()));
  EXPECT_EQ(area, nullptr);
}

TEST(Factory, ClosingAnEmptyReferenceAnswersFalse) {
  std::unique_ptr<MsgBase> area;
  EXPECT_FALSE(CloseMsgArea(area));
  DisposeMsgArea(area);
  EXPECT_EQ(area, nullptr);
}

}  // namespace
}  // namespace msgbase
