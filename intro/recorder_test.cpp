/*
 * Checks headless recording in two ways. The parameterised test runs the show in this process with
 * a Recorder attached, then compares the files on disk with the expected frame count. The other
 * test starts the built program through the shell and checks its exit code and error text when the
 * record folder can't be made. Both work in temporary folders named after the process id and
 * remove them at the end.
 */
#include "intro/recorder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "intro/show.h"

namespace intro {
namespace {

namespace fs = std::filesystem;

// One run: its frame limit, the scan codes pressed by frame number, and the frames expected, which
// is the smaller of the limit and the show's own length.
struct HeadlessCase {
  const char* name;
  int64_t frames;  // --frames
  std::map<int64_t, uint8_t> keys;
  int64_t framesWritten;
};

// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const HeadlessCase& c, std::ostream* out) { *out << c.name; }

class HeadlessRun : public testing::TestWithParam<HeadlessCase> {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("recorder_test_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, which would upset the count
    // of files.
    fs::remove_all(base_);
  }
  void TearDown() override { fs::remove_all(base_); }
  fs::path base_;
};

// The frames and the audio agree with each other and with the show: no frame number is skipped,
// the limit is met even within the fade, and the WAV ends with the last frame written.
TEST_P(HeadlessRun, WritesTheFramesAndTheirAudioOnly) {
  const HeadlessCase& c = GetParam();
  Options options;
  options.frames = c.frames;
  options.keys = c.keys;
  options.recordDir = (base_ / "made" / "on" / "demand").string();  // missing, parents too
  options.wavPath = (base_ / "show.wav").string();
  ASSERT_EQ(MakeRecordFolder(options.recordDir), "");

  Machine machine;
  Show show(machine);
  // Attached before Run, because pictures are taken during the run and can't be fetched
  // afterwards.
  Recorder recorder(machine, options);
  EXPECT_EQ(show.Run(), 0);
  ASSERT_EQ(recorder.Finish(), "");

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(options.recordDir))
    names.push_back(entry.path().filename().string());
  // Directory order is unspecified; with four padded digits, name order is frame order for these
  // short runs.
  std::sort(names.begin(), names.end());
  // An ASSERT, since the loop below indexes names up to this count.
  ASSERT_EQ(static_cast<int64_t>(names.size()), c.framesWritten);
  for (int64_t i = 0; i < c.framesWritten; ++i) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "frame-%04lld.ppm", static_cast<long long>(i));
    ASSERT_EQ(names[i], expected);
  }
  EXPECT_EQ(recorder.FramesTaken(), c.framesWritten);
  // A 44-byte header, then 2 bytes a sample: 86 frames make 44 + 86 × 630 × 2 = 108404 bytes. The
  // audio lies outside the record folder, so it is not counted among the frames.
  EXPECT_EQ((fs::file_size(options.wavPath) - 44) / 2,
            static_cast<uintmax_t>(c.framesWritten * kSamplesPerFrame));
}

// Space at frame 20 ends the show after its frame, 64 frames of fade and the retrace that turns
// the screen off: frames 0 … 85.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessRun,
    testing::Values(HeadlessCase{"ToTheLimit", 120, {}, 120},
                    HeadlessCase{"SwallowedLetter", 120, {{30, 0x1E}}, 120},
                    HeadlessCase{"SwallowedLetterOnTheLastFrame", 120, {{119, 0x1E}}, 120},
                    HeadlessCase{"ShowEndsBeforeTheLimit", 200, {{20, kScanSpace}}, 86},
                    HeadlessCase{"LimitWithinTheFade", 50, {{20, kScanSpace}}, 50},
                    HeadlessCase{"LimitOnTheLastFadeFrame", 85, {{20, kScanSpace}}, 85},
                    HeadlessCase{"LimitOnTheShowsLastFrame", 86, {{20, kScanSpace}}, 86}),
    [](const testing::TestParamInfo<HeadlessCase>& info) { return info.param.name; });

TEST(IntroProgram, SaysWhichRecordFolderItCouldNotMake) {
  const fs::path base = fs::temp_directory_path() / ("recorder_fail_" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::create_directories(base);
  // A regular file where a parent folder is needed makes creating the folder below it fail.
  std::ofstream(base / "plain").put('x');
  const std::string folder = (base / "plain" / "frames").string();
  const std::string errors = (base / "errors").string();
  // The frame limit bounds the run should the folder be made after all: the test then fails on the
  // exit code instead of waiting for a key.
  const std::string command = std::string(PELK_BIN_DIR) + "/intro --frames 5 --record " + folder +
                              " 2>" + errors;
  // The result is a wait status, from which WEXITSTATUS takes the program's exit code.
  const int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream in(errors);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // Compared up to the colon, as the system's own wording follows it.
  EXPECT_NE(text.find("pelk-intro: cannot make the folder " + folder + " for --record: "),
            std::string::npos)
      << text;
  EXPECT_FALSE(fs::exists(folder));
  fs::remove_all(base);
}

}  // namespace
}  // namespace intro
