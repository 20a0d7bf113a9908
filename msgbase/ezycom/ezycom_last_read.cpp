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

std::string LastReadFilePath() { return fido::WithBackslash(EzyLastReadPath) + kLastReadFileName; }

}  // namespace

// -1 when the user has no word: a negative key, no area, or a user past the first while no record
// size says where the later records lie (they would all fall on user 0's).
int64_t EzyMsgBase::LastReadPosition(int32_t userKey) {
  if (!HasAreaNumber() || userKey < 0) return -1;
  if (EzyLastReadRecordSize == 0 && userKey > 0) {
    Finish(dos::Status(kNoLastReadRecord, "find the last-read record in", LastReadFilePath()));
    return -1;
  }
  return LastReadOffset(userKey, EzyLastReadRecordSize, area_);
}

int32_t EzyMsgBase::GetLastRead(int32_t userKey) {
  const int64_t at = LastReadPosition(userKey);
  if (at < 0) return 0;
  uint8_t word[kLastReadWordSize] = {0, 0};
  const std::string path = LastReadFilePath();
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
  const std::string path = LastReadFilePath();
  Finish(dos::StatusOf(WriteFileAt(path, w.Data().data(), kLastReadWordSize, at), "write", path));
}

}  // namespace msgbase
