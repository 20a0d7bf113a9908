// pelk-setup run as a sysop runs it, and pelk, mirt and fdbtool run on what it made, each by the
// command pelk-setup prints or the documentation gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_reader.h"
#include "dos/scoped_env.h"
#include "dos/spawn.h"
#include "dos/test_dir.h"
#include "fidoutil/crc32.h"
#include "fidoutil/number_text.h"
#include "fidoutil/text.h"
#include "ra/ra_data.h"
#include "version/version.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Every file below the folder with its bytes, by path.
std::map<std::string, std::string> Tree(const std::string& dir) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    tree[entry.path().string()] = entry.is_directory() ? "(folder)" : ReadText(entry.path());
  }
  return tree;
}

class PelkSetupTest : public ::testing::Test {
 protected:
  // The built programs come first along PATH, as installed ones would be found.
  PelkSetupTest()
      : path_("PATH", (std::string(PELK_BIN_DIR) + ":" + std::getenv("PATH")).c_str()),
        clock_("FIDO_CLOCK", "2026-03-05 09:05:07") {}

  // Runs the program (along PATH, or /bin/sh for a printed command) in the folder.
  Result Run(const std::string& program, const std::vector<std::string>& args,
             const std::string& workingDir = "") const {
    const std::string out = work_ / "stdout", err = work_ / "stderr";
    Result result;
    dos::Status started =
        dos::Spawn(program, args, {"", out, false, err, false},
                   workingDir.empty() ? work_.Path() : workingDir, result.exitCode);
    EXPECT_TRUE(started.Ok()) << started.Message();
    result.out = ReadText(out);
    result.err = ReadText(err);
    return result;
  }
  Result Setup(const std::vector<std::string>& args) const { return Run("pelk-setup", args); }
  // A printed command, through the shell as the sysop would type it.
  Result Shell(const std::string& command) const { return Run("/bin/sh", {"-c", command}); }

  // The lines of pelk-setup's output that begin with "cd ": pelk's, then mirt's.
  static std::vector<std::string> Commands(const std::string& out) {
    std::vector<std::string> commands;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      const size_t start = line.find_first_not_of(' ');
      if (start != std::string::npos && line.compare(start, 3, "cd ") == 0)
        commands.push_back(line.substr(start));
    }
    return commands;
  }

  dos::TestDir work_;
  std::string dir_ = work_ / "srv/bbs";  // a folder and its parent missing

 private:
  dos::ScopedEnv path_;
  dos::ScopedEnv clock_;
  dos::ScopedEnv noRa_{"RA", nullptr};
};

TEST_F(PelkSetupTest, MakesASystemThatPelkAndMirtRunOn) {
  Result made = Setup({dir_, "--address", "2:280/5"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  EXPECT_EQ(made.err, "");
  EXPECT_EQ(Commands(made.out),
            (std::vector<std::string>{"cd " + dir_ + " && RA=" + dir_ + "/ra pelk",
                                      "cd " + dir_ + " && mirt"}));
  EXPECT_EQ(made.out.find("sample address"), std::string::npos);

  // RA's files name the report area and the file area, in folders that exist.
  ra::RaData ra = ra::LoadRaData(dir_ + "/ra");
  EXPECT_EQ(ra::RaMsgAreaId(ra, 1), "J" + dir_ + "/ra/jam/pelk");
  EXPECT_EQ(ra::RaFileAreaDir(ra, 1), dir_ + "/files/sample/");
  EXPECT_EQ(ra.fileBaseDir, dir_ + "/ra/fdb/");
  for (const char* kind : {"IDX", "HDR", "TXT"})
    EXPECT_TRUE(fs::is_directory(ra.fileBaseDir + kind));

  // PELK.CFG uses them, with one link whose outbound lies below DIR/outbound/.
  config::ConfigProblems problems;
  const config::Configuration config = config::LoadConfiguration(dir_ + "/PELK.CFG", problems);
  EXPECT_TRUE(problems.empty()) << problems.front().text;
  EXPECT_EQ(config.main.inboundDir, dir_ + "/inbound/");
  EXPECT_EQ(config.main.netmailDir, dir_ + "/netmail/");
  EXPECT_EQ(fido::AddrToText4D(config.main.mainAddress), "2:280/5");
  EXPECT_EQ(config.main.reportArea, 1);
  ASSERT_EQ(config.links.size(), 1u);
  EXPECT_EQ(config.links[0].outboundDir, dir_ + "/outbound/280.9998/");
  ASSERT_EQ(config.fileEchoes.size(), 1u);
  EXPECT_EQ(config.fileEchoes[0].areaNumber, 1);
  EXPECT_EQ(config.fileEchoes[0].links, std::vector<fido::FidoAddress>{config.links[0].address});
  for (const std::string& folder :
       {config.main.inboundDir, config.main.netmailDir, config.links[0].outboundDir})
    EXPECT_TRUE(fs::is_directory(folder)) << folder;

  const std::string configText = ReadText(dir_ + "/PELK.CFG");
  Result pelk = Shell(Commands(made.out).at(0));
  EXPECT_EQ(pelk.exitCode, 0) << pelk.out << pelk.err;
  Result mirt = Shell(Commands(made.out).at(1));
  EXPECT_EQ(mirt.exitCode, 0) << mirt.out << mirt.err;
  // Written in the one writer's form: mirt's rewrite keeps it byte for byte, comments included.
  EXPECT_EQ(ReadText(dir_ + "/PELK.CFG"), configText);
}

TEST_F(PelkSetupTest, WithoutAnAddressTheSampleOneIsSaidToBeOne) {
  Result made = Setup({dir_});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  EXPECT_NE(made.out.find("2:280/9999 is a sample address"), std::string::npos) << made.out;
  const std::string configText = ReadText(dir_ + "/PELK.CFG");
  EXPECT_NE(configText.find("; 2:280/9999 is a SAMPLE address"), std::string::npos);
  EXPECT_NE(configText.find("\r\n!ADDRESS 2:280/9999\r\n"), std::string::npos);
  EXPECT_NE(configText.find("\r\n!LINK 2:280/9998 "), std::string::npos);
}

TEST_F(PelkSetupTest, AnExistingFileStopsItBeforeAnythingIsMade) {
  ASSERT_EQ(Setup({dir_}).exitCode, 0);
  const auto before = Tree(dir_);
  Result again = Setup({dir_, "--address", "1:2/3"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err, "pelk-setup: " + dir_ +
                           "/ra/CONFIG.RA exists, and pelk-setup writes over no file: move it "
                           "away, or choose an empty folder\n");
  EXPECT_EQ(Tree(dir_), before);

  // A PELK.CFG of the sysop's own, named in another case, keeps even the folders from being made.
  const std::string other = work_ / "other";
  fs::create_directory(other);
  WriteText(other + "/pelk.cfg", "mine\r\n");
  Result refused = Setup({other});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find(other + "/PELK.CFG exists"), std::string::npos) << refused.err;
  EXPECT_EQ(Tree(other), (std::map<std::string, std::string>{{other + "/pelk.cfg", "mine\r\n"}}));

  // A file where a folder belongs.
  const std::string third = work_ / "third";
  fs::create_directory(third);
  WriteText(third + "/inbound", "");
  Result blocked = Setup({third});
  EXPECT_EQ(blocked.exitCode, 1);
  EXPECT_NE(blocked.err.find(third + "/inbound is a file where the system needs a folder"),
            std::string::npos)
      << blocked.err;
  EXPECT_EQ(Tree(third).size(), 1u);
}

TEST_F(PelkSetupTest, UsageErrorsMakeNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string complaint;
  };
  const std::vector<Case> cases = {
      {{}, "expected one folder DIR"},
      {{dir_, dir_ + "2"}, "expected one folder DIR"},
      {{dir_, "--adress", "2:280/5"}, "unknown option --adress"},
      {{dir_, "--address"}, "--address needs"},
      {{dir_, "--address", "280/5"}, "--address 280/5 is no address"},
      {{dir_, "--address", "2:280"}, "is no address"},
      {{dir_, "--address", "2:280/5."}, "is no address"},
      {{dir_, "--address", "2:280/5@fidonet"}, "is no address"},
      {{dir_, "--address", "0:280/5"}, "is no address"},
      {{dir_, "--address", "2:280/40000"}, "is no address"},
      {{dir_, "--address", " 2:280/5"}, "is no address"},
  };
  for (const Case& c : cases) {
    Result r = Setup(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.complaint;
    EXPECT_NE(r.err.find(c.complaint), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(try pelk-setup --help)"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(work_ / "srv"));

  Result help = Setup({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: pelk-setup DIR [--address ZONE:NET/NODE[.POINT]]"));
  Result shown = Setup({"--version"});
  EXPECT_EQ(shown.exitCode, 0);
  EXPECT_EQ(shown.out, version::VersionLine("pelk-setup") + "\n");
}

TEST_F(PelkSetupTest, AFolderRaCannotNameIsRefused) {
  const std::string deep = work_ / std::string(70, 'd');
  Result r = Setup({deep});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("is too long for RA's files"), std::string::npos) << r.err;
  Result blank = Setup({work_ / "my bbs"});
  EXPECT_EQ(blank.exitCode, 1);
  EXPECT_NE(blank.err.find("without blanks"), std::string::npos) << blank.err;
  EXPECT_EQ(Tree(work_.Path()).size(), 2u);  // the captured output only
}

// The ticket and file of docs/tickets.md, dropped into a new system's inbound, are imported into
// the sample echo's file area: the example in the documentation is one pelk takes.
TEST_F(PelkSetupTest, TheDocumentedTicketIsImported) {
  const std::string doc = ReadText(std::string(PELK_SOURCE_DIR) + "/docs/tickets.md");
  std::smatch file, ticket;
  ASSERT_TRUE(std::regex_search(doc, file, std::regex("\necho '([^']*)' > inbound/(\\S+)\n")));
  ASSERT_TRUE(std::regex_search(doc, ticket, std::regex("```\n(Area [^`]*)```")));
  const std::string fileName = file[2], contents = file[1].str() + "\n";
  std::string ticketText = std::regex_replace(ticket[1].str(), std::regex("\n"), "\r\n");
  const std::string crc = fido::HexText8(fido::Crc32(contents.data(), contents.size()));
  ASSERT_NE(fido::UpperText(ticketText).find("\r\nCRC " + fido::UpperText(crc)), std::string::npos)
      << "the ticket's Crc is not that of the documented file";

  Result made = Setup({dir_});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  WriteText(dir_ + "/inbound/" + fileName, contents);
  WriteText(dir_ + "/inbound/HELLO.TIC", ticketText);
  Result pelk = Shell(Commands(made.out).at(0));
  EXPECT_EQ(pelk.exitCode, 0) << pelk.out << pelk.err;
  EXPECT_EQ(ReadText(dir_ + "/files/sample/" + fileName), contents);
  EXPECT_TRUE(fs::is_empty(dir_ + "/inbound"));
  Result listed = Run("fdbtool", {"list", dir_ + "/ra/fdb", "1"});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_NE(listed.out.find(fileName), std::string::npos) << listed.out;
  EXPECT_TRUE(fs::exists(dir_ + "/ra/jam/pelk.jhr"));  // the report was posted
}

// The commands of the README's Quick start, run as they stand with /srv/bbs in another folder:
// a new user who follows them gets the file into the area.
TEST_F(PelkSetupTest, TheReadmesQuickStartFilesTheTicket) {
  const std::string readme = ReadText(std::string(PELK_SOURCE_DIR) + "/README.md");
  const size_t start = readme.find("\n## Quick start\n");
  ASSERT_NE(start, std::string::npos);
  const std::string section = readme.substr(start, readme.find("\n## ", start + 1) - start);
  std::string script = "set -e\n";
  std::istringstream lines(section);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("       ")) script += line.substr(7) + "\n";
  }
  script = std::regex_replace(script, std::regex("/srv/bbs"), dir_);
  ASSERT_NE(script.find("pelk-setup " + dir_), std::string::npos) << script;

  Result run = Shell(script);
  EXPECT_EQ(run.exitCode, 0) << script << run.out << run.err;
  EXPECT_EQ(ReadText(dir_ + "/files/sample/HELLO.TXT"), "Hello from the sample link\n");
  EXPECT_TRUE(fs::is_empty(dir_ + "/inbound"));
  EXPECT_NE(run.out.find("HELLO.TXT"), std::string::npos) << run.out;  // tail PELK.LOG
}

}  // namespace
