// The front end for a person: a window showing the frames scaled to 4:3, the music through the
// sound card, the keyboard into the machine, all paced to 70 frames a second.
#pragma once

#include <string>

#include "intro/machine.h"
#include "intro/options.h"

namespace intro {

class SdlFrontEnd {
 public:
  SdlFrontEnd(Machine& machine, const Options& options);
  ~SdlFrontEnd();
  SdlFrontEnd(const SdlFrontEnd&) = delete;
  SdlFrontEnd& operator=(const SdlFrontEnd&) = delete;

  // "" when the window is open; otherwise what failed.
  const std::string& Error() const { return error_; }

 private:
  void OnRetrace(int64_t frame);
  void PollEvents();

  Machine& machine_;
  const Options& options_;
  std::string error_;
  struct Impl;
  Impl* impl_ = nullptr;
};

}  // namespace intro
