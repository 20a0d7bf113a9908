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
#include "fidoutil/terminal_charset.h"
#include "msgbase/attribute_names.h"
#include "msgbase/factory.h"
#include "tools/msgtool/message_output.h"

namespace msgtool {

namespace {

using msgbase::AttributeName;
using msgbase::FindAttribute;
using msgbase::MsgBase;

using fido::TerminalCharset;

// Exit status of failures that carry no library code and are no usage error: an area that does
// not open, a message that is not there.
constexpr int kFailure = 1;

// Hands the code back so that a caller can report and leave in one statement. Standard error keeps
// the message out of output that a script may parse.
int Fail(const std::string& message, int code) {
  std::cerr << "msgtool: " << message << "\n";
  return code;
}

// A failure of the area's base: what was being done, then the operation, the file and the DOS
// error.
int FailInArea(const std::string& what, const dos::Status& status, int exitStatus) {
  return Fail(what + ": " + status.Message(), exitStatus);
}

int FailNoSuchMessage(const CommandLine& line) {
  return Fail("no message " + line.words[2] + " in " + line.words[1] + " (msgtool list " +
                  line.words[1] + " shows the numbers it holds)",
              kFailure);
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
      : id_(line.words[1]), idFault_(msgbase::AreaIdFault(id_)) {
    uint16_t zone = 0;
    if (!DefaultZone(line, zone)) {
      badZone_ = true;
      return;
    }
    if (!idFault_.empty()) return;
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
    if (badZone_) return Fail("--zone needs a zone number from 1 to 65535", kUsageError);
    if (!idFault_.empty()) {
      return Fail("cannot open message area " + id_ + ": " + idFault_, kUsageError);
    }
    if (status_.Code() == msgbase::kNoMessageArea) {
      return Fail("no message area at " + id_, kFailure);
    }
    return FailInArea("cannot open message area " + id_, status_, kFailure);
  }

 private:
  std::string id_;
  std::string idFault_;
  std::unique_ptr<MsgBase> base_;
  dos::Status status_;
  bool badZone_ = false;
};

// Zero passes, as --reply-to defaults to "0"; a negative number is refused even if it parses. Use
// `number` only after a true result.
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

void ShowMessage(MsgBase& base, bool json, const TerminalCharset& terminal) {
  base.ReadHeader();
  std::cout << (json ? JsonMessage(base) : terminal.Shown(SummaryLine(base))) << "\n";
}

// What the user typed in the option `name` (or `fallback`), in code page 437.
std::string TypedValue(const CommandLine& line, const std::string& name,
                       const std::string& fallback, const TerminalCharset& terminal,
                       size_t& replaced) {
  return terminal.Stored(line.Value(name, fallback), replaced);
}

// Moves to message `number` exactly; false when the area does not hold it.
bool SeekExactly(MsgBase& base, int32_t number) {
  base.SeekFirst(number);
  // SeekFound alone does not prove that this is the message asked for. If a seek for 2 stops at 3,
  // comparing the numbers gives false, which keeps delete from removing a neighbour.
  return base.SeekFound() && base.GetMsgNumber() == number;
}

// Names match in lower case only, so "Echo" is refused; `kind` is left as it was on a refusal.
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
void WriteInputText(MsgBase& base, std::istream& in, const TerminalCharset& terminal,
                    size_t& replaced) {
  std::string typed;
  bool inText = false;
  while (std::getline(in, typed)) {
    if (!typed.empty() && typed.back() == '\r') typed.pop_back();
    const std::string line = terminal.Stored(typed, replaced);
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
  // A missing or empty option is no error: `address` keeps the value the caller gave it.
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
  // Cuts the text to its first five characters, the HH:MM form that --time takes, such as 09:05.
  return fido::PackedToTimeText(fido::PackTime(now)).substr(0, 5);
}

}  // namespace

int ListCommand(const CommandLine& line, const TerminalCharset& terminal) {
  if (line.words.size() != 2) return Fail("usage: msgtool list AREAID [--json]", kUsageError);
  OpenArea area(line, Opening::kExisting);
  if (!area.IsOpen()) return area.Failure();
  for (area->SeekFirst(1); area->SeekFound(); area->SeekNext()) {
    ShowMessage(*area, line.json, terminal);
  }
  return 0;
}

int ReadCommand(const CommandLine& line, const TerminalCharset& terminal) {
  int32_t number = 0;
  if (line.words.size() != 3 || !ParseNumberArgument(line.words[2], number)) {
    return Fail("usage: msgtool read AREAID NUMBER [--json]", kUsageError);
  }
  OpenArea area(line, Opening::kExisting);
  if (!area.IsOpen()) return area.Failure();
  if (!SeekExactly(*area, number)) return FailNoSuchMessage(line);
  area->ReadHeader();
  std::cout << (line.json ? JsonMessage(*area) + "\n" : terminal.Shown(FullMessage(*area)));
  return 0;
}

int PostCommand(const CommandLine& line, const TerminalCharset& terminal) {
  if (line.words.size() != 2) {
    return Fail("usage: msgtool post AREAID [options] < text", kUsageError);
  }
  uint8_t kind = 0;
  if (!KindOf(line.Value("kind", "local"), kind)) {
    return Fail("--kind is local, echo or net", kUsageError);
  }
  std::string error;
  fido::FidoAddress orig;
  fido::FidoAddress dest;
  std::vector<const AttributeName*> attributes;
  int32_t replyTo = 0;
  if (!ParseAddress(line, "orig", orig, error) || !ParseAddress(line, "dest", dest, error) ||
      !ParseAttributes(line.Value("attr", ""), attributes, error)) {
    return Fail(error, kUsageError);
  }
  if (!ParseNumberArgument(line.Value("reply-to", "0"), replyTo)) {
    return Fail("--reply-to needs a message number", kUsageError);
  }
  msgbase::NewBaseLimits limits;
  if (!ParseLimits(line, limits, error)) return Fail(error, kUsageError);
  OpenArea area(line, Opening::kCreateMissing, limits);
  if (!area.IsOpen()) return area.Failure();
  const bool firstWasThere = SeekExactly(*area, 1);
  const int32_t countBefore = area->GetMsgCount();
  size_t replaced = 0;
  // Kind and addresses go before any text: some formats write control lines for them.
  area->SetAreaKind(kind);
  area->StartNewMessage();
  area->SetFromName(TypedValue(line, "from", "Sysop", terminal, replaced));
  area->SetToName(TypedValue(line, "to", "All", terminal, replaced));
  area->SetSubject(TypedValue(line, "subject", "", terminal, replaced));
  area->SetOrigAddr(orig);
  area->SetDestAddr(dest);
  area->SetDate(line.Value("date", TodayText()));
  area->SetTime(line.Value("time", NowText()));
  area->SetReplyTo(replyTo);
  for (const AttributeName* attribute : attributes) area->SetAttribute(attribute->attribute, true);
  WriteInputText(*area, std::cin, terminal, replaced);
  const uint16_t code = area->WriteMessage();
  if (code != 0 && code != msgbase::kTextCut) {
    return FailInArea("storing the message failed", area->LastStatus(), code);
  }
  const int32_t number = area->GetMsgNumber();
  if (replaced > 0) {
    // The message is stored; the sysop learns that it reads other than typed.
    std::cerr << "msgtool: message " << number << " has '?' for "
              << fido::Counted(static_cast<int64_t>(replaced), "character")
              << " that code page 437 lacks\n";
  }
  if (code == msgbase::kTextCut) {
    // Stored, yet not as given: the caller must know.
    std::cerr << "msgtool: the text was cut to the most a message holds; message " << number
              << " is stored: " << area->LastStatus().Message() << "\n";
    return kFailure;
  }
  if (StoreRemovedTheFirstMessage(*area, firstWasThere, countBefore)) {
    std::cerr << "msgtool: the area keeps at most "
              << fido::Counted(area->GetMsgCount(), "message")
              << "; the oldest was removed (post --max N creates a base that keeps N, "
                 "0 for all; see msgtool(1))\n";
  }
  std::cout << number << "\n";
  return 0;
}

int DeleteCommand(const CommandLine& line) {
  int32_t number = 0;
  if (line.words.size() != 3 || !ParseNumberArgument(line.words[2], number)) {
    return Fail("usage: msgtool delete AREAID NUMBER", kUsageError);
  }
  OpenArea area(line, Opening::kExisting);
  if (!area.IsOpen()) return area.Failure();
  if (!SeekExactly(*area, number)) return FailNoSuchMessage(line);
  area->ReadHeader();
  const uint16_t code = area->DeleteMessage();
  if (code != 0) {
    return FailInArea("deleting message " + line.words[2] + " failed", area->LastStatus(), code);
  }
  return 0;
}

int FindCommand(const CommandLine& line, const TerminalCharset& terminal) {
  if (line.words.size() != 3 && line.words.size() != 4) {
    return Fail("usage: msgtool find AREAID NAME [NAME2] [--json]", kUsageError);
  }
  OpenArea area(line, Opening::kExisting);
  if (!area.IsOpen()) return area.Failure();
  // A name with a character code page 437 lacks finds nobody, as it should.
  size_t replaced = 0;
  const std::string first = terminal.Stored(line.words[2], replaced);
  // One name searches for that name only.
  const std::string second =
      line.words.size() == 4 ? terminal.Stored(line.words[3], replaced) : first;
  for (area->SeekFirstTo(first, second); area->SeekToFound(); area->SeekNextTo()) {
    ShowMessage(*area, line.json, terminal);
  }
  return 0;
}

int LastReadCommand(const CommandLine& line, const TerminalCharset& terminal) {
  int32_t key = 0;
  int32_t number = 0;
  const bool setting = line.words.size() == 4;
  if ((line.words.size() != 3 && !setting) || !ParseUserKey(line.words[2], key) ||
      (setting && !ParseNumberArgument(line.words[3], number))) {
    return Fail("usage: msgtool lastread AREAID KEY [NUMBER] [--user NAME]", kUsageError);
  }
  OpenArea area(line, Opening::kExisting);
  if (!area.IsOpen()) return area.Failure();
  size_t replaced = 0;
  area->SetLastReadUser(TypedValue(line, "user", "", terminal, replaced));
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
