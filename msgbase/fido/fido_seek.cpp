// FidoMsgBase: moving between messages, the search by addressee, deleting, last-read numbers.
#include <algorithm>

#include "dos/fsops.h"
#include "fidoutil/text.h"
#include "msgbase/fido/fido_format.h"
#include "msgbase/fido/fido_msg_base.h"
#include "msgbase/shared_file.h"

namespace msgbase {

namespace ff = fido_format;

namespace {

// Last-read words are kept for user records up to this one; a larger key would make a file of
// gigabytes out of one bad number.
constexpr int32_t kMaxLastReadKey = 0xFFFF;

}  // namespace

// A message's position is its number, so a saved position stays right when other messages are
// deleted.
int32_t FidoMsgBase::GetMsgPos() { return current_; }
void FidoMsgBase::SetMsgPos(int32_t position) { current_ = position; }

// Steps to just below the wanted number so that SeekNext can land on it: 5 sets 4, and the search
// begins at 5. Numbers below 1 count as 1.
void FidoMsgBase::SeekFirst(int32_t number) {
  current_ = std::max(number, 1) - 1;
  SeekNext();
}

// With 3 and 7 present, a start at 3 runs through 4, 5 and 6 to 7. Past the last number current_
// becomes 0, which SeekFound reads as nothing found; another call would begin again at 1.
void FidoMsgBase::SeekNext() {
  int32_t n = std::max(current_, 0) + 1;
  while (!present_.Has(n) && n <= ff::kLastNumber) ++n;
  current_ = present_.Has(n) ? n : 0;
}

void FidoMsgBase::SeekPrior() {
  // The clamp lets a position beyond the range start at the last number. From 0 this gives -1,
  // which the max below turns back into 0.
  int32_t n = std::min(current_, ff::kLastNumber + 1) - 1;
  while (!present_.Has(n) && n > 0) --n;
  current_ = std::max(n, 0);
}

bool FidoMsgBase::SeekFound() { return current_ != 0; }

void FidoMsgBase::SeekFirstTo(const std::string& name1, const std::string& name2) {
  // The stored name is read at most kNameWidth long, so a longer search name must be cut the same
  // way to match.
  searchName1_ = fido::UpperText(fido::CutTo(name1, ff::kNameWidth));
  searchName2_ = fido::UpperText(fido::CutTo(name2, ff::kNameWidth));
  current_ = 0;
  SeekNextTo();
}

void FidoMsgBase::SeekNextTo() {
  SeekFirst(current_ + 1);
  while (SeekFound()) {
    // The name and the received mark come from the opened message, so each candidate is loaded. On
    // a match its header is therefore ready for the caller.
    ReadHeader();
    const std::string to = fido::UpperText(GetToName());
    if ((to == searchName1_ || to == searchName2_) && !IsReceived()) return;
    SeekNext();
  }
}

bool FidoMsgBase::SeekToFound() { return SeekFound(); }

int32_t FidoMsgBase::GetHighMsgNumber() { return present_.Highest(); }
uint16_t FidoMsgBase::GetBoardNumber() { return 0; }
uint16_t FidoMsgBase::RewriteHeader() { return 0; }
int32_t FidoMsgBase::GetMsgCount() { return present_.Count(); }

uint16_t FidoMsgBase::DeleteMessage() {
  if (reading_) {
    file_.Close();
    reading_ = false;
  }
  const dos::Status deleted = dos::Delete(MessagePath(current_));
  // The number is unmarked only once the file is gone, so a failed delete leaves the message
  // reachable. current_ is kept, and SeekNext goes on from there.
  if (deleted.Ok()) present_.Set(current_, false);
  return Finish(deleted);
}

int32_t FidoMsgBase::GetLastRead(int32_t userKey) {
  if (userKey < 0 || userKey > kMaxLastReadKey) return 0;
  const std::string path = directory_ + ff::kLastReadName;
  const int64_t offset = 2 * static_cast<int64_t>(userKey);
  // User 3 has the word at offset 6, so the file must hold 8 bytes; a shorter one has no entry for
  // that user and gives 0.
  if (FileSizeByName(path) < offset + 2) return 0;
  uint8_t word[2] = {0, 0};
  if (ReadFileAt(path, word, sizeof word, offset) != 0) return 0;
  return word[0] | (word[1] << 8);
}

void FidoMsgBase::SetLastRead(int32_t userKey, int32_t number) {
  if (userKey < 0 || userKey > kMaxLastReadKey) return;
  const std::string path = directory_ + ff::kLastReadName;
  const int64_t offset = 2 * static_cast<int64_t>(userKey);
  if (FileSizeByName(path) < offset + 2 && Record(ExtendFile(path, offset + 2), "extend", path)) {
    return;
  }
  uint8_t word[2] = {0, 0};
  // A word that cannot be read is not overwritten either.
  if (Record(ReadFileAt(path, word, sizeof word, offset), "read", path) != 0) return;
  // Low byte first, as GetLastRead expects: 300 is stored as 0x2C 0x01.
  word[0] = static_cast<uint8_t>(number);
  word[1] = static_cast<uint8_t>(number >> 8);
  Finish(WriteFileAt(path, word, sizeof word, offset), "write", path);
}

}  // namespace msgbase
