// Tests only: a ZIP archive of one deflated entry of zeros, a thousand times smaller than what it
// unpacks to, as the archive that would fill a disk (a "bomb") is, scaled down.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

inline std::string ZipOfZeros(const std::string& name, int64_t size) {
  std::string zip;
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  archive_write_set_bytes_in_last_block(a, 1);
  auto write = [](archive*, void* out, const void* data, size_t n) -> la_ssize_t {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), n);
    return static_cast<la_ssize_t>(n);
  };
  archive_write_open(a, &zip, nullptr, write, nullptr);
  archive_entry* entry = archive_entry_new();
  archive_entry_set_pathname(entry, name.c_str());
  archive_entry_set_filetype(entry, AE_IFREG);
  archive_entry_set_perm(entry, 0644);
  archive_entry_set_size(entry, size);
  archive_write_header(a, entry);
  const std::vector<char> zeros(1 << 20);
  for (int64_t left = size; left > 0;) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(left, zeros.size()));
    archive_write_data(a, zeros.data(), n);
    left -= static_cast<int64_t>(n);
  }
  archive_entry_free(entry);
  archive_write_close(a);
  archive_write_free(a);
  return zip;
}

}  // namespace pelk
