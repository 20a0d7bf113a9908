/*
 * Cuts one fuzz input into pieces and writes them as files below a folder private to the process.
 * A target first calls ScratchDir, which sets the shared folder name, then passes a path below it
 * to PlaceFiles; MakeParents relies on that name being set. Failed file operations end in Require,
 * which aborts.
 */
#include "fuzz/fuzz_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "dos/file.h"
#include "dos/fsops.h"

namespace fuzz {
namespace {

// The scratch folder, taken away with everything in it at exit. That happens while static objects
// of the library may already be gone, so without the library's own functions.
struct Scratch {
  std::string dir;
  std::set<std::string> madeDirs;  // below `dir`

  ~Scratch() {
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

Scratch& TheScratch() {
  // Built on first use and destroyed at normal exit; an abort skips the destructor and leaves the
  // folder behind.
  static Scratch scratch;
  return scratch;
}

// Makes each folder on the way to `path` (a file) below the scratch folder.
void MakeParents(const std::string& path) {
  Scratch& scratch = TheScratch();
  // The search starts past the scratch folder's own final slash: "area1/msgh001.bbs" below it
  // makes "area1", a bare file name makes nothing.
  for (size_t slash = path.find('/', scratch.dir.size()); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    // The set spares later inputs the file system check.
    if (scratch.madeDirs.insert(folder).second && !dos::IsDirectory(folder)) {
      Require(dos::MakeDir(folder).Ok(), "making a folder in the scratch folder");
    }
  }
}

}  // namespace

std::vector<std::string> SplitFiles(const uint8_t* data, size_t size, size_t count) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> pieces;
  size_t start = 0;
  // Stops one piece short of `count`, so with 2 the input a, b, c gives "a" and then b and c with
  // their separator.
  while (pieces.size() + 1 < count) {
    const size_t end = input.find(kFileSeparator, start);
    if (end == std::string_view::npos) break;
    pieces.emplace_back(input.substr(start, end - start));
    start = end + kFileSeparator.size();
  }
  pieces.emplace_back(input.substr(start));
  pieces.resize(count);
  return pieces;
}

const std::string& ScratchDir() {
  Scratch& scratch = TheScratch();
  if (scratch.dir.empty()) {
    const std::string root = std::filesystem::temp_directory_path().string();
    scratch.dir = root + "/pelk-fuzz-" + std::to_string(getpid()) + "/";
    // An aborted process with the same number may have left the folder.
    if (!dos::IsDirectory(scratch.dir)) {
      Require(dos::MakeDir(scratch.dir).Ok(), "making the scratch folder");
    }
  }
  return scratch.dir;
}

void PlaceFiles(const std::string& dir, const std::vector<NamedFile>& files) {
  for (const NamedFile& file : files) {
    const std::string path = dir + file.name;
    if (file.bytes.empty()) {
      if (dos::Exists(path)) Require(dos::Delete(path).Ok(), "deleting a scratch file");
      continue;
    }
    MakeParents(path);
    dos::File out;
    Require(out.Create(path).Ok(), "creating a scratch file");
    Require(out.Write(file.bytes.data(), file.bytes.size()).Ok(), "writing a scratch file");
    Require(out.Close().Ok(), "closing a scratch file");
  }
}

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: %s failed\n", what);
  std::abort();
}

}  // namespace fuzz
