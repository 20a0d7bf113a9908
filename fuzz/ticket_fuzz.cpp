// The ticket reader over any bytes, read from a file as pelk reads it and from memory: both give
// the same ticket, and the ticket keeps within the widths it promises, its seen-by list in order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_files.h"
#include "pelk/ticket.h"

namespace {

// The seen-by lists go through the four-iterator std::equal, which gives false for lists of
// different lengths instead of reading past the shorter one. A field added to the ticket is
// compared only once it is named here.
bool SameTicket(const pelk::TicketInfo& a, const pelk::TicketInfo& b) {
  return a.area == b.area && a.fileName == b.fileName && a.crc == b.crc &&
         a.replaces == b.replaces && a.shortDesc == b.shortDesc && a.descLines == b.descLines &&
         a.longDescSeen == b.longDescSeen &&
         std::equal(a.seenBy.begin(), a.seenBy.end(), b.seenBy.begin(), b.seenBy.end()) &&
         a.hasSender == b.hasSender && a.sender == b.sender && a.password == b.password;
}

bool WithinWidths(const pelk::TicketInfo& t) {
  bool lines = t.descLines.size() <= pelk::kMaxDescLines;
  for (const std::string& line : t.descLines) lines = lines && line.size() <= pelk::kMaxDescLine;
  // Equal neighbours and an empty list count as sorted, so a repeated seen-by entry passes and one
  // out of order fails.
  lines = lines && std::is_sorted(t.seenBy.begin(), t.seenBy.end());
  return lines && t.area.size() <= pelk::kMaxTicketArea &&
         t.fileName.size() <= pelk::kMaxTicketFileName && t.replaces.size() <= pelk::kMaxReplaces &&
         t.shortDesc.size() <= pelk::kMaxShortDesc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string dir = fuzz::ScratchDir();
  fuzz::PlaceFiles(dir, {{"IN.TIC", bytes}});
  config::MainConfig config;
  config.mainAddress = {2, 280, 1, 0};

  pelk::TicketInfo fromFile;
  if (!bytes.empty()) fromFile = pelk::ReadTicket(dir + "IN.TIC", config);

  dos::TextReader reader;
  reader.OpenBytes(bytes);
  const pelk::TicketInfo fromMemory = pelk::ReadTicketFrom(reader, config);
  fuzz::Require(SameTicket(fromFile, fromMemory), "the same ticket from a file and from memory");
  fuzz::Require(WithinWidths(fromMemory), "the ticket's widths");
  return 0;
}
