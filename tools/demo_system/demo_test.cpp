// `make demo` end to end: the script run over the built programs shows every part of the system
// at work. A part that stops working, or stops being shown, fails here.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ScriptRun {
  int status = -1;
  std::string out;
};

ScriptRun RunDemo() {
  const std::string command = std::string("DEMO_NO_BUILD=1 BUILD='") + PELK_BIN_DIR + "/..' '" +
                              PELK_SOURCE_DIR + "/scripts/demo' 2>&1";
  ScriptRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(Demo, ShowsEveryPartOfTheSystemAtWork) {
  const ScriptRun run = RunDemo();
  ASSERT_EQ(run.status, 0) << run.out;
  const char* expected[] = {
      "pelk exited with 0",
      ">> Unpacking ALLTICS.005",                                   // the ticket archive
      "...Using FILE_ID.DIZ",                                       // descriptions from archives
      "!! Bad ticket STRANGER.TIC: sender 2:280/99 is not a link",  // authentication
      "STRANGER.SEC",
      "FOO 2.1 - the utility that foos",        // the file database, as fdbtool lists it
      "1 file, 0 problems",                     // and checks it
      "(in ALLTICS.",                           // the uplink's tickets packed
      "Area PASSTHRU",                          // a pass-through ticket for a link
      "Subject: C:\\OUTBOUND\\LINK2\\FOO.ZIP",  // a file attach
      "Files received for processing",          // the report in the JAM area
      "mirt exited with 0",
      "Area NEWECHO: Added.",                                     // mirt's reply
      "Areas you are connected to:",                              // the list it asked for
      "wrong password.",                                          // and its refusal
      "+NEWECHO",                                                 // the request to the uplink
      "+!LINK 2:280/3 JANPW C:\\OUTBOUND\\LINK2\\ ARJ Jan Link",  // the rewritten PELK.CFG
  };
  for (const char* part : expected) {
    EXPECT_NE(run.out.find(part), std::string::npos) << "missing: " << part << "\n" << run.out;
  }
}

}  // namespace
