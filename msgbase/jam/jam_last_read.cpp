// The last-read records of ".jlr", one per user: found by the user key in UserID, or by the user
// name's CRC in UserCRC, which is how other readers look them up.
#include <string_view>

#include "msgbase/jam/jam_msg_base.h"
#include "msgbase/shared_file.h"

namespace msgbase {

using namespace jam;

// Looks for the user's record in two ways during one pass: a match on userKey wins, and the first
// record with the name's CRC is used only when the whole file holds no such key. With neither, the
// result is still 0 but index stays -1, so callers must test index before they use the record.
uint16_t JamMsgBase::FindLastRead(dos::File& file, uint32_t userKey, int64_t& index,
                                  LastReadRecord& record) {
  index = -1;
  const bool named = !lastReadUser_.empty();
  const uint32_t nameCrc = NameCrc(lastReadUser_);
  int64_t nameIndex = -1;
  LastReadRecord nameRecord;
  std::string batch(kLastReadBatch * kLastReadRecordSize, '\0');
  // The step is in records, not bytes: 250 records are read as 100, 100 and 50, and the short
  // third batch ends the loop. With exactly 200, a third read that gets nothing ends it.
  for (int64_t first = 0;; first += static_cast<int64_t>(kLastReadBatch)) {
    size_t got = 0;
    if (uint16_t rc = Record(file.ReadAt(first * static_cast<int64_t>(kLastReadRecordSize),
                                         batch.data(), batch.size(), got))) {
      return rc;
    }
    size_t records = got / kLastReadRecordSize;
    for (size_t i = 0; i < records; ++i) {
      LastReadRecord r = DecodeLastRead(std::string_view(batch).substr(i * kLastReadRecordSize));
      // The last match of a batch wins.
      if (r.userId == userKey) {
        index = first + static_cast<int64_t>(i);
        record = r;
      } else if (named && nameIndex < 0 && r.userCrc == nameCrc) {
        nameIndex = first + static_cast<int64_t>(i);
        nameRecord = r;
      }
    }
    if (index >= 0) return 0;
    if (records < kLastReadBatch) break;
  }
  if (nameIndex >= 0) {
    index = nameIndex;
    record = nameRecord;
  }
  return 0;
}

// Answers 0 alike for a file that cannot be opened, a failed read and a user without a record.
int32_t JamMsgBase::GetLastRead(int32_t userKey) {
  dos::File file;
  const std::string name = FileName(kLastReadExt);
  if (Finish(ResetRetry(file, name, OpenMode::kReadWriteDenyNone)) != 0) {
    return 0;
  }
  int64_t index = -1;
  LastReadRecord record;
  const uint16_t rc =
      Finish(FindLastRead(file, static_cast<uint32_t>(userKey), index, record), "read", name);
  (void)file.Close();
  return rc == 0 && index >= 0 ? static_cast<int32_t>(record.highReadMsg) : 0;
}

// A record found by name alone is taken over: it gets this key, so the next lookup finds it by
// key. Both marks are set to the number, so the high mark can also go down.
void JamMsgBase::SetLastRead(int32_t userKey, int32_t number) {
  dos::File file;
  const std::string name = FileName(kLastReadExt);
  // A missing ".jlr" stores nothing.
  if (Finish(ResetRetry(file, name, OpenMode::kReadWriteDenyNone)) != 0) {
    return;
  }
  uint32_t key = static_cast<uint32_t>(userKey);
  int64_t index = -1;
  LastReadRecord record;
  uint16_t rc = FindLastRead(file, key, index, record);
  if (rc == 0 && index < 0) {
    int64_t size = 0;
    rc = Record(file.Size(size));
    // A torn record at the end is overwritten, so records stay aligned.
    index = size / static_cast<int64_t>(kLastReadRecordSize);
    record = LastReadRecord{key, key, 0, 0};
  }
  if (rc == 0) {
    record.userId = key;
    if (!lastReadUser_.empty()) record.userCrc = NameCrc(lastReadUser_);
    record.lastReadMsg = static_cast<uint32_t>(number);
    record.highReadMsg = static_cast<uint32_t>(number);
    std::string bytes = EncodeLastRead(record);
    rc = Record(file.WriteAt(index * static_cast<int64_t>(kLastReadRecordSize), bytes.data(),
                             bytes.size()));
  }
  // The file is closed after a failure too, but a close error is kept only when nothing failed
  // before it.
  if (uint16_t closed = Record(file.Close()); rc == 0) rc = closed;
  Finish(rc, "write", name);
}

}  // namespace msgbase
