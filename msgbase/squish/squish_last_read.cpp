// Last-read numbers: ".sql" holds one 32-bit UMSGID per user record number.
#include "fidoutil/byte_codec.h"
#include "msgbase/shared_file.h"
#include "msgbase/squish/squish_msg_base.h"

namespace msgbase {

using namespace squish;

// The result 0 covers a negative key, a file too short to hold the record and a failed read, so
// callers can't tell these from a stored 0.
int32_t SquishMsgBase::GetLastRead(int32_t userKey) {
  if (userKey < 0) return 0;
  const std::string name = FileName(kLastReadExt);
  // Widened before multiplying, as a large key times 4 would overflow 32 bits. Key 3 gives offset
  // 12, so the file must hold 16 bytes.
  const int64_t at = int64_t{userKey} * int64_t{kLastReadRecordSize};
  if (FileSizeByName(name) < at + int64_t{kLastReadRecordSize}) return 0;
  char bytes[kLastReadRecordSize] = {};
  if (Finish(dos::StatusOf(ReadFileAt(name, bytes, sizeof bytes, at), "read", name)) != 0) return 0;
  fido::ByteReader r(bytes, sizeof bytes);
  return r.I32();
}

void SquishMsgBase::SetLastRead(int32_t userKey, int32_t number) {
  if (userKey < 0) return;
  const std::string name = FileName(kLastReadExt);
  const int64_t at = int64_t{userKey} * int64_t{kLastReadRecordSize};
  // The file is first grown to the record's end: for key 3, a 4-byte file becomes 16 bytes, then
  // bytes 12 to 15 are written.
  if (FileSizeByName(name) < at + int64_t{kLastReadRecordSize}) {
    const int extended = ExtendFile(name, at + int64_t{kLastReadRecordSize});
    if (Finish(dos::StatusOf(extended, "extend", name)) != 0) return;
  }
  fido::ByteWriter w;
  w.I32(number);
  Finish(dos::StatusOf(WriteFileAt(name, w.Data().data(), w.Size(), at), "write", name));
}

}  // namespace msgbase
