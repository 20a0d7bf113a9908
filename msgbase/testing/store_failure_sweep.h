// One sweep for every backend: the Nth counted OS call of one store fails, for N = 1, 2, ...
// until the store gets through without meeting the fault. A store that fails leaves every file of
// the base byte-identical and the next store on the same object works; a store that goes past a
// fault (a shared file it may leave behind) has stored its message all the same.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "dos/fault.h"
#include "dos/test_dir.h"
#include "msgbase/msg_base.h"

namespace msgbase {

// Every file under a folder with its bytes, by name relative to it.
inline std::map<std::string, std::string> FolderFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[std::filesystem::relative(entry.path(), folder).string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// The names of the files that differ between two states of a folder, for a failure's message.
inline std::string FilesThatDiffer(const std::map<std::string, std::string>& before,
                                   const std::map<std::string, std::string>& after) {
  std::string names;
  for (const auto& [name, bytes] : before) {
    auto it = after.find(name);
    if (it == after.end()) names += " " + name + " (gone)";
    else if (it->second != bytes) names += " " + name + " (changed)";
  }
  for (const auto& [name, bytes] : after) {
    if (before.count(name) == 0) names += " " + name + " (new)";
  }
  return names;
}

// The messages a base walks, first to last.
inline int32_t CountMessages(MsgBase& base) {
  int32_t count = 0;
  for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) ++count;
  return count;
}

struct StoreFailureSweep {
  // Opens the base in the folder (the store's fresh object, or one to check with); nullptr when
  // it does not open.
  std::function<std::unique_ptr<MsgBase>(const std::string& folder)> open;
  // Makes the base in a fresh folder as the store finds it, with its earlier messages.
  std::function<void(const std::string& folder)> prepare;
  // The store under test: its result code.
  std::function<uint16_t(MsgBase& base)> store;
  unsigned counted = dos::kChangeOps | dos::kReadOps | dos::kLockOps;
  int error = EIO;
};

struct SweepOutcome {
  int failedStores = 0;     // that left the base as it was
  int faultsGoneBy = 0;     // stores that met a fault and stored their message anyway
  bool finished = false;    // a store got through without meeting the fault
};

inline SweepOutcome RunStoreFailureSweep(const StoreFailureSweep& sweep) {
  constexpr long kMostCalls = 500;
  SweepOutcome outcome;
  for (long n = 1; n <= kMostCalls && !outcome.finished; ++n) {
    SCOPED_TRACE("failing counted call " + std::to_string(n));
    dos::TestDir dir;
    sweep.prepare(dir.Path());
    const auto before = FolderFiles(dir.Path());
    int32_t earlier = 0;
    {
      auto check = sweep.open(dir.Path());
      if (check == nullptr) {
        ADD_FAILURE() << "the prepared base does not open";
        return outcome;
      }
      earlier = CountMessages(*check);
    }
    auto base = sweep.open(dir.Path());
    uint16_t code = 0;
    bool met = false;
    {
      dos::FaultInjection fault({.failAt = n, .failErrno = sweep.error, .counted = sweep.counted});
      code = sweep.store(*base);
      met = fault.Counted() >= n;
    }
    outcome.finished = !met;
    if (code != 0) {
      ++outcome.failedStores;
      EXPECT_TRUE(met) << "failed without a fault: " << code;
      EXPECT_EQ(FilesThatDiffer(before, FolderFiles(dir.Path())), "")
          << "a failed store (" << code << ") changed the base";
      EXPECT_EQ(sweep.store(*base), 0) << "the next store";
    } else if (met) {
      ++outcome.faultsGoneBy;
    }
    base.reset();
    auto reopened = sweep.open(dir.Path());
    if (reopened == nullptr) {
      ADD_FAILURE() << "the base does not open after the store";
      continue;
    }
    EXPECT_EQ(CountMessages(*reopened), earlier + 1);
  }
  EXPECT_TRUE(outcome.finished) << "the store never got through";
  return outcome;
}

}  // namespace msgbase
