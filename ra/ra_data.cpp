/*
 * Loads RA's configuration into memory and answers lookups on the result. CONFIG.RA is read first,
 * because its version decides where area numbers come from and its message base folder becomes
 * part of the Hudson identifiers. The two area files are then walked record by record through one
 * shared loop, and the lookups search the finished lists without touching the disk. A failed open,
 * size or read leaves LoadRaData as an exception, so a caller never sees a half-filled RaData.
 */
#include "ra/ra_data.h"

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "fidoutil/byte_codec.h"
#include "fidoutil/number_text.h"
#include "fidoutil/path_text.h"
#include "fidoutil/time_slice.h"
#include "ra/ra_format.h"

namespace ra {
namespace {

using namespace format;

// The whole file in memory; RA's files are small.
std::string ReadWholeFile(const std::string& path) {
  dos::File file;
  dos::ThrowIfError(file.Open(path, dos::Access::kRead));
  int64_t size = 0;
  dos::ThrowIfError(file.Size(size));
  std::string bytes(static_cast<size_t>(size), '\0');
  dos::ThrowIfError(file.ReadExact(bytes.data(), bytes.size()));
  (void)file.Close();
  return bytes;
}

// The offset is that of the text's length byte, not of its first character.
std::string TextAt(fido::ByteReader& reader, size_t offset, size_t capacity) {
  reader.SeekTo(offset);
  return reader.ShortText(capacity);
}

struct ConfigRa {
  uint16_t version = 0;
  std::string msgBaseDir;
  std::string fileBaseDir;
};

ConfigRa ReadConfigRa(const std::string& path) {
  dos::File file;
  dos::ThrowIfError(file.Open(path, dos::Access::kRead));
  // Only the first 6331 bytes are used: a shorter file fails in ReadExact, and anything beyond
  // them is left unread.
  std::string record(kConfigRaRecordSize, '\0');
  dos::ThrowIfError(file.ReadExact(record.data(), record.size()));
  fido::ByteReader reader(record);
  ConfigRa config;
  reader.SeekTo(kConfigVersionAt);
  config.version = reader.U16();
  config.msgBaseDir = TextAt(reader, kConfigMsgBasePathAt, kConfigPathRead);
  config.fileBaseDir = fido::WithBackslash(TextAt(reader, kConfigFileBasePathAt, kConfigPathRead));
  return config;
}

// Each full record of the file, with its 1-based position; a damaged tail shorter than a record
// is passed over.
template <typename Visit>
void ForEachRecord(const std::string& bytes, size_t recordSize, Visit visit) {
  // The reader covers a single record, so field offsets count from that record's start. With
  // 168-byte records, 268 bytes give one visit: 1 * 168 fits, 2 * 168 does not.
  for (size_t position = 1; position * recordSize <= bytes.size(); ++position) {
    fido::ReleaseTimeSlice();
    fido::ByteReader reader(bytes.data() + (position - 1) * recordSize, recordSize);
    visit(reader, position);
  }
}

// With a version up to 0x202 the third record is area 3, whatever its number field holds.
uint16_t AreaNumber(fido::ByteReader& reader, size_t position, bool numbered) {
  reader.SeekTo(kAreaNumberAt);
  return numbered ? reader.U16() : static_cast<uint16_t>(position);
}

// Reading the length byte moves the reader, so callers seek again before their next field.
bool HasName(fido::ByteReader& reader) {
  reader.SeekTo(kAreaNameLengthAt);
  return reader.U8() != 0;
}

std::vector<RaMsgArea> ReadMessagesRa(const std::string& path, const ConfigRa& config) {
  std::vector<RaMsgArea> areas;
  ForEachRecord(
      ReadWholeFile(path), kMessagesRaRecordSize, [&](fido::ByteReader& reader, size_t position) {
        RaMsgArea area;
        area.number = AreaNumber(reader, position, config.version > kLastPositionalVersion);
        if (HasName(reader)) {
          reader.SeekTo(kMsgAreaFlagsAt);
          // Record 2 without the flag becomes "H002" plus the message base folder; with the flag
          // it becomes "J" plus its own path.
          bool jam = position > kMaxHudsonBoards || (reader.U8() & kMsgAreaJamFlag) != 0;
          // A Hudson board is its record's position, in either layout.
          area.areaId =
              jam ? "J" + TextAt(reader, kMsgAreaJamPathAt, kMsgAreaJamPathCapacity)
                  : "H" + fido::ZeroPad(static_cast<int64_t>(position), 3) + config.msgBaseDir;
        }
        areas.push_back(area);
      });
  return areas;
}

std::vector<RaFileArea> ReadFilesRa(const std::string& path, const ConfigRa& config) {
  std::vector<RaFileArea> areas;
  ForEachRecord(
      ReadWholeFile(path), kFilesRaRecordSize, [&](fido::ByteReader& reader, size_t position) {
        // Skipped records still count as positions: in the positional layout, with record 2
        // unnamed, the next one is still area 3.
        if (!HasName(reader)) return;
        RaFileArea area;
        area.number = AreaNumber(reader, position, config.version > kLastPositionalVersion);
        // An area without a directory stays empty, so nothing is ever placed into a root folder.
        area.directory =
            fido::WithBackslash(TextAt(reader, kFileAreaPathAt, kFileAreaPathCapacity));
        areas.push_back(area);
      });
  return areas;
}

}  // namespace

RaData LoadRaData(const std::string& raDir) {
  // Checked before any file is opened, so a missing folder is reported as that and not as a
  // missing file.
  dos::ThrowIfError(dos::CheckDir(raDir));
  const std::string dir = fido::WithBackslash(raDir);
  ConfigRa config = ReadConfigRa(dir + "CONFIG.RA");
  RaData ra;
  ra.fileBaseDir = config.fileBaseDir;
  ra.msgBaseDir = config.msgBaseDir;
  ra.msgAreas = ReadMessagesRa(dir + "MESSAGES.RA", config);
  ra.fileAreas = ReadFilesRa(dir + "FILES.RA", config);
  return ra;
}

std::string RaFileAreaDir(const RaData& ra, uint16_t number) {
  // Searching backwards makes the last of several records with one number win. An area stored
  // without a folder gives the same empty text as an unknown number.
  for (auto it = ra.fileAreas.rbegin(); it != ra.fileAreas.rend(); ++it)
    if (it->number == number) return it->directory;
  return std::string();
}

// A plain search: in the newer layout the numbers need not be ascending.
std::string RaMsgAreaId(const RaData& ra, uint16_t number) {
  // The first match ends the search even when it is a free slot, whose identifier is empty.
  for (const RaMsgArea& area : ra.msgAreas)
    if (area.number == number) return area.areaId;
  return std::string();
}

}  // namespace ra
