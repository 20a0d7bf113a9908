/*
 * Turns the command line into an Options in one pass from left to right, in which an option with a
 * value also consumes the argument after it. The first bad argument ends the pass with an error
 * text, and whatever was stored before it stays in place. Key names become make codes on the way.
 * The rule that ties options together is checked after the pass, so their order does not matter.
 */
#include "intro/options.h"

#include <cctype>
#include <charconv>
#include <string_view>

#include "intro/machine.h"

namespace intro {
namespace {

// Make codes of the letters, in alphabetical order, on the PC keyboard.
constexpr uint8_t kLetterCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The whole text must be a decimal number that fits 64 bits: "", "12x", "-1" and an overflowing
// number all fail.
bool ParseNumber(std::string_view text, int64_t& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value >= 0;
}

}  // namespace

// Single letters match in either case, the three names only in lower case. The table has no 0
// entry, so 0 can stand for an unknown name.
uint8_t ScanCodeOfName(const std::string& name) {
  if (name == "esc") return kScanEscape;
  if (name == "enter") return kScanEnter;
  if (name == "space") return kScanSpace;
  if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
    return kLetterCodes[std::tolower(static_cast<unsigned char>(name[0])) - 'a'];
  }
  return 0;
}

std::string ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moving i forward here makes the loop skip the value. It fails when the option is the last
    // argument.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--frames") {
      int64_t n = 0;
      if (!value(v) || !ParseNumber(v, n) || n == 0) return "--frames takes a number of frames above 0";
      options.frames = n;
    } else if (arg == "--record") {
      if (!value(options.recordDir)) return "--record takes a folder";
    } else if (arg == "--wav") {
      if (!value(options.wavPath)) return "--wav takes a file name";
    } else if (arg == "--key") {
      // A missing value and a missing colon both end up as npos. "100:space" splits at 3 into
      // frame 100 and "space".
      const size_t colon = value(v) ? v.find(':') : std::string::npos;
      int64_t frame = 0;
      if (colon == std::string::npos || !ParseNumber(std::string_view(v).substr(0, colon), frame)) {
        return "--key takes FRAME:KEY, for example 100:space";
      }
      const uint8_t code = ScanCodeOfName(v.substr(colon + 1));
      if (code == 0) return "unknown key '" + v.substr(colon + 1) + "' (esc, enter, space or a letter)";
      // One key per frame: a later --key for the same frame replaces the earlier one.
      options.keys[frame] = code;
    } else {
      return "unknown argument '" + arg + "'";
    }
  }
  if (options.Headless() && !options.frames) return "--record and --wav need --frames";
  return "";
}

}  // namespace intro
