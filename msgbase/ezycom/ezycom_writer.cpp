// Building a message and appending it to the area; rewriting and deleting a stored header.
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>

#include "dos/errors.h"
#include "fidoutil/byte_codec.h"
#include "fidoutil/date_text.h"
#include "fidoutil/date_time.h"
#include "fidoutil/text.h"
#include "msgbase/ezycom/ezycom_msg_base.h"
#include "msgbase/shared_file.h"

namespace msgbase {

using namespace ezycom;

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
// The CR and NUL that close every stored text always find room in the buffer.
constexpr size_t kClosingBytes = 2;

// A writer holds the text file only while it appends one message, so the wait for it goes in
// short steps; in all it lasts as long as a wait for a byte-range lock.
constexpr std::chrono::milliseconds kAppendRetryPause{2};
constexpr int kAppendAttempts = kRetryCount * static_cast<int>(kLockRetryDelay / kAppendRetryPause);

// Opens the text file for appending, deny-write, waiting while another writer holds it.
int OpenForAppend(dos::File& file, const std::string& path) {
  int code = file.Open(path, dos::Access::kReadWrite, dos::Share::kDenyWrite).Code();
  for (int attempt = 1; attempt < kAppendAttempts && code == dos::kSharingViolation; ++attempt) {
    std::this_thread::sleep_for(kAppendRetryPause);
    code = file.Open(path, dos::Access::kReadWrite, dos::Share::kDenyWrite).Code();
  }
  return code;
}

}  // namespace

void EzyMsgBase::StartNewMessage() {
  header_.Clear();
  MessageHeader& h = Fields();
  h = MessageHeader{};
  newText_.clear();
  textCut_ = false;
  lastWasCr_ = false;
  LineOpen = false;
  const fido::PackedDateTime now = fido::CurrentPackedTime();
  h.date = fido::PackedToDateText(now);
  h.time = fido::CutTo(fido::PackedToTimeText(now), kTimeTextLength);
}

void EzyMsgBase::WriteText(const std::string& text) {
  for (char c : text) WriteChar(c);
}

void EzyMsgBase::WriteChar(char c) {
  if (newText_.size() + kClosingBytes >= kTextBufferSize) {
    textCut_ = true;
    return;
  }
  if (c == kCr) {
    lastWasCr_ = true;
    LineOpen = false;
  } else if (c != kLf) {
    lastWasCr_ = false;
    LineOpen = true;
  }
  newText_ += c;
}

void EzyMsgBase::WriteLine(const std::string& text) {
  WriteText(text);
  WriteChar(kCr);
}

uint16_t EzyMsgBase::WriteMessage() {
  if (!headerFile_.IsOpen()) return Finish(dos::Status(dos::kFileNotOpen, "write", HeaderPath()));
  StoreRecordFields();
  const fido::PackedDateTime written =
      fido::PackTime(fido::MessageTextsToDateTime(Fields().date, Fields().time));
  header_.SetU32(kWrittenOffset, written);
  header_.SetU32(kReceivedOffset, written);
  // This open is what keeps two writers of the area apart.
  dos::File text;
  if (OpenForAppend(text, TextPath()) != 0) {
    return Finish(dos::Status(kAppendDenied, "open for appending", TextPath()));
  }
  uint16_t code = AppendMessage(text);
  if (code == 0) {
    UpdateSharedFiles();
    code = Record(text.Close());
  }
  if (code == 0 && textCut_) {
    return Finish(dos::Status(kTextCut, "store the text whole (a message holds at most " +
                                            std::to_string(kReadTextLimit) + " bytes) in",
                              HeaderPath()));
  }
  return Finish(code, "store a message in", HeaderPath());
}

// Appends the text and then the header record; what a failure leaves appended is cut off again,
// so the area stays as it was.
uint16_t EzyMsgBase::AppendMessage(dos::File& text) {
  std::string stored = newText_;
  if (!lastWasCr_) stored += kCr;
  stored += '\0';
  int64_t textEnd = 0;
  int64_t headerSize = 0;
  uint16_t code = Record(text.Size(textEnd));
  if (code == 0) code = Record(headerFile_.Size(headerSize));
  if (code != 0) return code;
  // The header keeps signed 32-bit offsets.
  if (textEnd + static_cast<int64_t>(stored.size()) > std::numeric_limits<int32_t>::max()) {
    return Record(dos::kDiskWriteError, "write", TextPath());
  }
  // After the last whole record: a record torn by a crash is overwritten, never built upon.
  const int64_t records = headerSize / static_cast<int64_t>(kHeaderRecordSize);
  const int64_t headerAt = records * static_cast<int64_t>(kHeaderRecordSize);
  header_.SetU32(kTextOffsetOffset, static_cast<uint32_t>(textEnd));
  header_.SetU32(kTextLengthOffset, static_cast<uint32_t>(stored.size()));
  code = Record(text.WriteAt(textEnd, stored.data(), stored.size()));
  if (code == 0) {
    code = Record(headerFile_.WriteAt(headerAt, header_.Data(), kHeaderRecordSize));
  }
  if (code != 0) {
    (void)headerFile_.Truncate(headerAt);
    (void)text.Truncate(textEnd);
    return code;
  }
  current_ = static_cast<int32_t>(records + 1);
  found_ = true;
  return 0;
}

// The addressee index, the export flag and the count of the message directory. They serve other
// programs; a failure with them leaves the message stored, so it is not reported.
void EzyMsgBase::UpdateSharedFiles() {
  const uint16_t area = static_cast<uint16_t>(area_);
  const std::string fastPath = SharedPath(kFastFileName);
  if (!IsReceived() && FileExistsByName(fastPath)) {
    // Writers of other areas append to the same file; appends never overwrite each other.
    dos::File fast;
    if (fast.OpenAppend(fastPath).Ok()) {
      const std::string record = EncodeFastRecord(GetToName(), area, current_);
      (void)fast.Write(record.data(), record.size());
    }
  }
  if (IsExportPending()) {
    dos::File exports;
    if (ResetRetry(exports, SharedPath(kExportFileName), OpenMode::kReadWriteDenyNone).Ok()) {
      (void)exports.WriteAt(area_ - 1, &kExportWaiting, 1);
    }
  }
  dos::File counts;
  if (ResetRetry(counts, SharedPath(kCountFileName), OpenMode::kReadWriteDenyNone).Ok()) {
    const int64_t at = static_cast<int64_t>(kCountSize) * (area_ - 1);
    uint8_t word[kCountSize] = {0, 0};
    size_t got = 0;
    if (counts.ReadAt(at, word, kCountSize, got).Ok() && got == kCountSize) {
      fido::ByteReader r(word, kCountSize);
      const uint16_t count = r.U16();
      // A full count stays full rather than starting again at 0.
      if (count < std::numeric_limits<uint16_t>::max()) {
        fido::ByteWriter w;
        w.U16(static_cast<uint16_t>(count + 1));
        (void)counts.WriteAt(at, w.Data().data(), kCountSize);
      }
    }
  }
}

uint16_t EzyMsgBase::RewriteHeader() {
  if (!CurrentIsRecord()) {
    return Finish(dos::Status(kNoCurrentMessage, "rewrite a message header in", HeaderPath()));
  }
  StoreRecordFields();
  const int64_t at = static_cast<int64_t>(current_ - 1) * static_cast<int64_t>(kHeaderRecordSize);
  return Finish(headerFile_.WriteAt(at, header_.Data(), kHeaderRecordSize));
}

// The record is read afresh, so only the mark changes whatever the caller loaded last.
uint16_t EzyMsgBase::DeleteMessage() {
  HeaderRecord record;
  if (const uint16_t code = ReadRecord(current_, record); code != 0) {
    return Finish(code, "delete a message in", HeaderPath());
  }
  record.SetBit(kMsgAttrOffset, kAttrDeleted, true);
  header_ = record;
  LoadRecordFields();
  return RewriteHeader();
}

}  // namespace msgbase
