// Creating, opening and closing an area, and the files its message directory shares.
#include <string>

#include "dos/errors.h"
#include "dos/fsops.h"
#include "msgbase/ezycom/ezycom_msg_base.h"
#include "msgbase/shared_file.h"

namespace msgbase {

using namespace ezycom;

namespace {

// Makes the file unless it exists; a file another writer made a moment ago is kept.
uint16_t CreateIfMissing(const std::string& path) {
  dos::File file;
  const int code = file.CreateNew(path).Code();
  return code == dos::kFileExists ? 0 : static_cast<uint16_t>(code);
}

// Puts a file of `size` zero bytes in place unless one exists. It is filled aside and renamed into
// place without replacing, so nobody finds it half filled or has a count overwritten by its zeros.
void CreateZeroFileIfMissing(const std::string& directory, const std::string& path, size_t size) {
  if (FileExistsByName(path)) return;
  std::string aside;
  if (!UniqueTempName(directory, aside).Ok()) return;
  if (ExtendFile(aside, static_cast<int64_t>(size)) != 0 || !dos::Rename(aside, path).Ok()) {
    (void)dos::Delete(aside);
  }
}

}  // namespace

bool EzyMsgBase::BaseExists() { return HasAreaNumber() && FileExistsByName(HeaderPath()); }

uint16_t EzyMsgBase::CreateBase(uint16_t, uint16_t) {
  if (!HasAreaNumber()) return Finish(dos::Status(kNoSuchArea, "create", HeaderPath()));
  if (!MakePath(areaDirectory_)) {
    return Finish(dos::Status(dos::kPathNotFound, "create folder", areaDirectory_));
  }
  // The shared files serve the whole message directory; the area works without them. They come
  // first and the header file last: a writer stores only into an area whose header file it
  // found, so no store counts into a count file that is not yet in place.
  CreateIfMissing(SharedPath(kFastFileName));
  CreateZeroFileIfMissing(messageDirectory_, SharedPath(kExportFileName), kExportFileSize);
  CreateZeroFileIfMissing(messageDirectory_, SharedPath(kCountFileName), kCountFileSize);
  uint16_t code = Record(CreateIfMissing(TextPath()), "create", TextPath());
  if (code == 0) code = Record(CreateIfMissing(HeaderPath()), "create", HeaderPath());
  return Finish(code, "create", HeaderPath());
}

uint16_t EzyMsgBase::OpenBase() {
  if (!HasAreaNumber()) return Finish(dos::Status(kNoSuchArea, "open", HeaderPath()));
  CloseBase();
  if (!FileExistsByName(HeaderPath())) {
    const uint16_t created = CreateBase(0, 0);
    if (created != 0) return created;
  }
  dos::Status opened = ResetRetry(headerFile_, HeaderPath(), OpenMode::kReadWriteDenyNone);
  if (opened.Ok()) opened = ResetRetry(textFile_, TextPath(), OpenMode::kReadDenyNone);
  if (!opened.Ok()) {
    (void)headerFile_.Close();
    (void)textFile_.Close();
  }
  current_ = 0;
  found_ = false;
  return Finish(opened);
}

uint16_t EzyMsgBase::CloseBase() {
  (void)headerFile_.Close();
  (void)textFile_.Close();
  return 0;
}

}  // namespace msgbase
