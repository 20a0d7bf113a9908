// Fields of the one-line JSON objects `msgtool list --json` prints, for the tests that read them.
#pragma once

#include <cstdint>
#include <string>

namespace reliability {

// The value of a string field, its escapes undone (a \u escape gives its character's UTF-8
// bytes); empty when the field is missing.
std::string JsonText(const std::string& object, const std::string& field);

// The value of a number field; -1 when the field is missing.
int64_t JsonNumber(const std::string& object, const std::string& field);

}  // namespace reliability
