// Creating, opening, locking and closing a Squish base; the base header and the index.
#include <algorithm>
#include <new>

#include "dos/errors.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "fidoutil/byte_codec.h"
#include "fidoutil/text.h"
#include "msgbase/shared_file.h"
#include "msgbase/squish/squish_msg_base.h"

namespace msgbase {

using namespace squish;

// Makes the data file first and then the two files beside it. Each later step runs only while rc
// is 0, so the first failure is the one returned. An object that has its data file open refuses
// with kBaseIsOpen before touching the disk.
uint16_t SquishMsgBase::CreateBase(uint16_t maxMessages, uint16_t keepDays) {
  const std::string data = FileName(kDataExt);
  if (dataFile_.IsOpen()) return Finish(dos::Status(kBaseIsOpen, "create", data));
  std::string directory = dos::DirectoryPart(basePath_);
  if (!directory.empty()) MakePath(directory);  // a failure shows in the creation below
  BaseHeader header;
  header.baseName = fido::CutTo(basePath_, kBaseNameWidth);
  header.maxMsgs = maxMessages;
  header.keepDays = keepDays;
  const std::string bytes = EncodeBaseHeader(header);
  // Only a missing ".sqd" is made: a base another program created meanwhile keeps its messages.
  dos::File file;
  int rc = file.CreateNew(data).Code();
  if (rc == 0) {
    rc = Record(file.Write(bytes.data(), bytes.size()));
    // The file is closed even after a failed write; the close error counts only when the write
    // succeeded.
    if (int closed = Record(file.Close()); rc == 0) rc = closed;
  } else if (rc == dos::kFileExists) {
    rc = 0;
  } else {
    Record(rc, "create", data);
  }
  for (std::string_view extension : {kIndexExt, kLastReadExt}) {
    const std::string name = FileName(extension);
    if (rc == 0) rc = Record(WriteFileAt(name, nullptr, 0), "create", name);
  }
  return Finish(rc, "create", data);
}

// The length field is read on its own first, because it decides how many bytes ReadBaseHeader then
// reads and how many WriteBaseHeader later writes.
uint16_t SquishMsgBase::OpenSqd() {
  if (dataFile_.IsOpen()) return 0;
  const std::string data = FileName(kDataExt);
  if (uint16_t rc = Finish(ResetRetry(dataFile_, data, OpenMode::kReadWriteDenyNone))) return rc;
  uint8_t field[2] = {0, 0};
  size_t got = 0;
  int rc = dataFile_.ReadAt(kBaseLengthOffset, field, sizeof field, got).Code();
  // A read cut short by the end of the file still has code 0, so the byte count is what tells a
  // truncated header.
  if (rc == 0 && got < sizeof field) rc = dos::kReadPastEnd;
  if (rc != 0) return Finish(dos::Status(rc, "read", data));
  // The field is stored low byte first: the bytes 2C 01 give 300.
  const size_t length = BaseHeaderLength(static_cast<uint16_t>(field[0] | (field[1] << 8)));
  if (length > kBaseHeaderMaxSize || length < kBaseHeaderMinSize) {
    return Finish(dos::Status(kBadBaseHeader, "read the base header of", data));
  }
  headerLength_ = length;
  return ReadBaseHeader();
}

uint16_t SquishMsgBase::OpenSqi() {
  if (indexFile_.IsOpen()) return 0;
  return Finish(ResetRetry(indexFile_, FileName(kIndexExt), OpenMode::kReadWriteDenyNone));
}

uint16_t SquishMsgBase::CloseSqd() {
  const std::string name = dataFile_.PathText();
  return Record(dataFile_.Close());
}

uint16_t SquishMsgBase::CloseSqi() {
  const std::string name = indexFile_.PathText();
  return Record(indexFile_.Close());
}

uint16_t SquishMsgBase::OpenBase() {
  lockLevel_ = 0;
  lockHeld_ = false;
  // With no known header, the first LockBase cannot take its shortcut and loads the index again
  // under the lock.
  knownHeader_.clear();
  freeCache_.Reset(false);
  ordinal_ = 0;
  if (!dos::Exists(FileName(kIndexExt)) && BaseExists()) {
    if (const uint16_t rc = RebuildIndex(); rc != 0) {
      (void)CloseSqd();
      return rc;
    }
  }
  if (OpenSqi() != 0) return Finish(kIndexNotOpen, "open", FileName(kIndexExt));
  // The index takes as many records as the base header counts messages.
  if (const uint16_t rc = OpenSqd(); rc != 0) return rc;
  ReadIndex();
  ClearLastStatus();
  return 0;
}

// However deeply the lock is nested, it is released once. That comes before the closes, since
// ReleaseLock writes the header and the index through the open files.
uint16_t SquishMsgBase::CloseBase() {
  uint16_t first = 0;
  if (lockLevel_ > 0) {
    lockLevel_ = 0;
    first = ReleaseLock();
  }
  // Both closes run while the list is built, data file first, so a failure of one does not keep
  // the other open. The earliest error is returned.
  for (uint16_t rc : {CloseSqd(), CloseSqi()}) {
    if (first == 0) first = rc;
  }
  indexLoaded_ = false;
  index_.clear();
  return Finish(first, "close", FileName(kDataExt));
}

// Decodes into a local header and assigns the members only after every check, so a refused header
// leaves the previous one in force.
uint16_t SquishMsgBase::ReadBaseHeader() {
  std::string bytes(headerLength_, '\0');
  size_t got = 0;
  int rc = dataFile_.ReadAt(0, bytes.data(), bytes.size(), got).Code();
  if (rc == 0 && got < bytes.size()) rc = dos::kReadPastEnd;
  if (rc != 0) return Finish(dos::Status(rc, "read", dataFile_.PathText()));
  BaseHeader header;
  DecodeBaseHeader(bytes, header);
  if (header.frameHeaderSize == 0)
    header.frameHeaderSize = static_cast<uint16_t>(frameHeaderLength_);
  // A shorter frame header would put the message header record over the frame's own fields.
  const dos::Status damaged(kBadBaseHeader, "read the base header of", dataFile_.PathText());
  if (header.frameHeaderSize < kFrameHeaderSize) return Finish(damaged);
  // A header said to be longer than the place where frames begin would overwrite them when it is
  // written back.
  for (uint32_t frame : {header.beginFrame, header.lastFrame, header.freeFrame,
                         header.lastFreeFrame, header.endFrame}) {
    // 0 means no such frame and passes. With a header length of 256, a free frame at 100 is
    // refused.
    if (frame != 0 && frame < headerLength_) return Finish(damaged);
  }
  header_ = std::move(header);
  frameHeaderLength_ = header_.frameHeaderSize;
  // The raw bytes are kept for LockBase, which compares them with the header this object last
  // wrote.
  diskHeader_ = std::move(bytes);
  ClearLastStatus();
  return 0;
}

uint16_t SquishMsgBase::WriteBaseHeader() {
  // An index that failed to load says nothing about the count, so the header then keeps the number
  // it had.
  if (indexLoaded_) header_.numMsgs = static_cast<uint32_t>(index_.size());
  std::string bytes = EncodeBaseHeader(header_);
  // The written block has exactly the length that ReadBaseHeader reads, so it stays clear of the
  // frames and can be compared byte for byte later.
  bytes.resize(headerLength_, '\0');
  if (dos::Status s = dataFile_.WriteAt(0, bytes.data(), bytes.size()); !s.Ok()) return Finish(s);
  knownHeader_ = std::move(bytes);
  ClearLastStatus();
  return 0;
}

// Only the outermost call locks byte 0 and looks at the disk; nested calls just raise the level,
// and each needs its own UnlockBase.
bool SquishMsgBase::LockBase() {
  if (lockLevel_ > 0) {
    ++lockLevel_;
    return true;
  }
  if (Finish(dos::StatusOf(LockRangeRetry(dataFile_, 0, 1), "lock", dataFile_.PathText())) != 0) {
    return false;
  }
  if (ReadBaseHeader() != 0) {
    // The level is still 0 here, so UnlockBase would do nothing and the byte must be released
    // directly.
    UnlockRange(dataFile_, 0, 1);
    return false;
  }
  int64_t indexBytes = -1;
  (void)indexFile_.Size(indexBytes);
  // The same header bytes and the same index size mean that the index and the free frame cache in
  // memory can be kept.
  const bool unchanged = indexLoaded_ && !knownHeader_.empty() && diskHeader_ == knownHeader_ &&
                         indexBytes == indexFileBytes_;
  if (unchanged) {
    // Only hashes could differ (a header rewrite by another program changes nothing else).
    indexFresh_ = false;
  } else {
    ReadIndex();
    freeCache_.Reset(false);
    // A UMSGID is never given twice, even when the header's counter was damaged.
    if (indexLoaded_ && header_.nextUmsgid <= GetMaxUmsgid())
      header_.nextUmsgid = UmsgidAfter(GetMaxUmsgid());
  }
  // Set only after ReadIndex, which takes the message count from the file while this is false and
  // from header_ afterwards.
  lockHeld_ = true;
  lockLevel_ = 1;
  return true;
}

bool SquishMsgBase::UnlockBase() {
  if (lockLevel_ == 0) return false;
  if (--lockLevel_ > 0) return true;
  return ReleaseLock() == 0;
}

// Header and index are written before the byte is unlocked. A failed write does not stop the
// unlock, and the first error is returned.
uint16_t SquishMsgBase::ReleaseLock() {
  // The next writer re-reads both right after taking the lock.
  uint16_t first = WriteBaseHeader();
  if (uint16_t rc = WriteIndex(); first == 0) first = rc;
  const std::string data = dataFile_.PathText();
  if (uint16_t rc = Record(UnlockRange(dataFile_, 0, 1), "unlock", data); first == 0) first = rc;
  lockHeld_ = false;
  return Finish(first, "unlock", data);
}

// Every early return leaves indexLoaded_ false and the index empty, which keeps WriteIndex from
// writing it over the file.
uint16_t SquishMsgBase::ReadIndex() {
  indexLoaded_ = false;
  index_.clear();
  indexChangedFrom_ = indexChangedTo_ = 0;
  int64_t size = 0;
  const std::string name = indexFile_.PathText();
  if (dos::Status s = indexFile_.Size(size); !s.Ok()) return Finish(s);
  // Under the lock the count in memory is the newest; it may not be written yet.
  uint32_t inUse = header_.numMsgs;
  if (!lockHeld_) {
    uint8_t count[4] = {};
    size_t got = 0;
    int rc = dataFile_.ReadAt(kBaseNumMsgsOffset, count, sizeof count, got).Code();
    if (rc == 0 && got < sizeof count) rc = dos::kReadPastEnd;
    if (rc != 0) return Finish(dos::Status(rc, "read the message count of", dataFile_.PathText()));
    inUse = fido::ByteReader(count, sizeof count).U32();
  }
  try {
    // The smaller of the two counts wins: three whole records and 5 stray bytes load as 3, even
    // when the header claims 1000 messages.
    const size_t inIndex = std::min<uint64_t>(static_cast<uint64_t>(size) / kIndexRecordSize, inUse);
    std::string bytes(inIndex * kIndexRecordSize, '\0');
    size_t got = 0;
    if (dos::Status s = indexFile_.ReadAt(0, bytes.data(), bytes.size(), got); !s.Ok()) {
      return Finish(s);
    }
    // The file may have shrunk since its size was taken, so only whole records that were really
    // read are decoded.
    std::string_view records(bytes.data(), got - got % kIndexRecordSize);
    index_.resize(records.size() / kIndexRecordSize);
    for (size_t i = 0; i < index_.size(); ++i) {
      index_[i] = DecodeIndexRecord(records.substr(i * kIndexRecordSize, kIndexRecordSize));
    }
  } catch (const std::bad_alloc&) {
    index_.clear();
    return Finish(dos::Status(kNoIndex, "load the index", name));
  }
  // This is the full file size, stray bytes and surplus records included, so that WriteIndex knows
  // to cut them off.
  indexFileBytes_ = size;
  indexLoaded_ = true;
  indexFresh_ = true;
  ClearLastStatus();
  return 0;
}

// Under the lock the index in memory may hold changes not yet written, and reading the file would
// lose them.
void SquishMsgBase::RefreshIndex() {
  if (!lockHeld_) ReadIndex();
}

// Keeps one half-open range that covers all changes: [2, 3) followed by [7, 9) becomes [2, 9), and
// the records between are rewritten too.
void SquishMsgBase::MarkIndexChanged(size_t from, size_t to) {
  if (from >= to) return;
  if (indexChangedFrom_ >= indexChangedTo_) {
    indexChangedFrom_ = from;
    indexChangedTo_ = to;
  } else {
    indexChangedFrom_ = std::min(indexChangedFrom_, from);
    indexChangedTo_ = std::max(indexChangedTo_, to);
  }
}

uint16_t SquishMsgBase::WriteIndex() {
  const std::string name = indexFile_.PathText();
  if (!indexLoaded_) return Finish(dos::Status(kNoIndex, "write", name));
  const int64_t wanted = static_cast<int64_t>(index_.size() * kIndexRecordSize);
  // Records the file lacks are written too.
  if (indexFileBytes_ < wanted) {
    // With 3 records in the file and 5 in memory, records 3 and 4 are marked. The division rounds
    // down, so a partly written record is rewritten from its start.
    MarkIndexChanged(static_cast<size_t>(indexFileBytes_) / kIndexRecordSize, index_.size());
  }
  // Deletions may have shortened the index since the range was marked.
  const size_t to = std::min(indexChangedTo_, index_.size());
  if (indexChangedFrom_ < to) {
    std::string bytes;
    bytes.reserve((to - indexChangedFrom_) * kIndexRecordSize);
    for (size_t i = indexChangedFrom_; i < to; ++i) bytes += EncodeIndexRecord(index_[i]);
    const int64_t at = static_cast<int64_t>(indexChangedFrom_ * kIndexRecordSize);
    if (dos::Status s = indexFile_.WriteAt(at, bytes.data(), bytes.size()); !s.Ok()) {
      return Finish(s);
    }
    // A write in the middle does not lengthen the file, hence the larger of the two.
    indexFileBytes_ = std::max(indexFileBytes_, at + static_cast<int64_t>(bytes.size()));
  }
  // Reached only when the write succeeded; after a failure the range stays marked for the next
  // attempt.
  indexChangedFrom_ = indexChangedTo_ = 0;
  // The cut follows the write, so the records that moved down are already in place before the old
  // tail goes.
  if (indexFileBytes_ > wanted) {
    if (!indexFile_.Truncate(wanted).Ok()) {
      return Finish(dos::Status(kIndexPositionFailed, "cut", name));
    }
    indexFileBytes_ = wanted;
  }
  ClearLastStatus();
  return 0;
}

// Reads the file by name and needs no open base. It gives the count last written to disk, without
// changes still held under the lock, and 0 when the read fails.
int32_t SquishMsgBase::GetMsgCount() {
  uint8_t head[kBaseNumMsgsOffset + 4] = {};
  if (ReadFileAt(FileName(kDataExt), head, sizeof head) != 0) return 0;
  fido::ByteReader r(head, sizeof head);
  r.Skip(kBaseNumMsgsOffset);
  return static_cast<int32_t>(r.U32());
}

}  // namespace msgbase
