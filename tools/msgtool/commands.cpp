#include "tools/msgtool/commands.h"

#include <charconv>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>

#include "dos/status.h"
#include "fidoutil/address.h"
#include "fidoutil/clock.h"
#include "fidoutil/date_text.h"
#include "fidoutil/number_text.h"
#include "msgbase/attribute_names.h"
#include "msgbase/factory.h"
#include "tools/msgtool/message_output.h"

namespace msgtool {

namespace {

using msgbase::AttributeName;
using msgbase::FindAttribute;
using msgbase::MsgBase;

// Exit status of failures that carry no library code: usage, an area that does not open.
constexpr int kFailure = 1;
// A message number that is not in the area.
constexpr int kNoSuchMessage = 2;

int Fail(const std::string& message, int code) {
  std::cerr << "msgtool: " << message << "\n";
  return code;
}

// A failure of the area's base: what was being done, then the operation, the file and the DOS
// error.
int FailInArea(const std::string& what, const dos::Status& status, int exitStatus) {
  return Fail(what + ": " + status.Message(), exitStatus);
}

// Whether a command may create the area it names.
enum class Opening { kExisting, kCreateMissing };

// The zone of *.MSG addresses without an INTL line: --zone, 1 when it is not given. False for a
// value that is no zone.
bool DefaultZone(const CommandLine& line, uint16_t& zone) {
  int32_t number = 0;
  if (!fido::ParseNumber(line.Value("zone", "1"), number) || number < 1 || number > 0xFFFF) {
    return false;
  }
  zone = static_cast<uint16_t>(number);
  return true;
}

// The area a command names (its first argument), opened through the factory in the default zone
// of the command line, closed when the command is done.
class OpenArea {
 public:
  OpenArea(const CommandLine& line, Opening opening, const msgbase::NewBaseLimits& limits = {})
      : id_(line.words[1]) {
    uint16_t zone = 0;
    if (!DefaultZone(line, zone)) {
      badZone_ = true;
      return;
    }
    status_ = opening == Opening::kExisting ? msgbase::OpenMsgArea(base_, id_)
                                            : msgbase::OpenOrCreateMsgArea(base_, id_, limits);
    if (base_) base_->SetDefaultZone(zone);
  }
  ~OpenArea() { msgbase::CloseMsgArea(base_); }
  OpenArea(const OpenArea&) = delete;
  OpenArea& operator=(const OpenArea&) = delete;

  MsgBase* operator->() { return base_.get(); }
  MsgBase& operator*() { return *base_; }
  bool IsOpen() const { return base_ != nullptr; }
  int Failure() const {
    if (badZone_) return Fail("--zone needs a zone number from 1 to 65535", kFailure);
    if (status_.Code() == msgbase::kNoMessageArea) {
      return Fail("no message area at " + id_, kFailure);
    }
    return FailInArea("cannot open message area " + id_, status_, kFailure);
  }

 private:
  std::string id_;
  std::unique_ptr<MsgBase> base_;
  dos::Status status_;
  bool badZone_ = false;
};

bool ParseNumberArgument(const std::string& text, int32_t& number) {
  return fido::ParseNumber(text, number) && number >= 0;
}

// A user key from 0 to 2^32 - 1, carried in the interface's 32 bits (2^31 and up as negative).
bool ParseUserKey(const std::string& text, int32_t& key) {
  uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return false;
  key = static_cast<int32_t>(value);
  return true;
}

void ShowMessage(MsgBase& base, bool json) {
  base.ReadHeader();
  std::cout << (json ? JsonMessage(base) : SummaryLine(base)) << "\n";
}

// Moves to message `number` exactly; false when the area does not hold it.
bool SeekExactly(MsgBase& base, int32_t number) {
  base.SeekFirst(number);
  return base.SeekFound() && base.GetMsgNumber() == number;
}

bool KindOf(const std::string& name, uint8_t& kind) {
  if (name == "local") {
    kind = msgbase::kLocalArea;
  } else if (name == "echo") {
    kind = msgbase::kEchoArea;
  } else if (name == "net") {
    kind = msgbase::kNetmailArea;
  } else {
    return false;
  }
  return true;
}

// Each input line, LF or CR LF ended, becomes one WriteLine; a last line without an end too. The
// control lines (begun by 01h) ahead of the first line of text go where the base keeps them.
void WriteInputText(MsgBase& base, std::istream& in) {
  std::string line;
  bool inText = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    inText = inText || !line.starts_with('\x01');
    if (inText) {
      base.WriteLine(line);
    } else {
      base.WriteKludge(line);
    }
  }
}

// The attribute names of a comma-separated list; false with `error` for a name no setter has.
bool ParseAttributes(const std::string& list, std::vector<const AttributeName*>& attributes,
                     std::string& error) {
  std::istringstream names(list);
  std::string name;
  while (std::getline(names, name, ',')) {
    const AttributeName* attribute = FindAttribute(name);
    if (attribute == nullptr || !attribute->settable) {
      error = "no attribute \"" + name + "\" can be set";
      return false;
    }
    attributes.push_back(attribute);
  }
  return true;
}

bool ParseAddress(const CommandLine& line, const std::string& option, fido::FidoAddress& address,
                  std::string& error) {
  const std::string text = line.Value(option, "");
  if (text.empty()) return true;
  if (!fido::ParseAddrChecked(text, fido::FidoAddress{}, address)) {
    error = "--" + option + " " + text + " is no address";
    return false;
  }
  return true;
}

// The limits of a base the post creates: --max, the most messages it keeps, 0 for all.
bool ParseLimits(const CommandLine& line, msgbase::NewBaseLimits& limits, std::string& error) {
  const std::string text = line.Value("max", "");
  if (text.empty()) return true;
  int32_t maximum = 0;
  if (!fido::ParseNumber(text, maximum) || maximum < 0 || maximum > UINT16_MAX) {
    error = "--max needs a number of messages from 0 (no limit) to 65535";
    return false;
  }
  limits.maxMessages = static_cast<uint16_t>(maximum);
  return true;
}

// A base at its maximum removes its oldest message for the new one, which the sysop hears of
// once: when the store took message 1, which only the first purge removes.
bool StoreRemovedTheFirstMessage(MsgBase& base, bool firstWasThere, int32_t countBefore) {
  return firstWasThere && base.GetMsgCount() <= countBefore && !SeekExactly(base, 1);
}

std::string TodayText() {
  const fido::DateTimeRec now = fido::Now().dateTime;
  return fido::PackedToDateText(fido::PackTime(now));
}

std::string NowText() {
  const fido::DateTimeRec now = fido::Now().dateTime;
  return fido::PackedToTimeText(fido::PackTime(now)).substr(0, 5);
}

}  // namespace

int ListCommand(const CommandLine& line) {
  if (line.words.size() != 2) return Fail("usage: msgtool list AREAID [--json]", kFailure);
  OpenArea area(line, Opening::kExisting);
  if (!area.IsOpen()) return area.Failure();
  for (area->SeekFirst(1); area->SeekFound(); area->SeekNext()) ShowMessage(*area, line.json);
  return 0;
}

int ReadCommand(const CommandLine& line) {
  int32_t number = 0;
  if (line.words.size() != 3 || !ParseNumberArgument(line.words[2], number)) {
    return Fail("usage: msgtool read AREAID NUMBER [--json]", kFailure);
  }
  OpenArea area(line, Opening::kExisting);
  if (!area.IsOpen()) return area.Failure();
  if (!SeekExactly(*area, number)) {
    return Fail("no message " + line.words[2] + " in " + line.words[1], kNoSuchMessage);
  }
  area->ReadHeader();
  std::cout << (line.json ? JsonMessage(*area) + "\n" : FullMessage(*area));
  return 0;
}

int PostCommand(const CommandLine& line) {
  if (line.words.size() != 2) return Fail("usage: msgtool post AREAID [options] < text", kFailure);
  uint8_t kind = 0;
  if (!KindOf(line.Value("kind", "local"), kind)) {
    return Fail("--kind is local, echo or net", kFailure);
  }
  std::string error;
  fido::FidoAddress orig;
  fido::FidoAddress dest;
  std::vector<const AttributeName*> attributes;
  int32_t replyTo = 0;
  if (!ParseAddress(line, "orig", orig, error) || !ParseAddress(line, "dest", dest, error) ||
      !ParseAttributes(line.Value("attr", ""), attributes, error)) {
    return Fail(error, kFailure);
  }
  if (!ParseNumberArgument(line.Value("reply-to", "0"), replyTo)) {
    return Fail("--reply-to needs a message number", kFailure);
  }
  msgbase::NewBaseLimits limits;
  if (!ParseLimits(line, limits, error)) return Fail(error, kFailure);
  OpenArea area(line, Opening::kCreateMissing, limits);
  if (!area.IsOpen()) return area.Failure();
  const bool firstWasThere = SeekExactly(*area, 1);
  const int32_t countBefore = area->GetMsgCount();
  // Kind and addresses go before any text: some formats write control lines for them.
  area->SetAreaKind(kind);
  area->StartNewMessage();
  area->SetFromName(line.Value("from", "Sysop"));
  area->SetToName(line.Value("to", "All"));
  area->SetSubject(line.Value("subject", ""));
  area->SetOrigAddr(orig);
  area->SetDestAddr(dest);
  area->SetDate(line.Value("date", TodayText()));
  area->SetTime(line.Value("time", NowText()));
  area->SetReplyTo(replyTo);
  for (const AttributeName* attribute : attributes) area->SetAttribute(attribute->attribute, true);
  WriteInputText(*area, std::cin);
  const uint16_t code = area->WriteMessage();
  if (code != 0 && code != msgbase::kTextCut) {
    return FailInArea("storing the message failed", area->LastStatus(), code);
  }
  const int32_t number = area->GetMsgNumber();
  if (code == msgbase::kTextCut) {
    // Stored, yet not as given: the caller must know.
    std::cerr << "msgtool: the text was cut to the most a message holds; message " << number
              << " is stored: " << area->LastStatus().Message() << "\n";
    return kFailure;
  }
  if (StoreRemovedTheFirstMessage(*area, firstWasThere, countBefore)) {
    std::cerr << "msgtool: the area keeps at most " << area->GetMsgCount()
              << " messages; the oldest was removed (post --max N creates a base that keeps N, "
                 "0 for all; see msgtool(1))\n";
  }
  std::cout << number << "\n";
  return 0;
}

int DeleteCommand(const CommandLine& line) {
  int32_t number = 0;
  if (line.words.size() != 3 || !ParseNumberArgument(line.words[2], number)) {
    return Fail("usage: msgtool delete AREAID NUMBER", kFailure);
  }
  OpenArea area(line, Opening::kExisting);
  if (!area.IsOpen()) return area.Failure();
  if (!SeekExactly(*area, number)) {
    return Fail("no message " + line.words[2] + " in " + line.words[1], kNoSuchMessage);
  }
  area->ReadHeader();
  const uint16_t code = area->DeleteMessage();
  if (code != 0) {
    return FailInArea("deleting message " + line.words[2] + " failed", area->LastStatus(), code);
  }
  return 0;
}

int FindCommand(const CommandLine& line) {
  if (line.words.size() != 3 && line.words.size() != 4) {
    return Fail("usage: msgtool find AREAID NAME [NAME2] [--json]", kFailure);
  }
  OpenArea area(line, Opening::kExisting);
  if (!area.IsOpen()) return area.Failure();
  // One name searches for that name only.
  const std::string& second = line.words.size() == 4 ? line.words[3] : line.words[2];
  for (area->SeekFirstTo(line.words[2], second); area->SeekToFound(); area->SeekNextTo()) {
    ShowMessage(*area, line.json);
  }
  return 0;
}

int LastReadCommand(const CommandLine& line) {
  int32_t key = 0;
  int32_t number = 0;
  const bool setting = line.words.size() == 4;
  if ((line.words.size() != 3 && !setting) || !ParseUserKey(line.words[2], key) ||
      (setting && !ParseNumberArgument(line.words[3], number))) {
    return Fail("usage: msgtool lastread AREAID KEY [NUMBER] [--user NAME]", kFailure);
  }
  OpenArea area(line, Opening::kExisting);
  if (!area.IsOpen()) return area.Failure();
  area->SetLastReadUser(line.Value("user", ""));
  if (setting) {
    area->SetLastRead(key, number);
  } else {
    number = area->GetLastRead(key);
  }
  // A key the format has no place for, or a file that cannot be read or written.
  if (!area->LastStatus().Ok()) {
    return FailInArea(std::string(setting ? "storing" : "reading") + " the last-read number of " +
                          line.words[2] + " failed",
                      area->LastStatus(), area->LastStatus().Code());
  }
  if (!setting) std::cout << number << "\n";
  return 0;
}

}  // namespace msgtool
