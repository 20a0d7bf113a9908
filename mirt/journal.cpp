/*
 * Turns a Journal into lines of text and back, and moves that text to and from the disk.
 * JournalLines and ReadJournal are the two halves of one format, so a change to either needs the
 * same change in the other. The format depends on order: the header comes first, each field line
 * belongs to the last "message" line above it, and "end" closes the text. WriteJournal and
 * LoadJournal add the file handling around them, and LoadJournal throws for a text without its
 * end.
 */
#include "mirt/journal.h"

#include <cstdio>
#include <string_view>

#include "dos/errors.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "fidoutil/number_text.h"

namespace mirt {
namespace {

constexpr std::string_view kHeader = "mirt journal 1";
// A journal cut short lacks this line, which is how ReadJournal tells a part from the whole.
constexpr std::string_view kEnd = "end";
// An escaped line is at most three times its text: 255-character lines give well under this.
constexpr size_t kMaxJournalLine = 1024;

// Control characters (a reader ends lines at CR and LF and the file at Ctrl-Z) and "%" as %HH.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // The unsigned value keeps bytes from 0x80 up out of this branch where char is signed. Ctrl-Z
    // becomes "%1A" and "%" itself becomes "%25", so a literal "%41" reads back as it was and not
    // as "A".
    if (u < 0x20 || c == '%') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

std::string Unescaped(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape needs two characters after the "%"; one nearer the end of the text is kept as it
    // stands. The step of 2 here and the loop's own step pass over all three characters.
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(fido::HexValue(text.substr(i + 1, 2)));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// "key value": the key and the rest after the first blank.
bool SplitLine(std::string_view line, std::string_view& key, std::string_view& value) {
  // Only the first blank divides, so blanks at the start of a text survive: "to  Eve" gives the
  // value " Eve". A line without a blank is all key, and a line that begins with one has an empty
  // key and is turned down.
  const size_t blank = line.find(' ');
  key = line.substr(0, blank);
  value = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  return !key.empty();
}

bool ParseNumber(std::string_view text, int64_t& value) {
  // Eighteen digits stay below the int64_t limit of about 9.2e18, so the sum below cannot
  // overflow.
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// The next blank-separated word of `text`, taken off its front.
std::string_view NextWord(std::string_view& text) {
  const size_t blank = text.find(' ');
  std::string_view word = text.substr(0, blank);
  text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
  return word;
}

bool ParseRequest(std::string_view value, JournalRequest& request) {
  int64_t number = 0;
  if (!ParseNumber(NextWord(value), number)) return false;
  request.number = static_cast<int32_t>(number);
  request.identity = fido::HexValue(NextWord(value));
  const std::string_view kind = NextWord(value);
  if (kind != "accepted" && kind != "refused") return false;
  request.accepted = kind == "accepted";
  // The refusal takes all that is left, blanks included, and so has to stay the last field of the
  // line. An accepted request without one ends in a blank and gives an empty text.
  request.refusal = Unescaped(value);
  return true;
}

// One field of the message being read; false for a key no message has.
bool ParseMessageField(std::string_view key, std::string_view value, NetmailMessage& message) {
  if (key == "to") {
    message.toName = Unescaped(value);
  } else if (key == "from") {
    message.fromName = Unescaped(value);
  } else if (key == "subject") {
    message.subject = Unescaped(value);
  } else if (key == "orig") {
    return fido::ParseAddr(value, message.orig);
  } else if (key == "dest") {
    return fido::ParseAddr(value, message.dest);
  } else if (key == "line") {
    message.lines.push_back(Unescaped(value));
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> JournalLines(const Journal& journal) {
  std::vector<std::string> lines = {std::string(kHeader)};
  lines.push_back("config " + fido::HexText8(journal.configCrc) + " " +
                  std::to_string(journal.configSize));
  for (const JournalRequest& r : journal.requests) {
    lines.push_back("request " + std::to_string(r.number) + " " + fido::HexText8(r.identity) +
                    (r.accepted ? " accepted " : " refused ") + Escaped(r.refusal));
  }
  for (const NetmailMessage& m : journal.messages) {
    // The "-" keeps a missing serial apart from a serial of 0.
    lines.push_back("message " + (m.msgidSerial ? fido::HexText8(*m.msgidSerial) : "-") +
                    (m.killSent ? " killsent" : " keep"));
    lines.push_back("to " + Escaped(m.toName));
    lines.push_back("from " + Escaped(m.fromName));
    lines.push_back("subject " + Escaped(m.subject));
    lines.push_back("orig " + fido::AddrToText4D(m.orig));
    lines.push_back("dest " + fido::AddrToText4D(m.dest));
    for (const std::string& line : m.lines) lines.push_back("line " + Escaped(line));
  }
  lines.push_back(std::string(kEnd));
  return lines;
}

bool ReadJournal(dos::TextReader& reader, Journal& journal) {
  // Clears what the caller passed in, so nothing from an earlier read mixes with this one. After a
  // false return it may hold the part read so far.
  journal = Journal();
  std::string line;
  if (!reader.ReadLine(line, kMaxJournalLine) || line != kHeader) return false;
  // Points into journal.messages, whose elements can move when it grows; each "message" line
  // therefore sets it again to the element just added.
  NetmailMessage* message = nullptr;
  while (reader.ReadLine(line, kMaxJournalLine)) {
    if (line == kEnd) return reader.Error().Ok();
    std::string_view key, value;
    if (!SplitLine(line, key, value)) return false;
    if (key == "config") {
      journal.configCrc = fido::HexValue(NextWord(value));
      if (!ParseNumber(value, journal.configSize)) return false;
    } else if (key == "request") {
      JournalRequest request;
      if (!ParseRequest(value, request)) return false;
      journal.requests.push_back(std::move(request));
    } else if (key == "message") {
      NetmailMessage& added = journal.messages.emplace_back();
      const std::string_view serial = NextWord(value);
      if (serial != "-") added.msgidSerial = fido::HexValue(serial);
      added.killSent = value == "killsent";
      message = &added;
    } else if (message == nullptr || !ParseMessageField(key, value, *message)) {
      // Reached for an unknown key, an address that does not parse, or a field that comes before
      // the first "message" line.
      return false;
    }
  }
  return false;
}

void WriteJournal(const Journal& journal, const std::string& path) {
  const std::string temp = path + ".new";
  dos::TextWriter writer;
  dos::ThrowIfError(writer.Create(temp));
  dos::Status written;
  for (const std::string& line : JournalLines(journal)) {
    written = writer.WriteLine(line);
    if (!written.Ok()) break;
  }
  // The content is made durable before the rename gives it its final name; the other way round, a
  // crash could leave that name on a cut journal.
  if (written.Ok()) written = writer.Commit();
  // Closes after a failed write too, and keeps the first error as the one to report.
  const dos::Status closed = writer.Close();
  if (written.Ok()) written = closed;
  if (written.Ok()) written = dos::Rename(temp, path);
  if (!written.Ok()) {
    (void)dos::Delete(temp);
    dos::ThrowIfError(written);
  }
  // The rename is an entry in the folder, which has to be made durable as well. A bare "MIRT.JNL"
  // has no directory part and lies in the current one.
  std::string directory = dos::DirectoryPart(path);
  if (directory.empty()) directory = ".";
  dos::ThrowIfError(dos::CommitDir(directory));
}

bool LoadJournal(const std::string& path, Journal& journal) {
  dos::TextReader reader;
  const dos::Status opened = reader.Open(path);
  // Only a missing file counts as no journal. Taking another open error for that would let a run
  // start afresh over work still to be finished.
  if (opened.Code() == dos::kFileNotFound) return false;
  dos::ThrowIfError(opened);
  const bool whole = ReadJournal(reader, journal);
  // Taken before the close and thrown before the check for wholeness, so a read that failed is
  // reported under its own error and not as a cut journal.
  const dos::Status read = reader.Error();
  (void)reader.Close();
  dos::ThrowIfError(read);
  if (!whole) throw dos::IoError(dos::kReadPastEnd, "read a whole journal from", path);
  return true;
}

}  // namespace mirt
