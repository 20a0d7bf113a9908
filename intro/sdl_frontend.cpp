/*
 * Shows the machine's pictures in an SDL window, plays its sound and feeds it keys. The
 * constructor opens the window and audio device, then hooks the retrace; from there the machine
 * drives everything through OnRetrace. Each retrace draws the picture, queues the sound rendered
 * since the last one, waits for the wall clock and then polls the keyboard. That wait is what
 * holds emulated time to real speed.
 */
#include "intro/sdl_frontend.h"

#include <SDL.h>

#include <cstdint>

namespace intro {
namespace {

// A 4:3 shape: the 320 × 200 picture is stretched 2 times across and 2.4 times down.
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

// PC make codes of the keys a person may press; any other key still reaches the machine as a
// code the show ignores.
uint8_t ScanCodeOf(SDL_Scancode key) {
  switch (key) {
    case SDL_SCANCODE_ESCAPE: return kScanEscape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return kScanEnter;
    case SDL_SCANCODE_SPACE: return kScanSpace;
    default: return 0x3B;  // F1: a key that ends nothing
  }
}

}  // namespace

// Keeps SDL's types out of the header. A null or 0 member means not created, which the destructor
// relies on after a start that failed halfway.
struct SdlFrontEnd::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_AudioDeviceID audio = 0;
  uint64_t startCounter = 0;
};

SdlFrontEnd::SdlFrontEnd(Machine& machine, const Options& options)
    : machine_(machine), options_(options), impl_(new Impl) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
    error_ = std::string("cannot start SDL: ") + SDL_GetError();
    return;
  }
  impl_->window = SDL_CreateWindow("pelk-intro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth,
                                   kWindowHeight, SDL_WINDOW_RESIZABLE);
  if (impl_->window) impl_->renderer = SDL_CreateRenderer(impl_->window, -1, 0);
  if (impl_->renderer) {
    SDL_RenderSetLogicalSize(impl_->renderer, kWindowWidth, kWindowHeight);
    impl_->texture = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                       kScreenWidth, kScreenHeight);
  }
  // Each step above runs only if the one before it succeeded, so a missing texture stands for a
  // failure of any of them.
  if (!impl_->texture) {
    error_ = std::string("cannot open a window: ") + SDL_GetError();
    return;
  }
  // The callback stays null, which puts SDL in queue mode: OnRetrace pushes the samples with
  // SDL_QueueAudio.
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  // Without a sound device the show still runs, silently, as it does without an FM chip.
  impl_->audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  // SDL opens a device paused; without this the queue would fill and nothing would sound.
  if (impl_->audio) SDL_PauseAudioDevice(impl_->audio, 0);
  impl_->startCounter = SDL_GetPerformanceCounter();
  // Hooked last, because OnRetrace uses the renderer and texture without testing them.
  machine_.OnRetrace([this](int64_t frame) { OnRetrace(frame); });
}

SdlFrontEnd::~SdlFrontEnd() {
  // The callback holds this object, so it goes first; then the texture, renderer and window are
  // released in reverse order of creation.
  machine_.OnRetrace(nullptr);
  if (impl_->audio) SDL_CloseAudioDevice(impl_->audio);
  if (impl_->texture) SDL_DestroyTexture(impl_->texture);
  if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  SDL_Quit();
  delete impl_;
}

void SdlFrontEnd::PollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) {
      // Closing the window counts as Escape, so the show ends as it does for the key.
      machine_.PressKey(kScanEscape);
    } else if (event.type == SDL_KEYDOWN && !event.key.repeat) {
      machine_.PressKey(ScanCodeOf(event.key.keysym.scancode));
    }
  }
}

void SdlFrontEnd::OnRetrace(int64_t frame) {
  const std::vector<uint8_t> rgb = machine_.vga().DisplayedRgb();
  SDL_UpdateTexture(impl_->texture, nullptr, rgb.data(), kScreenWidth * 3);
  SDL_RenderClear(impl_->renderer);
  SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, nullptr);
  SDL_RenderPresent(impl_->renderer);

  machine_.fm().RenderUntil(machine_.Now());
  // Taken even without a sound device, or the samples would pile up in the chip's buffer.
  const std::vector<int16_t> samples = machine_.fm().TakeSamples();
  if (impl_->audio && !samples.empty()) {
    SDL_QueueAudio(impl_->audio, samples.data(), static_cast<Uint32>(samples.size() * sizeof(int16_t)));
  }

  // Emulated time runs ahead of the wall clock only by the frame being drawn.
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  // Counted from the start, not from the previous frame, so delays don't add up: frame 69 is due
  // 70/70 = 1 second in. A late frame skips the wait and catches up.
  const uint64_t due = impl_->startCounter + static_cast<uint64_t>((frame + 1) * frequency / 70);
  const uint64_t now = SDL_GetPerformanceCounter();
  if (due > now) SDL_Delay(static_cast<Uint32>((due - now) * 1000 / frequency));

  // Polled after the wait, so keys pressed during it arrive with this frame.
  PollEvents();
  if (options_.frames && frame + 1 >= *options_.frames) machine_.RequestStop();
}

}  // namespace intro
