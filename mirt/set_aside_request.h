// Setting a refused request aside, so that it is answered once: its message file leaves the
// netmail folder's numbering under another extension, where no scan takes it up again and the
// sysop can still read it.
#pragma once

#include <cstdint>
#include <string>

namespace mirt {

inline constexpr const char* kRefusedRequestExtension = ".sec";

// Renames message `number` of the *.MSG folder to N.sec, or to N_1.sec, N_2.sec, ... when that
// name is taken: nothing is overwritten. Returns the new path; throws dos::IoError when the
// rename fails for another reason.
std::string SetAsideRequest(const std::string& netmailDir, int32_t number);

}  // namespace mirt
