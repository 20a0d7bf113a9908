// Building and storing a message, rewriting a header in place, deleting a message.
#include <algorithm>
#include <string>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "fidoutil/number_text.h"
#include "msgbase/hudson/hudson_file_io.h"
#include "msgbase/hudson/hudson_msg_base.h"
#include "msgbase/shared_file.h"

namespace msgbase {

using namespace hudson;

namespace {

// Assembles a message in memory and appends it to the files of a base, and marks stored messages
// as rewritten or deleted. StartNewMessage must come first, then setters and text calls, then
// WriteMessage, which numbers the message and writes its records. Text, header, addressee and
// index files grow in step, so one record number addresses the last three. The counters live in
// info_ and change only in memory until the lock is released; a failed store is cut off again
// using the file sizes noted before its first write.
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kSoftCr = static_cast<char>(0x8D);
constexpr size_t kMaxTextLength = size_t{kMaxMessageBlocks} * kBlockCapacity;

// The mask is widened before it is inverted, so only the low byte can lose bits: clearing 0x02
// ands the word with 0xFFFFFFFD. A mask may join several flags.
void SetBit(uint32_t& word, uint8_t bit, bool on) {
  word = on ? (word | bit) : (word & ~uint32_t{bit});
}

// Blocks of the text: every block but the last is full; an empty text still has one block.
uint16_t BlockCount(const std::string& text) {
  // Rounds up: with a capacity of 255, 255 bytes give (255 + 254) / 255 = 1 block and 256 bytes
  // give 2. The narrowing holds because WriteChar caps the text at kMaxTextLength.
  return static_cast<uint16_t>(
      std::max<size_t>(1, (text.size() + kBlockCapacity - 1) / kBlockCapacity));
}

std::string EncodeTextBlocks(const std::string& text) {
  std::string bytes;
  uint16_t blocks = BlockCount(text);
  bytes.reserve(blocks * kTextBlockSize);
  for (size_t b = 0; b < blocks; ++b) {
    size_t from = std::min(text.size(), b * kBlockCapacity);
    // substr shortens the last piece by itself, so 256 characters become pieces of 255 and 1, each
    // encoded as a block of its own.
    bytes += EncodeTextBlock(std::string_view(text).substr(from, kBlockCapacity));
  }
  return bytes;
}

// Cuts a file back to `size` bytes; a size below 0 means the file did not exist before.
void CutFileTo(const std::string& path, int64_t size) {
  if (size < 0) {
    (void)dos::Delete(path);
    return;
  }
  dos::File file;
  if (ResetRetry(file, path, OpenMode::kReadWriteDenyNone).Ok()) (void)file.Truncate(size);
}

}  // namespace

void HudsonMsgBase::StartNewMessage() {
  newText_.clear();
  textCut_ = false;
  // Resetting the whole header also drops the number, board, addresses and attributes of the
  // message handled before.
  header_ = Header{};
  header_.postTime = kBlankTime;
  header_.postDate = kBlankDate;
  header_.whoTo = kBlankField;
  header_.whoFrom = kBlankField;
  header_.subject = kBlankField;
  LoadHeaderFields();
  exportPending_ = false;
  origPoint_ = 0;
  destPoint_ = 0;
  // The points are 0 by definition here. Left false, the first address setter would look for them
  // in the text of a stored message.
  pointsKnown_ = true;
  // An empty text gets no line end.
  lastWasCr_ = true;
}

void HudsonMsgBase::WritePointLine(std::string_view kludge, uint16_t point) {
  WriteLine(std::string(kludge) + fido::NumberText(point));
}

// In a netmail area a nonzero point also goes into the text as a control line at the moment of the
// call, so addresses have to be set before the body is written. In other areas the point is kept
// in memory only.
void HudsonMsgBase::SetDestAddr(const fido::FidoAddress& address) {
  header_.destZone = static_cast<uint8_t>(address.zone);
  header_.destNet = address.net;
  header_.destNode = address.node;
  if (!pointsKnown_) ReadPointsFromText();
  destPoint_ = address.point;
  if (areaKind_ == kNetmailArea && address.point != 0)
    WritePointLine(kToPointKludge, address.point);
}

void HudsonMsgBase::SetOrigAddr(const fido::FidoAddress& address) {
  header_.origZone = static_cast<uint8_t>(address.zone);
  header_.origNet = address.net;
  header_.origNode = address.node;
  // Reading the text's points first keeps the destination point, which this call does not set, and
  // lets the new origin point stand over the one read.
  if (!pointsKnown_) ReadPointsFromText();
  origPoint_ = address.point;
  if (areaKind_ == kNetmailArea && address.point != 0)
    WritePointLine(kFromPointKludge, address.point);
}

void HudsonMsgBase::WriteChar(char c) {
  // Once the limit is reached further characters are dropped, and the flag makes WriteMessage
  // report the cut.
  if (newText_.size() >= kMaxTextLength) {
    textCut_ = true;
    return;
  }
  if (c == kCr) {
    lastWasCr_ = true;
  } else if (c != kLf && c != kSoftCr) {
    // Line feeds and soft returns leave the flag as it was, so a text ending in "\r\n" still
    // counts as finished and gets no second line end.
    lastWasCr_ = false;
  }
  newText_ += c;
}

void HudsonMsgBase::WriteText(const std::string& text) {
  for (char c : text) WriteChar(c);
}

void HudsonMsgBase::WriteLine(const std::string& text) {
  WriteText(text);
  WriteChar(kCr);
}

// Each kind sets or clears all three area bits, so bits left from another kind cannot survive. In
// an area that is neither echo nor netmail a pending export is dropped.
void HudsonMsgBase::ApplyAreaKind() {
  // The message attributes are the low byte of the word.
  uint32_t& attr = Fields().attributes;
  switch (areaKind_) {
    case kEchoArea:
      SetBit(attr, kMsgAttrNetExport | kMsgAttrNetmail, false);
      SetBit(attr, kMsgAttrEchoExport, exportPending_);
      break;
    case kNetmailArea:
      SetBit(attr, kMsgAttrEchoExport, false);
      SetBit(attr, kMsgAttrNetmail, true);
      SetBit(attr, kMsgAttrNetExport, exportPending_);
      break;
    default:
      SetBit(attr, kMsgAttrNetExport | kMsgAttrNetmail | kMsgAttrEchoExport, false);
      break;
  }
}

uint16_t HudsonMsgBase::WriteMessage() {
  const std::string info = PathOf(kInfoFileName);
  if (!open_) return Finish(dos::kFileNotOpen, "store a message in", info);
  // Must precede the block count, since the added line end can open another block: 255 characters
  // without one take two blocks. If the text is already full, the line end is refused too and the
  // message counts as cut.
  if (!lastWasCr_) WriteChar(kCr);
  header_.numBlocks = BlockCount(newText_);
  ApplyAreaKind();
  // Follows ApplyAreaKind so that the area bits reach header_, which is what gets encoded.
  StoreHeaderFields();
  header_.board = static_cast<uint8_t>(board_);

  // A caller that already holds the lock keeps it. The raised counters then stay in info_ and are
  // written when that caller releases the lock.
  bool tookLock = !locked_;
  if (tookLock && !LockBase()) return Finish(kLockNotTaken, "lock", info);
  const BaseInfo before = info_;
  StoreMarks marks;
  uint16_t code = AppendMessage(marks);
  if (code == 0) code = CommitStoredFiles();
  // The counters follow the committed message files. A stop in between leaves a complete message
  // above HighMsg, which the next store finds and counts.
  if (code == 0 && tookLock) code = WriteInfo();
  if (code == 0 && tookLock) code = Record(CommitFile(infoFile_));
  // While the release has not gone through, no other writer can have stored: undoing is safe.
  if (code == 0 && tookLock && ReleaseLock() != 0) code = Record(kLockNotTaken, "unlock", info);
  if (code != 0) {
    // The undoing may fail as well; the failure told is the store's.
    const dos::Status failure = LastStatus();
    CutOffStore(marks);
    info_ = before;
    // The raised counters may already be in the info file, so the old ones are written over them
    // before the lock goes.
    if (tookLock) {
      WriteInfo();
      ReleaseLock();
      locked_ = false;
    }
    Record(failure);
    return Finish(code, "store a message in", info);
  }
  currentRecord_ = static_cast<int32_t>(marks.header / static_cast<int64_t>(kHeaderRecordSize));
  // The message is stored and counted even though a nonzero code is returned; a caller must not
  // store it again on kTextCut.
  if (textCut_) {
    return Finish(dos::Status(kTextCut, "store the text whole (a message holds at most " +
                                            std::to_string(kMaxTextLength) + " bytes) in",
                              info));
  }
  ClearLastStatus();
  return 0;
}

uint16_t HudsonMsgBase::AppendMessage(StoreMarks& marks) {
  uint16_t code = CutOffDeadStore(info_.highMsg);
  if (code == 0) code = SeekAllToEnd();
  uint32_t headers = 0, addressees = 0, indexes = 0, blocks = 0;
  if (code == 0) code = Record(CountRecords(headerFile_, kHeaderRecordSize, headers));
  if (code == 0) code = Record(CountRecords(toIndexFile_, kToIndexRecordSize, addressees));
  if (code == 0) code = Record(CountRecords(indexFile_, kIndexRecordSize, indexes));
  if (code == 0) code = Record(CountRecords(textFile_, kTextBlockSize, blocks));
  if (code != 0) return code;
  // Another writer may have broken off in the middle of a store since the base was opened.
  if (addressees != headers || indexes != headers) {
    return Record(kFilesInconsistent, "compare the files of", directory_);
  }
  if (headers > 0) code = CountUncountedLastMessage(headers - 1);
  if (code != 0) return code;
  // Checked after the last message may have raised HighMsg. The highest number given out is
  // kDeletedMsgNum - 1, because kDeletedMsgNum marks deleted index records; the header count must
  // leave a record number that fits 16 bits.
  if (blocks > kMaxTextBlocks || headers >= 0xFFFF || info_.highMsg >= kDeletedMsgNum - 1) {
    return Record(kBaseFull, "store a message in", PathOf(kInfoFileName));
  }
  marks.header = int64_t{headers} * kHeaderRecordSize;
  marks.toIndex = int64_t{addressees} * kToIndexRecordSize;
  marks.index = int64_t{indexes} * kIndexRecordSize;
  marks.text = int64_t{blocks} * kTextBlockSize;
  // Set only once every offset is known. A failure before this point has appended nothing, and
  // CutOffStore then leaves the files alone.
  marks.taken = true;

  header_.startBlock = static_cast<uint16_t>(blocks);
  ++info_.highMsg;
  ++info_.totalMsgs;
  ++*BoardEntry(info_.activeMsgs, board_);
  header_.msgNum = info_.highMsg;

  // The index record last: readers walk msgidx.bbs, so a message shows only once its text and
  // header are there, and a writer that stops short never leaves an indexed message whose text
  // blocks the next store would take.
  code = Record(WriteBytes(textFile_, EncodeTextBlocks(newText_)));
  if (code == 0) code = Record(WriteBytes(headerFile_, EncodeHeader(header_)));
  if (code == 0) code = Record(WriteBytes(toIndexFile_, EncodeAddressee(header_.whoTo)));
  if (code == 0) {
    code = Record(WriteBytes(indexFile_, EncodeIndexRecord({header_.msgNum, header_.board})));
  }
  if (code == 0 && exportPending_ && (areaKind_ == kEchoArea || areaKind_ == kNetmailArea)) {
    marks.exportList = areaKind_ == kEchoArea ? kEchoExportFileName : kNetExportFileName;
    // Name and size are noted before the append, so a half-written export record is cut off as
    // well. The record holds the new header's zero-based position, which equals the header count
    // before the store.
    marks.exportSize = FileSizeByName(PathOf(marks.exportList.c_str()));
    code = AppendExportRecord(marks.exportList, static_cast<uint16_t>(headers));
  }
  return code;
}

uint16_t HudsonMsgBase::CountUncountedLastMessage(uint32_t lastRecord) {
  std::string bytes;
  uint16_t code = Record(SeekToRecordOf(headerFile_, lastRecord, kHeaderRecordSize));
  // Reading the last record moves the header file back to its end, where AppendMessage then writes
  // the new header.
  if (code == 0) code = Record(ReadExactly(headerFile_, kHeaderRecordSize, bytes));
  if (code != 0) return code;
  // A writer that died after appending its records, before writing the counters back, left a
  // whole message numbered above HighMsg: its number is not given out again, and it counts.
  Header last = DecodeHeader(bytes);
  if (last.msgNum <= info_.highMsg || last.msgNum == kDeletedMsgNum) return 0;
  // With HighMsg 5 and a last header numbered 6, HighMsg becomes 6 and the new message gets 7. A
  // deleted message uses up its number too but is not counted as present.
  info_.highMsg = last.msgNum;
  if (!(last.msgAttr & kMsgAttrDeleted)) {
    ++info_.totalMsgs;
    // A damaged board number has no entry; the message then counts in the total only.
    if (uint16_t* active = BoardEntry(info_.activeMsgs, last.board)) ++*active;
  }
  return 0;
}

uint16_t HudsonMsgBase::CommitStoredFiles() {
  for (dos::File* file : {&textFile_, &headerFile_, &toIndexFile_, &indexFile_}) {
    if (uint16_t code = Record(CommitFile(*file))) return code;
  }
  return 0;
}

void HudsonMsgBase::CutOffStore(const StoreMarks& marks) {
  // Without valid marks the offsets mean nothing, and cutting to them could remove stored
  // messages.
  if (!marks.taken) return;
  (void)headerFile_.Truncate(marks.header);
  (void)toIndexFile_.Truncate(marks.toIndex);
  (void)indexFile_.Truncate(marks.index);
  (void)textFile_.Truncate(marks.text);
  if (!marks.exportList.empty()) CutFileTo(PathOf(marks.exportList.c_str()), marks.exportSize);
}

uint16_t HudsonMsgBase::RewriteHeader() {
  uint32_t headers = 0;
  Record(CountRecords(headerFile_, kHeaderRecordSize, headers));
  // Writing past the end would leave the files out of step with each other.
  if (currentRecord_ < 0 || static_cast<uint32_t>(currentRecord_) >= headers) {
    return Finish(dos::kReadPastEnd, "rewrite a message header in", headerFile_.PathText());
  }
  // Places the header, addressee and index files on the same record, so the three writes below
  // stay in step.
  uint16_t code = SeekToRecord(static_cast<uint16_t>(currentRecord_));
  StoreHeaderFields();
  std::string addressee = IsReceived() ? kReceivedAddressee : header_.whoTo;
  IndexRecord index{header_.msgNum, header_.board};
  // Deleted wins over received. Only the index record loses its number; the header keeps its own.
  if (IsDeleted()) {
    addressee = kDeletedAddressee;
    index.msgNum = kDeletedMsgNum;
  }
  if (code == 0) code = Record(WriteBytes(headerFile_, EncodeHeader(header_)));
  if (code == 0) code = Record(WriteBytes(toIndexFile_, EncodeAddressee(addressee)));
  if (code == 0) code = Record(WriteBytes(indexFile_, EncodeIndexRecord(index)));
  return Finish(code, "rewrite a message header in", headerFile_.PathText());
}

uint16_t HudsonMsgBase::DeleteMessage() {
  bool tookLock = !locked_;
  if (!LockBase()) return Finish(kLockNotTaken, "lock", PathOf(kInfoFileName));
  uint16_t code = 0;
  // The cast below would wrap: position 65536 would become 0 and delete the first message.
  if (currentRecord_ < 0 || currentRecord_ > 0xFFFF) {
    code = Record(dos::kReadPastEnd, "delete a message in", headerFile_.PathText());
  }
  uint16_t record = static_cast<uint16_t>(currentRecord_);
  std::string bytes;
  if (code == 0) code = SeekToRecord(record);
  if (code == 0) code = Record(ReadExactly(headerFile_, kHeaderRecordSize, bytes));
  if (code == 0) {
    // The header is taken fresh from the file under the lock, so unsaved changes to the header in
    // memory are discarded.
    header_ = DecodeHeader(bytes);
    pointsKnown_ = false;
    // Deleting twice counts once; damaged counters never wrap below zero.
    if (!(header_.msgAttr & kMsgAttrDeleted)) {
      if (info_.totalMsgs > 0) --info_.totalMsgs;
      uint16_t* active = BoardEntry(info_.activeMsgs, header_.board);
      if (active != nullptr && *active > 0) --*active;
    }
    header_.msgAttr |= kMsgAttrDeleted;
    LoadHeaderFields();
    // The read moved the header file on by one record; without seeking again the next message's
    // header would be overwritten.
    code = SeekToRecord(record);
  }
  if (code == 0) code = Record(WriteBytes(headerFile_, EncodeHeader(header_)));
  if (code == 0) code = Record(WriteBytes(toIndexFile_, EncodeAddressee(kDeletedAddressee)));
  if (code == 0) {
    code = Record(WriteBytes(indexFile_, EncodeIndexRecord({kDeletedMsgNum, header_.board})));
  }
  // The lock is released even after a failure, and the counters go to the file with it. A failed
  // release is reported only when nothing failed earlier.
  if (tookLock && !UnlockBase() && code == 0) code = LastStatus().Code();
  return Finish(code, "delete a message in", headerFile_.PathText());
}

}  // namespace msgbase
