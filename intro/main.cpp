// pelk-intro: the VGA show with FM music. Runs in a window until Escape, Enter or Space; with
// --frames and --record or --wav it renders without a display.
#include <cstdio>

#include "intro/machine.h"
#include "intro/options.h"
#include "intro/recorder.h"
#include "intro/sdl_frontend.h"
#include "intro/show.h"
#include "version/version.h"

namespace {

constexpr const char* kUsage =
    "usage: pelk-intro [--frames N] [--record DIR] [--wav FILE] [--key FRAME:KEY ...]\n"
    "\n"
    "Shows the intro in a window until Escape, Enter or Space is pressed.\n"
    "  --frames N        stop after N frames (70 frames a second)\n"
    "  --record DIR      render without a display: each frame as DIR/frame-NNNN.ppm (DIR made\n"
    "                    when missing)\n"
    "  --wav FILE        render without a display: the audio of the frames recorded (44.1 kHz,\n"
    "                    16-bit, mono)\n"
    "  --key FRAME:KEY   press KEY (esc, enter, space or a letter) at that frame\n"
    "Environment: SDL_VIDEODRIVER and SDL_AUDIODRIVER choose SDL's drivers.\n";

}  // namespace

int main(int argc, char** argv) {
  intro::Options options;
  // A bad command line ends with 2 and failures after parsing end with 1, so a caller can tell
  // them apart.
  if (const std::string error = intro::ParseOptions(argc - 1, argv + 1, options); !error.empty()) {
    std::fprintf(stderr, "pelk-intro: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  // Tested before the version: with both flags set, the usage is printed and the version is not.
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::puts(version::VersionLine("pelk-intro").c_str());
    return 0;
  }
  intro::Machine machine;
  intro::Show show(machine);
  if (options.Headless()) {
    // Done before the run, so a folder that can't be made ends the program with nothing rendered.
    // With --wav alone the name is empty and no folder is made.
    if (const std::string error = intro::MakeRecordFolder(options.recordDir); !error.empty()) {
      std::fprintf(stderr, "pelk-intro: %s\n", error.c_str());
      return 1;
    }
    // Must exist before Run, since its constructor hooks the retrace that counts frames and
    // requests the stop.
    intro::Recorder recorder(machine, options);
    const int code = show.Run();
    // A picture that could not be written does not break off the run; its error comes out here.
    if (const std::string error = recorder.Finish(); !error.empty()) {
      std::fprintf(stderr, "pelk-intro: %s\n", error.c_str());
      return 1;
    }
    return code;
  }
  intro::SdlFrontEnd frontEnd(machine, options);
  // A front end that failed has not hooked the retrace, so Run would have neither a picture nor a
  // frame limit.
  if (!frontEnd.Error().empty()) {
    std::fprintf(stderr, "intro: %s; use --frames N --record DIR to render without a display\n",
                 frontEnd.Error().c_str());
    return 1;
  }
  return show.Run();
}
