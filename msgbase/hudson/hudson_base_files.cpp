// The base files: checking, creating, opening and closing them, the update lock with the base
// information it guards, and the whole-base queries.
#include <algorithm>
#include <initializer_list>

#include "dos/errors.h"
#include "dos/fsops.h"
#include "msgbase/hudson/hudson_file_io.h"
#include "msgbase/hudson/hudson_msg_base.h"
#include "msgbase/shared_file.h"

namespace msgbase {

using namespace hudson;

namespace {

// The files that hold the messages themselves, beside msginfo.bbs.
constexpr const char* kMessageFileNames[] = {kHeaderFileName, kTextFileName, kIndexFileName,
                                             kToIndexFileName};

// Records read at a time when msgidx.bbs is scanned.
constexpr size_t kIndexScanRecords = 250;

}  // namespace

HudsonMsgBase::~HudsonMsgBase() {
  if (locked_) UnlockBase();
}

uint16_t HudsonMsgBase::CheckFiles() {
  if (!FileExistsByName(PathOf(kInfoFileName))) return 1;
  for (const char* name : kMessageFileNames) {
    if (!FileExistsByName(PathOf(name))) return 1;
  }
  int64_t headers =
      FileSizeByName(PathOf(kHeaderFileName)) / static_cast<int64_t>(kHeaderRecordSize);
  int64_t indexes = FileSizeByName(PathOf(kIndexFileName)) / static_cast<int64_t>(kIndexRecordSize);
  int64_t addressees =
      FileSizeByName(PathOf(kToIndexFileName)) / static_cast<int64_t>(kToIndexRecordSize);
  if (FileSizeByName(PathOf(kInfoFileName)) != static_cast<int64_t>(kInfoRecordSize) ||
      indexes != headers || addressees != headers) {
    return 2;
  }
  return 0;
}

bool HudsonMsgBase::BaseExists() { return CheckFiles() != 1; }

uint16_t HudsonMsgBase::CreateBase(uint16_t, uint16_t) {
  // An area text that names no board ("1/srv/...") must not leave a folder made from its rest.
  if (!IsBoardNumber(board_)) return Finish(kNoSuchBoard, "create board of", PathOf(kInfoFileName));
  return Finish(CreateFiles(), "create", PathOf(kInfoFileName));
}

uint16_t HudsonMsgBase::CreateFiles() {
  if (!directory_.empty() && !MakePath(directory_)) {
    return Record(dos::kPathNotFound, "create folder", directory_);
  }
  // A base that lost one of its files is reported, not emptied. Messages are stored only once
  // msginfo.bbs is there, so when it has appeared meanwhile another writer created the base.
  for (const char* name : kMessageFileNames) {
    if (FileSizeByName(PathOf(name)) > 0) {
      if (FileExistsByName(PathOf(kInfoFileName))) return 0;
      return Record(kFilesInconsistent, "find", PathOf(kInfoFileName));
    }
  }
  // Only files that do not exist are made, so a writer that created the base a moment ago, and
  // may be storing into it already, keeps what it wrote.
  for (const char* name : kMessageFileNames) {
    dos::File file;
    const int created = file.CreateNew(PathOf(name)).Code();
    if (created != dos::kFileExists && Record(created, "create", PathOf(name)) != 0) return created;
  }
  // The information record comes last, whole and durable, so whoever finds msginfo.bbs finds a
  // complete base.
  if (FileExistsByName(PathOf(kInfoFileName))) return 0;
  BaseInfo fresh;
  fresh.lowMsg = 1;
  return Record(PlaceWholeFile(directory_, PathOf(kInfoFileName), EncodeBaseInfo(fresh)));
}

uint16_t HudsonMsgBase::OpenBase() {
  if (!IsBoardNumber(board_)) return Finish(kNoSuchBoard, "open board of", PathOf(kInfoFileName));
  uint16_t result = 0;
  if (!open_) {
    uint16_t check = CheckFiles();
    if (check == 1) {
      result = CreateBase(100, 100);
      if (result != 0) return result;
    }
    const std::initializer_list<std::pair<dos::File*, const char*>> files = {
        {&indexFile_, kIndexFileName},
        {&toIndexFile_, kToIndexFileName},
        {&textFile_, kTextFileName},
        {&headerFile_, kHeaderFileName},
        {&infoFile_, kInfoFileName}};
    for (const auto& [file, name] : files) {
      const dos::Status opened = ResetRetry(*file, PathOf(name), OpenMode::kReadWriteDenyNone);
      if (result == 0) result = Record(opened);
    }
    if (result == 0 && check == 2) result = ConfirmInconsistency();
  }
  // Under this object's lock the copy is newer than the file: it holds the counters to write back.
  if (result == 0 && !locked_ && ReadInfo() != 0) result = kInfoUnreadable;
  open_ = result == 0;
  if (!open_) {
    for (dos::File* file : {&indexFile_, &toIndexFile_, &textFile_, &headerFile_, &infoFile_}) {
      (void)file->Close();
    }
    locked_ = false;
  }
  return Finish(result, "open", PathOf(kInfoFileName));
}

uint16_t HudsonMsgBase::ConfirmInconsistency() {
  // The sizes were read without the lock, perhaps between two appends of another writer's store.
  // Under the lock no store is under way, so a mismatch then is real.
  uint16_t code = LockRangeRetry(infoFile_, kLockOffset, kLockLength);
  if (code == dos::kLockViolation) return Record(kLockNotTaken, "lock", infoFile_.PathText());
  if (code != 0) return Record(code, "lock", infoFile_.PathText());
  // Without a whole information record nothing tells a dead writer's records from damage.
  if (ReadInfo() == 0) code = CutOffDeadStore(info_.highMsg);
  uint16_t check = CheckFiles();
  uint16_t unlockCode =
      Record(UnlockRange(infoFile_, kLockOffset, kLockLength), "unlock", infoFile_.PathText());
  if (code == 0 && check != 0) {
    code = Record(kFilesInconsistent, "compare the files of", directory_);
  }
  return code != 0 ? code : unlockCode;
}

uint16_t HudsonMsgBase::CutOffDeadStore(uint16_t highMsg) {
  uint32_t headers = 0, addressees = 0, indexes = 0;
  uint16_t code = Record(CountRecords(headerFile_, kHeaderRecordSize, headers));
  if (code == 0) code = Record(CountRecords(toIndexFile_, kToIndexRecordSize, addressees));
  if (code == 0) code = Record(CountRecords(indexFile_, kIndexRecordSize, indexes));
  if (code != 0) return code;
  // A store appends text, header, addressee and index record in that order and raises the
  // counters last: its header one record ahead of the index, numbered above HighMsg.
  if (headers != indexes + 1 || (addressees != indexes && addressees != headers)) return 0;
  std::string bytes;
  code = Record(SeekToRecordOf(headerFile_, indexes, kHeaderRecordSize));
  if (code == 0) code = Record(ReadExactly(headerFile_, kHeaderRecordSize, bytes));
  if (code != 0) return code;
  uint16_t number = DecodeHeader(bytes).msgNum;
  if (number <= highMsg || number == kDeletedMsgNum) return 0;
  // Its text blocks stay: nothing points at them, and the next store starts after them.
  code = Record(headerFile_.Truncate(int64_t{indexes} * kHeaderRecordSize));
  if (code == 0) {
    code = Record(toIndexFile_.Truncate(int64_t{indexes} * kToIndexRecordSize));
  }
  return code;
}

uint16_t HudsonMsgBase::CloseBase() {
  if (!open_) return 0;
  // Counters raised under a lock the caller still holds would be lost with the files.
  uint16_t result = 0;
  if (locked_ && !UnlockBase()) result = LastStatus().Code();
  for (dos::File* file : {&indexFile_, &toIndexFile_, &textFile_, &headerFile_, &infoFile_}) {
    const std::string name = file->PathText();
    uint16_t code = Record(file->Close());
    if (result == 0) result = code;
  }
  open_ = false;
  return Finish(result, "close", PathOf(kInfoFileName));
}

uint16_t HudsonMsgBase::ReadInfo() {
  std::string bytes;
  uint16_t code = Record(SeekToRecordOf(infoFile_, 0, kInfoRecordSize));
  if (code == 0) code = Record(ReadExactly(infoFile_, kInfoRecordSize, bytes));
  if (code == 0) info_ = DecodeBaseInfo(bytes);
  return code;
}

uint16_t HudsonMsgBase::WriteInfo() {
  uint16_t code = Record(SeekToRecordOf(infoFile_, 0, kInfoRecordSize));
  if (code == 0) code = Record(WriteBytes(infoFile_, EncodeBaseInfo(info_)));
  return code;
}

bool HudsonMsgBase::LockBase() {
  if (locked_) return true;
  uint16_t code =
      Record(LockRangeRetry(infoFile_, kLockOffset, kLockLength), "lock", infoFile_.PathText());
  if (code == 0) {
    // Another writer may have stored since the copy was read.
    code = ReadInfo();
    if (code != 0) UnlockRange(infoFile_, kLockOffset, kLockLength);
  }
  locked_ = code == 0;
  return locked_;
}

uint16_t HudsonMsgBase::ReleaseLock() {
  uint16_t code =
      Record(UnlockRange(infoFile_, kLockOffset, kLockLength), "unlock", infoFile_.PathText());
  if (code == 0) locked_ = false;
  return code;
}

bool HudsonMsgBase::UnlockBase() {
  if (!locked_) return true;
  uint16_t code = WriteInfo();
  uint16_t unlockCode = ReleaseLock();
  locked_ = false;
  if (code == 0) code = unlockCode;
  return code == 0;
}

uint16_t HudsonMsgBase::SeekAllToEnd() {
  const std::initializer_list<std::pair<dos::File*, size_t>> files = {
      {&indexFile_, kIndexRecordSize},
      {&toIndexFile_, kToIndexRecordSize},
      {&textFile_, kTextBlockSize},
      {&headerFile_, kHeaderRecordSize}};
  for (const auto& [file, recordSize] : files) {
    // After the last whole record: a record torn by a crash is overwritten, never built upon.
    uint32_t count = 0;
    uint16_t code = Record(CountRecords(*file, recordSize, count));
    if (code == 0) code = Record(SeekToRecordOf(*file, count, recordSize));
    if (code != 0) return code;
  }
  return 0;
}

uint16_t HudsonMsgBase::SeekToRecord(uint16_t record) {
  uint16_t code = Record(SeekToRecordOf(indexFile_, record, kIndexRecordSize));
  if (code == 0) code = Record(SeekToRecordOf(toIndexFile_, record, kToIndexRecordSize));
  if (code == 0) code = Record(SeekToRecordOf(headerFile_, record, kHeaderRecordSize));
  return code;
}

uint16_t HudsonMsgBase::AppendExportRecord(const std::string& listName, uint16_t record) {
  std::string path = PathOf(listName.c_str());
  int64_t size = std::max<int64_t>(FileSizeByName(path), 0);
  int64_t end =
      size / static_cast<int64_t>(kExportRecordSize) * static_cast<int64_t>(kExportRecordSize);
  const uint8_t bytes[kExportRecordSize] = {static_cast<uint8_t>(record),
                                            static_cast<uint8_t>(record >> 8)};
  return Record(WriteFileAt(path, bytes, sizeof bytes, end), "write", path);
}

uint32_t HudsonMsgBase::IndexRecordCount() {
  if (directory_.empty()) return 0;
  int64_t size = FileSizeByName(PathOf(kIndexFileName));
  return size > 0 ? static_cast<uint32_t>(size / static_cast<int64_t>(kIndexRecordSize)) : 0;
}

uint16_t HudsonMsgBase::GetTotalMsgs() { return info_.totalMsgs; }
uint16_t HudsonMsgBase::GetLowMsg() { return info_.lowMsg; }
int32_t HudsonMsgBase::GetHighMsgNumber() { return info_.highMsg; }

int32_t HudsonMsgBase::GetMsgCount() {
  std::string bytes(kInfoRecordSize, '\0');
  if (ReadFileAt(PathOf(kInfoFileName), bytes.data(), bytes.size()) != 0) return 0;
  BaseInfo fresh = DecodeBaseInfo(bytes);
  const uint16_t* active = BoardEntry(fresh.activeMsgs, board_);
  return active != nullptr ? *active : 0;
}

void HudsonMsgBase::HighestPerBoard(std::array<uint16_t, kBoardCount>& highest) {
  highest.fill(0);
  dos::File file;
  if (Record(ResetRetry(file, PathOf(kIndexFileName), OpenMode::kReadDenyNone)) != 0) return;
  std::string bytes;
  while (Record(ReadUpTo(file, kIndexScanRecords * kIndexRecordSize, bytes)) == 0 &&
         bytes.size() >= kIndexRecordSize) {
    for (size_t at = 0; at + kIndexRecordSize <= bytes.size(); at += kIndexRecordSize) {
      IndexRecord record = DecodeIndexRecord(std::string_view(bytes).substr(at, kIndexRecordSize));
      uint16_t* entry = BoardEntry(highest, record.board);
      if (record.msgNum != kDeletedMsgNum && entry != nullptr) {
        *entry = std::max(*entry, record.msgNum);
      }
    }
  }
  (void)file.Close();
}

}  // namespace msgbase
