// The sweeps that stop a program at each of its file-changing operations in turn: how many a run
// with DOS_FAULT=count made, and the plans that stop it at each one.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace testdata {

// The count a DOS_FAULT=count run printed on standard error ("dos: N"), or -1 when it printed
// none.
inline long CountedOperations(const std::string& err) {
  long operations = 0;
  return std::sscanf(err.c_str(), "dos: %ld", &operations) == 1 ? operations : -1;
}

// For every operation N in turn: a crash there ("crash=N"), a crash that also loses what was not
// made durable ("crash=N:lose"), a full disk and an I/O error ("fail=N:ENOSPC", "fail=N:EIO").
inline std::vector<std::string> FaultPlans(long operations) {
  std::vector<std::string> plans;
  for (const char* fault : {"crash=N", "crash=N:lose", "fail=N:ENOSPC", "fail=N:EIO"}) {
    for (long n = 1; n <= operations; ++n) {
      std::string plan = fault;
      plan.replace(plan.find('N'), 1, std::to_string(n));
      plans.push_back(plan);
    }
  }
  return plans;
}

}  // namespace testdata
