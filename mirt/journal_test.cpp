/*
 * Checks the journal's text form in memory first, through OpenBytes, and then the file handling in
 * a temporary folder. HostileJournal supplies the shared sample, and the defaulted comparison of
 * Journal covers each of its fields.
 */
#include "mirt/journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/errors.h"
#include "dos/test_dir.h"

namespace mirt {
namespace {

// A journal with every field, its texts holding what a hostile request can bring.
Journal HostileJournal() {
  Journal journal;
  journal.configCrc = 0xDEADBEEF;
  journal.configSize = 12345;
  journal.requests = {{7, 0x0012ABCD, true, ""},
                      {65535, 0xFFFFFFFF, false, "the subject is not the link's password"}};
  NetmailMessage reply;
  // Holds line ends, Ctrl-Z, a "%" and blanks at both ends, each of which a careless reader would
  // lose or misread.
  reply.toName = " Eve\r\n\x1A 100% ";
  reply.fromName = "Pelk 2.0";
  reply.subject = "%41 not an escape";
  reply.orig = {2, 200, 5, 0};
  reply.dest = {32767, 32767, 32767, 32767};
  reply.msgidSerial = 0x80000001u;
  // The 255 control characters escape to 765, or 770 with "line " in front, which must fit in the
  // reader's limit of 1024.
  reply.lines = {"", "Area FOO: Added.", std::string(255, '\x01'), "line end ", "%"};
  NetmailMessage uplink;
  uplink.toName = "MIRT";
  uplink.subject = "";
  uplink.killSent = true;
  uplink.lines = {"+NEW"};
  // The message without a serial goes first, so reading the second must not disturb it and its "-"
  // must read back as no serial.
  journal.messages = {uplink, reply};
  return journal;
}

std::string Text(const std::vector<std::string>& lines, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += lines[i] + "\r\n";
  return text;
}

TEST(Journal, ReadsBackWhatItWroteWhateverTheTexts) {
  const Journal journal = HostileJournal();
  const std::vector<std::string> lines = JournalLines(journal);
  dos::TextReader reader;
  reader.OpenBytes(Text(lines, lines.size()));
  Journal read;
  ASSERT_TRUE(ReadJournal(reader, read));
  EXPECT_EQ(read, journal);
}

TEST(Journal, AJournalCutAtAnyLineIsNotWhole) {
  const std::vector<std::string> lines = JournalLines(HostileJournal());
  // Runs from an empty text up to one that lacks only the "end" line.
  for (size_t count = 0; count < lines.size(); ++count) {
    SCOPED_TRACE(count);
    dos::TextReader reader;
    reader.OpenBytes(Text(lines, count));
    Journal read;
    EXPECT_FALSE(ReadJournal(reader, read));
  }
  dos::TextReader reader;
  // This text has its header and its end; it fails only because a "line" comes before any
  // "message".
  reader.OpenBytes("mirt journal 1\r\nconfig 1 2\r\nline before any message\r\nend\r\n");
  Journal read;
  EXPECT_FALSE(ReadJournal(reader, read));
}

TEST(Journal, IsWrittenDurablyAndLoadedBack) {
  dos::TestDir dir;
  const std::string path = dir / "MIRT.JNL";
  Journal read;
  EXPECT_FALSE(LoadJournal(path, read));
  WriteJournal(HostileJournal(), path);
  ASSERT_TRUE(LoadJournal(path, read));
  EXPECT_EQ(read, HostileJournal());
  EXPECT_FALSE(dir.Has("MIRT.JNL.new"));

  // Replaces the good journal with one that has no "end" line, which must throw and not pass for a
  // missing journal.
  dir.Write("MIRT.JNL", "mirt journal 1\r\nconfig 1 2\r\n");
  try {
    LoadJournal(path, read);
    FAIL() << "a cut journal was loaded";
  } catch (const dos::IoError& error) {
    EXPECT_EQ(error.Code(), dos::kReadPastEnd);
    EXPECT_EQ(error.Path(), path);
  }
}

}  // namespace
}  // namespace mirt
