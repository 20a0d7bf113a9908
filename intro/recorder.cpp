/*
 * Records a run without a display from the machine's retrace callback. At each retrace within the
 * limit the picture is saved, then the key set for that frame is pressed, and the last frame asks
 * the machine to stop. Sound gathers in the FM model until Finish, called once after the run, fits
 * it to the frames taken and writes it. The first picture error is kept for Finish, which then
 * writes no audio.
 */
#include "intro/recorder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace intro {
namespace {

// Least significant byte first: 44100 (AC44h) in 4 bytes goes out as 44 AC 00 00.
void PutLe(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string FramePath(const std::string& dir, int64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%04lld.ppm", static_cast<long long>(frame));
  return dir + "/" + name;
}

}  // namespace

std::string MakeRecordFolder(const std::string& dir) {
  if (dir.empty()) return "";
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    return "cannot make the folder " + dir + " for --record: " + error.message() +
           "; name a folder that can be made";
  }
  return "";
}

bool WritePpm(const std::string& path, const std::vector<uint8_t>& rgb) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "P6\n" << kScreenWidth << ' ' << kScreenHeight << "\n255\n";
  out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  // Closed before the test, so that a failed flush of buffered bytes also counts.
  out.close();
  return static_cast<bool>(out);
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // The bytes after this field: 4 for WAVE, 24 for the format chunk, 8 for the data chunk's
  // header, then the samples. One frame of 630 samples gives 36 + 1260 = 1296.
  PutLe(out, 36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  PutLe(out, 16, 4);            // format chunk size
  PutLe(out, 1, 2);             // PCM
  PutLe(out, 1, 2);             // mono
  PutLe(out, kSampleRate, 4);
  PutLe(out, kSampleRate * 2, 4);
  PutLe(out, 2, 2);             // bytes per frame
  PutLe(out, 16, 2);            // bits per sample
  out.write("data", 4);
  PutLe(out, dataBytes, 4);
  for (int16_t s : samples) PutLe(out, static_cast<uint16_t>(s), 2);
  out.close();
  return static_cast<bool>(out);
}

Recorder::Recorder(Machine& machine, const Options& options) : machine_(machine), options_(options) {
  machine_.OnRetrace([this](int64_t frame) { OnRetrace(frame); });
}

void Recorder::OnRetrace(int64_t frame) {
  // Needs a frame limit: the optional is read without a test.
  const int64_t frames = *options_.frames;
  if (frame >= frames) return;
  framesTaken_ = frame + 1;
  // After a failed picture no more are written, but counting, keys and the stop go on.
  if (!options_.recordDir.empty() && error_.empty()) {
    const std::string path = FramePath(options_.recordDir, frame);
    if (!WritePpm(path, machine_.vga().DisplayedRgb())) error_ = "cannot write " + path;
  }
  if (auto key = options_.keys.find(frame); key != options_.keys.end()) machine_.PressKey(key->second);
  if (frame + 1 == frames) machine_.RequestStop();
}

std::string Recorder::Finish() {
  if (!error_.empty()) return error_;
  if (options_.wavPath.empty()) return "";
  // The last frame lasts until the next retrace, which the run may not have reached, so the sound
  // is rendered up to there.
  const int64_t end = framesTaken_ * kFrameNs;
  machine_.fm().RenderUntil(end > machine_.Now() ? end : machine_.Now());
  std::vector<int16_t> samples = machine_.fm().TakeSamples();
  // Cuts sound rendered past the last frame, or fills with silence if rounding left it short: 86
  // frames give 86 × 630 = 54180 samples.
  samples.resize(static_cast<size_t>(framesTaken_ * kSamplesPerFrame));
  if (!WriteWav(options_.wavPath, samples)) return "cannot write " + options_.wavPath;
  return "";
}

}  // namespace intro
