// Last-read records: lastread.bbs in the base directory, record k for user key k, one entry per
// board.
#include "msgbase/hudson/hudson_msg_base.h"
#include "msgbase/shared_file.h"

namespace msgbase {

using namespace hudson;

namespace {

// Where record `key` ends; 0 for a key that names no record.
int64_t RecordEnd(int32_t key) {
  // Key 0 ends at 400 and key 2 at 1200, its record starting at 800. The key is widened before 1
  // is added, so the largest key does not overflow.
  return key < 0 ? 0 : (int64_t{key} + 1) * static_cast<int64_t>(kLastReadRecordSize);
}

}  // namespace

void HudsonMsgBase::ReadLastReadRecord(int32_t userKey, LastReadRecord& record) {
  record.fill(0);
  int64_t end = RecordEnd(userKey);
  std::string path = PathOf(kLastReadFileName);
  // A file too short for this key means that nothing was stored for the user, so the zeros stand
  // and no read is tried.
  if (end == 0 || FileSizeByName(path) < end) return;
  std::string bytes(kLastReadRecordSize, '\0');
  if (Record(ReadFileAt(path, bytes.data(), bytes.size(), end - kLastReadRecordSize), "read",
             path) != 0) {
    return;
  }
  record = DecodeLastRead(bytes);
}

int32_t HudsonMsgBase::GetLastRead(int32_t userKey) {
  LastReadRecord record;
  ReadLastReadRecord(userKey, record);
  const uint16_t* entry = BoardEntry(record, board_);
  return entry != nullptr ? *entry : 0;
}

void HudsonMsgBase::SetLastRead(int32_t userKey, int32_t number) {
  int64_t end = RecordEnd(userKey);
  // BoardEntry gives nullptr for a board outside the table, and its result is used unchecked
  // below, so such a board must stop here.
  if (end == 0 || !IsBoardNumber(board_)) return;
  std::string path = PathOf(kLastReadFileName);
  if (FileSizeByName(path) < end) {
    if (Record(ExtendFile(path, end), "extend", path) != 0) return;
  }
  // The whole record is read first so that the user's entries for the other boards are written
  // back unchanged.
  std::string bytes(kLastReadRecordSize, '\0');
  if (Record(ReadFileAt(path, bytes.data(), bytes.size(), end - kLastReadRecordSize), "read",
             path) != 0) {
    return;
  }
  LastReadRecord record = DecodeLastRead(bytes);
  *BoardEntry(record, board_) = static_cast<uint16_t>(number);
  Finish(WriteFileAt(path, EncodeLastRead(record).data(), kLastReadRecordSize,
                     end - kLastReadRecordSize),
         "write", path);
}

}  // namespace msgbase
