#include "dos/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "dos/errors.h"
#include "dos/fsops.h"
#include "dos/os_calls.h"
#include "dos/path.h"

extern char** environ;

namespace dos {

namespace {

bool IsExecutableFile(const std::string& host) {
  struct stat st;
  return Os().stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         Os().access(host.c_str(), X_OK) == 0;
}

// A drive alone counts: "C:TOOL" has the directory part "C:", so it is resolved through HostPath
// and not looked for along PATH.
bool HasDirectory(const std::string& program) {
  return !DirectoryPart(program).empty();
}

// Descriptors the parent opens for the child's standard handles, closed when the call ends.
class StandardHandles {
 public:
  ~StandardHandles() {
    for (int fd : fds_) {
      if (fd >= 0) Os().close(fd);
    }
  }
  int OpenInput(const std::string& path) { return OpenOne(0, path, O_RDONLY, false); }
  int OpenOutput(int handle, const std::string& path, bool append) {
    int flags = O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
    return OpenOne(handle, path, flags, !path.empty());
  }
  void ShareOutputWithError() { shareOutput_ = true; }
  int AddTo(posix_spawn_file_actions_t& actions) const {
    for (int handle = 0; handle < 3; ++handle) {
      int source = handle == 2 && shareOutput_ ? fds_[1] : fds_[handle];
      if (int err = posix_spawn_file_actions_adddup2(&actions, source, handle)) return err;
    }
    return posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  }

 private:
  int OpenOne(int handle, const std::string& dosPath, int flags, bool changes) {
    std::string host = "/dev/null";
    if (!dosPath.empty()) {
      const Status resolved = changes ? HostPathForCreate(dosPath, host) : HostPath(dosPath, host);
      if (!resolved.Ok()) return resolved.Code();
    }
    int fd = Os().open(host.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return HostErrorToDos(errno, host);
    // A parent started without its standard handles gets 0, 1 or 2 here; moved above them, no
    // dup2 into the child's handles can overwrite another before it is used.
    if (fd < 3) {
      int moved = Os().dupAbove(fd, 3);
      int err = errno;
      Os().close(fd);
      if (moved < 0) return ErrnoToDos(err);
      fd = moved;
    }
    fds_[handle] = fd;
    return kOk;
  }
  int fds_[3] = {-1, -1, -1};
  bool shareOutput_ = false;
};

// A redirection that cannot be opened fails as "open" on its file.
Status OpenHandles(const Redirections& r, StandardHandles& handles) {
  if (int code = handles.OpenInput(r.input)) return Status(code, "open", r.input);
  if (int code = handles.OpenOutput(1, r.output, r.appendOutput)) {
    return Status(code, "open", r.output);
  }
  if (!r.error.empty() && r.error == r.output) {
    handles.ShareOutputWithError();
    return Status();
  }
  return StatusOf(handles.OpenOutput(2, r.error, r.appendError), "open", r.error);
}

Status ToAbsolute(std::string& host) {
  if (host.starts_with('/')) return Status();
  std::string current;
  if (Status found = CurrentDir(current); !found.Ok()) return found;
  host = current + host;
  return Status();
}

int WaitFor(pid_t child, int& exitStatus) {
  int status = 0;
  // A signal handled in the parent can interrupt the wait; giving up then would leave the child
  // unreaped.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return ErrnoToDos(errno);
  }
  // A child ended by SIGTERM (15) gives 143.
  exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return kOk;
}

// The host path of the program: the text itself when it holds a folder, else found along PATH.
int LocateProgram(const std::string& program, std::string& host) {
  if (!HasDirectory(program)) {
    host = FindOnPath(program);
    return host.empty() ? kFileNotFound : kOk;
  }
  if (int code = HostPath(program, host).Code()) return code;
  struct stat st;
  if (Os().stat(host.c_str(), &st) != 0) return HostErrorToDos(errno, host);
  return IsExecutableFile(host) ? kOk : kAccessDenied;
}

// Starts the located program with its handles in place and waits for it to end.
int StartAndWait(const std::string& program, const std::vector<std::string>& args,
                 const std::string& host, const std::string& hostDir,
                 const StandardHandles& handles, int& exitStatus) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (int err = posix_spawn_file_actions_init(&actions)) return ErrnoToDos(err);
  pid_t child = 0;
  int err = handles.AddTo(actions);
  if (err == 0 && !hostDir.empty()) {
    err = posix_spawn_file_actions_addchdir_np(&actions, hostDir.c_str());
  }
  if (err == 0) err = posix_spawn(&child, host.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return ErrnoToDos(err);
  return WaitFor(child, exitStatus);
}

}  // namespace

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string list = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= list.size()) {
    size_t colon = list.find(':', start);
    if (colon == std::string::npos) colon = list.size();
    std::string directory = list.substr(start, colon - start);
    start = colon + 1;
    std::string host;
    // An empty entry is the current directory, as the shell reads PATH.
    if (HostPath((directory.empty() ? "." : directory) + "/" + name, host).Ok() &&
        IsExecutableFile(host)) {
      return host;
    }
  }
  return "";
}

Status Spawn(const std::string& program, const std::vector<std::string>& args,
             const Redirections& r, const std::string& workingDir, int& exitStatus) {
  exitStatus = 0;
  std::string host;
  if (int code = LocateProgram(program, host)) return Status(code, "run", program);
  std::string hostDir;
  if (!workingDir.empty()) {
    if (!IsDirectory(workingDir)) return Status(kPathNotFound, "find folder", workingDir);
    if (Status resolved = HostPath(workingDir, hostDir); !resolved.Ok()) return resolved;
    // The child changes folder before it loads the program, which a relative name would then
    // be looked for in.
    if (Status anchored = ToAbsolute(host); !anchored.Ok()) return anchored;
  }
  StandardHandles handles;
  if (Status opened = OpenHandles(r, handles); !opened.Ok()) return opened;
  return StatusOf(StartAndWait(program, args, host, hostDir, handles, exitStatus), "run", program);
}

}  // namespace dos
