// The last-read records of ".jlr", one per user key.
#include <string_view>

#include "msgbase/jam/jam_msg_base.h"
#include "msgbase/shared_file.h"

namespace msgbase {

using namespace jam;

namespace {

uint16_t Code(int rc) { return static_cast<uint16_t>(rc); }

}  // namespace

// Scans in batches of 100 records. `index` stays -1 when the key is absent, and `record` has
// meaning only when it is 0 or more. The first batch with a match ends the search, so later
// batches are not looked at.
uint16_t JamMsgBase::FindLastRead(dos::File& file, uint32_t userKey, int64_t& index,
                                  LastReadRecord& record) {
  index = -1;
  std::string batch(kLastReadBatch * kLastReadRecordSize, '\0');
  for (int64_t first = 0;; first += static_cast<int64_t>(kLastReadBatch)) {
    size_t got = 0;
    if (int rc = file.ReadAt(first * static_cast<int64_t>(kLastReadRecordSize), batch.data(),
                             batch.size(), got)) {
      return Code(rc);
    }
    // Only whole records count, so a torn tail is not decoded. With 250 records the reads give
    // 100, 100 and 50, and the short count ends the loop.
    size_t records = got / kLastReadRecordSize;
    for (size_t i = 0; i < records; ++i) {
      LastReadRecord r = DecodeLastRead(std::string_view(batch).substr(i * kLastReadRecordSize));
      // The last match of a batch wins.
      if (r.userId == userKey) {
        index = first + static_cast<int64_t>(i);
        record = r;
      }
    }
    if (index >= 0 || records < kLastReadBatch) return 0;
  }
}

// 0 stands both for a user without a record and for a failure; lastError_ tells them apart.
int32_t JamMsgBase::GetLastRead(int32_t userKey) {
  dos::File file;
  if (!ResetRetry(file, FileName(kLastReadExt), OpenMode::kReadWriteDenyNone)) {
    lastError_ = LastIoError();
    return 0;
  }
  int64_t index = -1;
  LastReadRecord record;
  lastError_ = FindLastRead(file, static_cast<uint32_t>(userKey), index, record);
  file.Close();
  return lastError_ == 0 && index >= 0 ? static_cast<int32_t>(record.highReadMsg) : 0;
}

void JamMsgBase::SetLastRead(int32_t userKey, int32_t number) {
  dos::File file;
  // A missing ".jlr" stores nothing.
  if (!ResetRetry(file, FileName(kLastReadExt), OpenMode::kReadWriteDenyNone)) {
    lastError_ = LastIoError();
    return;
  }
  uint32_t key = static_cast<uint32_t>(userKey);
  int64_t index = -1;
  LastReadRecord record;
  lastError_ = FindLastRead(file, key, index, record);
  // A new user's record goes after the last whole one: a size of 40 gives index 2, so the write
  // starts at byte 32.
  if (lastError_ == 0 && index < 0) {
    int64_t size = 0;
    lastError_ = Code(file.Size(size));
    // A torn record at the end is overwritten, so records stay aligned.
    index = size / static_cast<int64_t>(kLastReadRecordSize);
    record = LastReadRecord{key, key, 0, 0};
  }
  if (lastError_ == 0) {
    // GetLastRead answers from highReadMsg, so both are set; a lower `number` moves the user back.
    record.lastReadMsg = static_cast<uint32_t>(number);
    record.highReadMsg = static_cast<uint32_t>(number);
    std::string bytes = EncodeLastRead(record);
    lastError_ = Code(file.WriteAt(index * static_cast<int64_t>(kLastReadRecordSize), bytes.data(),
                                   bytes.size()));
  }
  // The close runs whatever happened before, but its code counts only when no earlier step failed.
  if (uint16_t closed = Code(file.Close()); lastError_ == 0) lastError_ = closed;
}

}  // namespace msgbase
