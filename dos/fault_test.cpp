/*
 * Runs the probe program in a child process with DOS_FAULT set, then compares its exit status,
 * printed operation codes and error output. A child is needed because such a fault holds for a
 * whole process and may end it. RunProbe sets up the `work` folder in the given TestDir, so each
 * run gets a TestDir of its own, and Lines builds the expected output.
 */
#include "dos/fault.h"

#include <gtest/gtest.h>

#include "dos/errors.h"
#include "dos/fault_testing.h"
#include "dos/test_dir.h"

namespace dos {
namespace {

// The probe's six operations, five of which change files (closing does not).
struct ProbeRun {
  // RunChild also answers -1 when the child could not be started.
  int exitStatus = -1;
  std::string output;
  std::string errors;
};

ProbeRun RunProbe(const TestDir& dir, const char* fault) {
  dir.MakeDir("work");
  ProbeRun run;
  ChildEnvironment env;
  // With a null fault nothing is added, and the child gets this process's environment unchanged.
  if (fault != nullptr) env.emplace_back("DOS_FAULT", fault);
  run.exitStatus = RunChild(DOS_FAULT_PROBE, {dir / "work"}, env, dir / "out.txt", dir / "err.txt");
  run.output = dir.Read("out.txt");
  run.errors = dir.Read("err.txt");
  return run;
}

// The close line is fixed at 0: closing is outside the default kinds, so no fault here hits it.
std::string Lines(int create, int write, int rename, int mkdir, int remove) {
  return "create " + std::to_string(create) + "\nwrite " + std::to_string(write) +
         "\nclose 0\nrename " + std::to_string(rename) + "\nmkdir " + std::to_string(mkdir) +
         "\ndelete " + std::to_string(remove) + "\n";
}

TEST(FaultInjection, FailsTheNthChangingOperation) {
  // The counted calls are 1 create, 2 write, 3 rename, 4 mkdir and 5 delete. With fail=2 the write
  // reports 101, yet the file exists, so the later operations succeed.
  struct Case {
    const char* fault;
    std::string output;
  } cases[] = {
      {nullptr, Lines(0, 0, 0, 0, 0)},
      {"fail=1:ENOENT", Lines(2, 103, 2, 0, 2)},  // nothing created: the rest finds nothing
      {"fail=2:ENOSPC", Lines(0, 101, 0, 0, 0)},
      {"fail=3:EACCES", Lines(0, 0, 5, 0, 2)},    // the rename failed, so B.TXT is missing
      {"fail=4:28", Lines(0, 0, 0, 101, 0)},      // 28 is ENOSPC
      {"fail=5:EIO", Lines(0, 0, 0, 0, 101)},
      {"fail=6:EIO", Lines(0, 0, 0, 0, 0)},       // past the last one: nothing fails
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault ? c.fault : "no fault");
    TestDir dir;
    ProbeRun run = RunProbe(dir, c.fault);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errors, "");
  }
}

TEST(FaultInjection, CrashEndsTheProcessRightBeforeTheNth) {
  TestDir dir;
  ProbeRun run = RunProbe(dir, "crash=3");
  EXPECT_EQ(run.exitStatus, 99);
  // Three lines appear although only two calls were counted, because close is not one of them; the
  // third counted call would have been the rename.
  EXPECT_EQ(run.output, "create 0\nwrite 0\nclose 0\n");
  EXPECT_EQ(dir.Read("work/A.TXT"), "hello");
  EXPECT_FALSE(dir.Has("work/B.TXT"));
}

TEST(FaultInjection, CountsTheChangingOperations) {
  TestDir dir;
  ProbeRun run = RunProbe(dir, "count");
  EXPECT_EQ(run.output, Lines(0, 0, 0, 0, 0));
  EXPECT_EQ(run.errors, "dos: 5 counted operations\n");

  TestDir other;
  run = RunProbe(other, "count,fail=2:EIO");
  EXPECT_EQ(run.output, Lines(0, 101, 0, 0, 0));
  // The failed write is counted as well, so the total stays 5.
  EXPECT_EQ(run.errors, "dos: 5 counted operations\n");
}

TEST(FaultInjection, AFaultThatCannotBeReadStopsTheProgram) {
  // In turn: no errno, a call number below 1, an unknown errno name, a crash number that is not a
  // number, and an unknown item.
  for (const char* fault : {"fail=2", "fail=0:EIO", "fail=2:ENOSUCH", "crash=x", "often"}) {
    SCOPED_TRACE(fault);
    TestDir dir;
    ProbeRun run = RunProbe(dir, fault);
    EXPECT_EQ(run.exitStatus, 2);
    // The value is read at the first call through the table, before the probe has reported its
    // first operation.
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.errors.find("DOS_FAULT"), std::string::npos) << run.errors;
  }
}

}  // namespace
}  // namespace dos
