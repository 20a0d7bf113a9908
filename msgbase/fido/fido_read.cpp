// FidoMsgBase: reading a message: the header, the control-line scan, the text.
#include <algorithm>
#include <vector>

#include "fidoutil/text.h"
#include "msgbase/fido/control_lines.h"
#include "fidoutil/date_text.h"
#include "msgbase/fido/date_field.h"
#include "msgbase/fido/date_stamp.h"
#include "msgbase/fido/fido_format.h"
#include "msgbase/fido/fido_msg_base.h"
#include "msgbase/shared_file.h"

namespace msgbase {

namespace ff = fido_format;

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
// Dropped wherever it stands in the text, so a line runs on across it and only a hard CR ends one.
constexpr unsigned char kSoftCr = 0x8D;
// ReadLine takes at most this many bytes per call and lines of at most kMaxLineLength.
constexpr int32_t kLineBlock = 255;
constexpr uint16_t kMaxLineLength = 254;
// Control lines are recognised by their first characters only.
constexpr size_t kControlScanWidth = 128;
constexpr size_t kScanBlock = 4000;
// The texts of a date field in no known form.
constexpr const char* kUnreadableDate = "09-06-89";
constexpr const char* kUnreadableTime = "19:76";

// The parameter is unsigned because 0x8D held in a signed char is negative and would never equal
// kSoftCr.
bool Skipped(unsigned char c) { return c == '\0' || c == kLf || c == kSoftCr; }

}  // namespace

// A field may fill its whole width with no zero byte. find then gives npos, and the minimum falls
// back to the number of bytes really read, so a short file yields a shorter text.
std::string FidoMsgBase::ReadHeaderText(int32_t position, int32_t maxLength) {
  if (!HasFile() || !file_.Seek(position)) return "";
  std::string text(static_cast<size_t>(maxLength), '\0');
  size_t done = 0;
  file_.Read(text.data(), text.size(), done);
  text.resize(std::min(done, text.find('\0')));
  return text;
}

// Words are stored low byte first: the bytes 0x34 0x12 give 0x1234.
uint16_t FidoMsgBase::ReadHeaderWord(int32_t position) {
  return static_cast<uint16_t>(ReadByteAt(position + 1) * 256 + ReadByteAt(position));
}

// Only the default case looks at the stored attribute word. Deletion is judged by whether the file
// is there now, and every message counts as pending export.
bool FidoMsgBase::HasAttribute(Attribute attribute) {
  switch (attribute) {
    case Attribute::kDeleted:
      return !FileExistsByName(MessagePath(current_));
    case Attribute::kExportPending:
      return true;
    default:
      return HasAttributeBit(BitOf(ff::kAttributeBits, attribute));
  }
}

bool FidoMsgBase::HasAttributeBit(uint32_t bit) {
  // Bits above 0xFF live in the second byte of the word, so the mask moves down with them: 0x0100
  // tests bit 0x01 of the byte at kAttributes + 1.
  if (bit > 0xFF) return (ReadByteAt(ff::kAttributes + 1) & (bit >> 8)) != 0;
  return (ReadByteAt(ff::kAttributes) & bit) != 0;
}

// The packed stamp is tried first, and the text date field is parsed only when the stamp cannot be
// read or decoded. False means that neither gave a date; ReadHeader then puts in the fixed texts.
bool FidoMsgBase::ReadDateWritten() {
  std::string stamp(kDateStampSize, '\0');
  size_t done = 0;
  fido::PackedDateTime packed = 0;
  if (file_.Seek(ff::kDateWritten) && file_.Read(stamp.data(), stamp.size(), done) &&
      DecodeDateStamp(stamp.substr(0, done), packed)) {
    Fields().date = fido::PackedToDateText(packed);
    Fields().time = fido::PackedToTimeText(packed).substr(0, 5);
    return true;
  }
  return msgbase::ParseDateField(ReadHeaderText(ff::kDateField, ff::kDateFieldSize), Fields().date,
                                 Fields().time);
}

// Walks the text once in blocks, for the control lines and for the zero byte that ends the text.
// The line buffer lives outside the block loop, so a line split between two blocks is still parsed
// whole. ReadHeader must have set textEnd_ and both addresses before this runs.
void FidoMsgBase::ScanControlLines() {
  std::vector<char> block(kScanBlock);
  std::string line;
  int32_t position = ff::kHeaderSize;
  bool ended = false;
  while (!ended && file_.Seek(position)) {
    size_t done = 0;
    if (!file_.Read(block.data(), block.size(), done) || done == 0) break;
    for (size_t i = 0; i < done && !ended; ++i) {
      const char c = block[i];
      if (c == '\0') {
        ended = true;
        // A zero at index 10 of the second block gives kHeaderSize + 4000 + 10. Without a zero
        // byte, textEnd_ stays at the file size that ReadHeader took.
        textEnd_ = position + static_cast<int32_t>(i);
      } else if (c == kCr) {
        ParseControlLine(line, Fields().dest, Fields().orig);
        line.clear();
      } else if (c != kLf && static_cast<unsigned char>(c) != kSoftCr &&
                 line.size() < kControlScanWidth) {
        line += c;
      }
    }
    position += static_cast<int32_t>(done);
  }
  // The last line may end at the zero byte or the end of the file without a CR, so it is parsed
  // here.
  ParseControlLine(line, Fields().dest, Fields().orig);
}

// Loads the message current_ names and leaves the text at its start. The order matters: the
// addresses get the default zone and the header's net and node first, then the control-line scan
// works on them.
void FidoMsgBase::ReadHeader() {
  CloseCurrentFile();
  LineOpen = false;
  const std::string path = MessagePath(current_);
  // A read-only message file is still read; only the setters then have no effect.
  reading_ = file_.OpenExisting(path, OpenMode::kReadWriteDenyNone) ||
             file_.OpenExisting(path, OpenMode::kReadDenyNone);
  // The header and the start of the text in one read: the getters are then answered from memory.
  // A message that cannot be read leaves why as the last status; its fields then read as empty.
  const bool filled = reading_ && file_.Fill();
  Finish(filled ? dos::Status() : file_.LastStatus());
  endOfText_ = false;
  // With no file open the end is 0, below textPos_, so ReadChar and ReadLine report the end of the
  // text at once.
  textEnd_ = reading_ ? static_cast<int32_t>(file_.KnownSize()) : 0;
  MessageHeader& h = Fields();
  h.dest = {defaultZone_, ReadHeaderWord(ff::kDestNet), ReadHeaderWord(ff::kDestNode), 0};
  h.orig = {defaultZone_, ReadHeaderWord(ff::kOrigNet), ReadHeaderWord(ff::kOrigNode), 0};
  textPos_ = ff::kHeaderSize;
  if (!reading_) return;
  if (!ReadDateWritten()) {
    h.date = kUnreadableDate;
    h.time = kUnreadableTime;
  }
  ScanControlLines();
  StartReadText();
}

void FidoMsgBase::StartReadText() {
  textPos_ = ff::kHeaderSize;
  endOfText_ = false;
  LineOpen = false;
}

// Gives the bytes as they are stored, line ends and soft CRs included. At the end the position
// stays put, so further calls go on returning a zero character.
char FidoMsgBase::ReadChar() {
  const uint8_t c = textPos_ < textEnd_ ? ReadByteAt(textPos_) : 0;
  if (c == 0) {
    endOfText_ = true;
    return '\0';
  }
  ++textPos_;
  return static_cast<char>(c);
}

bool FidoMsgBase::EndOfText() { return endOfText_; }

// Returns the next line without its CR, broken at a blank when it is longer than max. An empty
// result can also be a blank line, so callers must ask EndOfText whether the text is over.
// LineOpen carries over to the next call whether this line stopped short of a CR.
std::string FidoMsgBase::ReadLine(uint16_t maxLength) {
  const size_t max = std::min(maxLength, kMaxLineLength);
  bool previousWrapped = LineOpen;
  LineOpen = true;
  std::string line;
  char block[kLineBlock];
  size_t got = 0;
  if (textPos_ < textEnd_ && file_.Seek(textPos_)) {
    file_.Read(block, static_cast<size_t>(std::min(kLineBlock, textEnd_ - textPos_)), got);
  }
  if (got == 0) {
    endOfText_ = true;
    return line;
  }
  size_t i = 0;
  bool endedAtCr = false;
  size_t cutLength = 0;  // the line up to and including its last blank
  size_t cutNext = 0;    // the block index after that blank
  while (i < got && line.size() < max) {
    const char c = block[i++];
    if (Skipped(static_cast<unsigned char>(c))) continue;
    if (c == kCr) {
      LineOpen = false;
      endedAtCr = true;
      break;
    }
    if (c == ' ') {
      // When a word filled the last line exactly, the blank after it comes first here and is
      // dropped once. With a max of 5, "hello world" gives "hello" and then "world"; further
      // blanks are kept.
      if (previousWrapped && line.empty()) {
        previousWrapped = false;
        continue;
      }
      line += c;
      cutLength = line.size();
      cutNext = i;
    } else {
      line += c;
    }
  }
  // Goes back to the last blank so that no word is split. With a max of 10, "hello world again"
  // first fills "hello worl"; the cut leaves "hello " and the next call starts at "world". A word
  // longer than max has no blank to go back to and is split.
  if (!endedAtCr && line.size() == max && cutLength > 0) {
    line.resize(cutLength);
    i = cutNext;
  }
  // Advances by the block bytes consumed, not by the line length, since skipped bytes and the CR
  // are not in the line.
  textPos_ += static_cast<int32_t>(i);
  return line;
}

bool FidoMsgBase::LastLineWrapped() { return LineOpen; }

std::string FidoMsgBase::GetFromName() { return ReadHeaderText(ff::kFromName, ff::kNameWidth); }
std::string FidoMsgBase::GetToName() { return ReadHeaderText(ff::kToName, ff::kNameWidth); }
std::string FidoMsgBase::GetSubject() { return ReadHeaderText(ff::kSubject, ff::kSubjectWidth); }
uint16_t FidoMsgBase::GetCost() { return ReadHeaderWord(ff::kCost); }
// The unsigned word is widened, so the result is never negative.
int32_t FidoMsgBase::GetReplyTo() { return ReadHeaderWord(ff::kReplyTo); }
int32_t FidoMsgBase::GetFirstReply() { return ReadHeaderWord(ff::kFirstReply); }
int32_t FidoMsgBase::GetMsgNumber() { return current_; }

int32_t FidoMsgBase::GetTextPos() { return textPos_; }
// Moves the position only; endOfText_ and LineOpen keep their values until StartReadText or a read
// changes them.
void FidoMsgBase::SetTextPos(int32_t position) { textPos_ = position; }

}  // namespace msgbase
