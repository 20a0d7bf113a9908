/*
 * Builds the three RA files as byte strings and leaves writing them to the caller. Fields are
 * appended in ascending offset order, with zeros filling the gaps, using the same offsets as the
 * reader. The area files are plain concatenations of fixed-size records without a header or count.
 */
#include "ra/ra_records.h"

#include "fidoutil/byte_codec.h"
#include "ra/ra_format.h"

namespace ra {
namespace {

using namespace format;

// Zeros up to the next field; the fields are written in record order.
void PadTo(fido::ByteWriter& writer, size_t offset) { writer.Zeros(offset - writer.Size()); }

// A MESSAGES.RA or FILES.RA record up to the end of its name.
fido::ByteWriter AreaHead(uint16_t number, const std::string& name) {
  // The name field ends at 4 + 1 + 40 = 45, before the next field of either record (46 or 47).
  // PadTo relies on this, because its subtraction is unsigned and would wrap if the writer were
  // already past the offset.
  fido::ByteWriter writer;
  writer.U16(number);
  PadTo(writer, kAreaNameLengthAt);
  writer.ShortText(name, kAreaNameCapacity);
  return writer;
}

std::string MessagesRecord(const MessagesRaRecord& area) {
  fido::ByteWriter writer = AreaHead(area.number, area.name);
  PadTo(writer, kMsgAreaFlagsAt);
  writer.U8(area.jam ? kMsgAreaJamFlag : 0);
  PadTo(writer, kMsgAreaJamPathAt);
  // This field closes the record, 145 + 1 + 78 = 224, so no padding follows.
  writer.ShortText(area.jamPath, kMsgAreaJamPathCapacity);
  return writer.Take();
}

std::string FilesRecord(const FilesRaRecord& area) {
  fido::ByteWriter writer = AreaHead(area.number, area.name);
  PadTo(writer, kFileAreaPathAt);
  writer.ShortText(area.directory, kFileAreaPathCapacity);
  // The folder field ends at 46 + 1 + 79 = 126, which leaves 42 zeros.
  PadTo(writer, kFilesRaRecordSize);
  return writer.Take();
}

}  // namespace

std::string EncodeConfigRa(const ConfigRaRecord& config) {
  fido::ByteWriter writer;
  writer.U16(config.version);
  PadTo(writer, kConfigMsgBasePathAt);
  writer.ShortText(config.msgBaseDir, kConfigPathWritten);
  PadTo(writer, kConfigFileBasePathAt);
  writer.ShortText(config.fileBaseDir, kConfigPathWritten);
  PadTo(writer, kConfigRaRecordSize);
  return writer.Take();
}

// A Hudson board is its place in this list, so a free slot must stay in it: dropping one would
// move each later board down by one.
std::string EncodeMessagesRa(const std::vector<MessagesRaRecord>& areas) {
  std::string bytes;
  for (const MessagesRaRecord& area : areas) bytes += MessagesRecord(area);
  return bytes;
}

std::string EncodeFilesRa(const std::vector<FilesRaRecord>& areas) {
  std::string bytes;
  for (const FilesRaRecord& area : areas) bytes += FilesRecord(area);
  return bytes;
}

}  // namespace ra
