// Test support for the file database's readers and fdbtool: entries to encode, and a file database
// folder with area 12 written into it record by record, sound or damaged.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dos/test_dir.h"
#include "fidoutil/date_time.h"
#include "ra/file_base_area.h"
#include "ra/file_base_check.h"
#include "ra/file_base_record.h"

namespace ra {

inline const uint32_t kTestImportTime = fido::PackTime({2026, 3, 5, 9, 5, 6});

inline FileBaseEntry TestEntry(const std::string& name, uint32_t size, uint32_t descOffset) {
  FileBaseEntry e;
  e.fileName = name;
  e.size = size;
  e.crc = 0x1A2B3C4D;
  e.areaTag = "UTILS";
  e.importTime = kTestImportTime;
  e.descriptionOffset = descOffset;
  return e;
}

inline bool operator==(const FileBaseEntry& a, const FileBaseEntry& b) {
  return a.fileName == b.fileName && a.size == b.size && a.crc == b.crc && a.areaTag == b.areaTag &&
         a.importTime == b.importTime && a.descriptionOffset == b.descriptionOffset;
}

// A database folder with the three subfolders, and area 12 written into it record by record.
class FdbArea12 : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* kind : {"IDX", "HDR", "TXT"})
      dir_.Write(std::string("fdb/") + kind + "/.keep", "");
  }
  std::string Fdb() const { return dir_ / "fdb/"; }

  // Two files with descriptions, as the encoders lay them out.
  void WriteSoundArea() {
    const std::string first = EncodeDescription({"Foo utility", "version 2"});
    const std::string second = EncodeDescription({});
    header_ = EncodeHeaderRecord(TestEntry("FOO.ZIP", 11, 0)) +
              EncodeHeaderRecord(TestEntry("BAR.ZIP", 3, static_cast<uint32_t>(first.size())));
    index_ = EncodeIndexRecord(TestEntry("FOO.ZIP", 11, 0)) +
             EncodeIndexRecord(TestEntry("BAR.ZIP", 3, static_cast<uint32_t>(first.size())));
    text_ = first + second;
    Flush();
    dir_.Write("files/FOO.ZIP", "hello world");
    dir_.Write("files/bar.zip", "bar");
  }
  void Flush() {
    dir_.Write("fdb/HDR/FDB12.HDR", header_);
    dir_.Write("fdb/IDX/FDB12.IDX", index_);
    dir_.Write("fdb/TXT/FDB12.TXT", text_);
  }
  std::vector<std::string> Problems(bool withFiles = false) {
    return CheckFdbArea(ReadFdbArea(Fdb(), 12),
                        withFiles ? std::optional<std::string>(dir_ / "files") : std::nullopt);
  }

  dos::TestDir dir_;
  std::string header_, index_, text_;
};

}  // namespace ra
