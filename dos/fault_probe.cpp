// A fixed run of changing operations in the folder given, for the fault injection tests: each
// line says an operation and its DOS code, written at once so a crash keeps what came before.
#include <cstdio>

#include "dos/file.h"
#include "dos/fsops.h"

namespace {

void Report(const char* operation, int code) {
  std::printf("%s %d\n", operation, code);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dos_fault_probe FOLDER\n");
    return 1;
  }
  std::string folder = std::string(argv[1]) + "/";
  dos::File file;
  Report("create", file.Create(folder + "A.TXT").Code());
  Report("write", file.Write("hello", 5).Code());
  Report("close", file.Close().Code());
  Report("rename", dos::Rename(folder + "A.TXT", folder + "B.TXT").Code());
  Report("mkdir", dos::MakeDir(folder + "SUB").Code());
  Report("delete", dos::Delete(folder + "B.TXT").Code());
  return 0;
}
