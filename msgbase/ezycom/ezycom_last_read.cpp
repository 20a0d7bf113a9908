// Last-read words in lastcomb.bbs, and the module settings that place them.
#include <string>

#include "fidoutil/byte_codec.h"
#include "fidoutil/path_text.h"
#include "msgbase/ezycom/ezycom_msg_base.h"
#include "msgbase/shared_file.h"

namespace msgbase {

using namespace ezycom;

std::string EzyLastReadPath;
uint16_t EzyLastReadRecordSize = 0;

namespace {

// lastcomb.bbs lies in the message base folder unless the module setting places it elsewhere.
std::string LastReadFilePath(const std::string& messageDirectory) {
  const std::string folder =
      EzyLastReadPath.empty() ? messageDirectory : fido::WithBackslash(EzyLastReadPath);
  return folder + kLastReadFileName;
}

}  // namespace

// -1 when the user has no word: no area, or a key the file has no place for, which is recorded:
// 2^31 and up (negative here), or a user past the first while no record size says where the
// later records lie (they would all fall on user 0's).
int64_t EzyMsgBase::LastReadPosition(int32_t userKey) {
  if (!HasAreaNumber()) return -1;
  if (userKey < 0 || (EzyLastReadRecordSize == 0 && userKey > 0)) {
    const std::string user = std::to_string(static_cast<uint32_t>(userKey));
    const std::string why =
        userKey < 0 ? "" : " (the record size is not set: only user 0's is known)";
    Finish(dos::Status(kNoLastReadRecord, "find the record of user " + user + why + " in",
                       LastReadFilePath(messageDirectory_)));
    return -1;
  }
  return LastReadOffset(userKey, EzyLastReadRecordSize, area_);
}

int32_t EzyMsgBase::GetLastRead(int32_t userKey) {
  const int64_t at = LastReadPosition(userKey);
  if (at < 0) return 0;
  uint8_t word[kLastReadWordSize] = {0, 0};
  const std::string path = LastReadFilePath(messageDirectory_);
  if (Finish(dos::StatusOf(ReadFileAt(path, word, kLastReadWordSize, at), "read", path)) != 0) {
    return 0;
  }
  fido::ByteReader r(word, kLastReadWordSize);
  const uint16_t stored = r.U16();
  return stored == 0 ? 0 : stored - 1;
}

void EzyMsgBase::SetLastRead(int32_t userKey, int32_t number) {
  const int64_t at = LastReadPosition(userKey);
  if (at < 0) return;
  fido::ByteWriter w;
  w.U16(static_cast<uint16_t>(number + 1));
  const std::string path = LastReadFilePath(messageDirectory_);
  Finish(dos::StatusOf(WriteFileAt(path, w.Data().data(), kLastReadWordSize, at), "write", path));
}

}  // namespace msgbase
