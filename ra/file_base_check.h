// What `fdbtool check` finds wrong in an area's database: files that are not whole records,
// description pointers that lead nowhere, index records that disagree with their header record,
// and sizes that differ from the files in the area's folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ra/file_base_area.h"

namespace ra {

// One line per problem, in record order after the problems of whole files. `filesDir`, when
// given, is the area's folder: each recorded size is compared with the file there, and a name
// that is not a plain file name is reported instead of followed.
std::vector<std::string> CheckFdbArea(const FdbArea& area,
                                      const std::optional<std::string>& filesDir);

}  // namespace ra
