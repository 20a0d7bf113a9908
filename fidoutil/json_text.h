// JSON for the tools' output, whose texts are code page 437 bytes: string literals, and objects in
// the one style every tool prints, one object a line (JSON Lines), no blanks between the members,
// keys in lower case run together ("replyto").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fido {

// The text as a quoted JSON string in UTF-8: bytes 80h-FFh become the characters they show in
// code page 437, control characters and quotes are escaped.
std::string JsonString(const std::string& cp437Text);

// One JSON object, built member by member in the order they are added.
class JsonObject {
 public:
  JsonObject& Number(std::string_view key, int64_t value);
  JsonObject& String(std::string_view key, const std::string& cp437Text);
  JsonObject& Strings(std::string_view key, const std::vector<std::string>& cp437Texts);

  // The object, "{...}", without a line end.
  std::string Text() const { return members_.empty() ? "{}" : members_ + "}"; }

 private:
  // Opens the next member: the separator, the key and its colon.
  void Key(std::string_view key);

  std::string members_;
};

}  // namespace fido
