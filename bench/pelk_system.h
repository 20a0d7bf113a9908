// The BBS the pelk benchmarks run on: echoes whose links all take every file (the first link is
// the sender, in every seen-by, so it gets none), areas and outbounds already filled, and an
// inbound of tickets. It is built once and then put back as it was before each timed round, so
// that every round starts from the same files.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "bench/least_output.h"
#include "testdata/fixture.h"

namespace bench {

struct Workload {
  int tickets = 2000;
  int echoes = 10;
  int links = 3;                    // the sender included
  std::string compression = "TIC";  // of every link
  int areaEntries = 0;              // already in each area's file database
  int outboundFiles = 0;            // already in each link's outbound
  size_t fileSize = 64 * 1024;
  bool checks = false;              // !CRC and !VERIFY
  bool flowFiles = false;           // !BSO: flow files for the mailer instead of file attaches
};

class PelkSystem {
 public:
  explicit PelkSystem(const Workload& workload);
  PelkSystem(const PelkSystem&) = delete;
  PelkSystem& operator=(const PelkSystem&) = delete;

  const std::string& Root() const { return bbs_->Root(); }

  // Puts every file back as it was built and makes it durable, so that a round pays only for
  // its own writes. The first round after building needs none.
  void Restore();

  // The seconds of one pelk run over the inbound; stops the benchmark when pelk fails or did
  // not forward every file.
  double PelkSeconds() const;
  // The seconds cp takes to copy every received file where pelk copies it (its area and the
  // outbounds of the links but the sender), with one sync.
  double CopySeconds() const;
  // What least_output needs to write pelk's files into this system.
  OutputPlace Place() const;

 private:
  std::vector<std::string> ReceivingOutbounds() const;

  std::unique_ptr<testdata::BbsFixture> bbs_;
  std::vector<std::string> outbounds_;        // host paths, the sender's first
  std::vector<std::vector<std::string>> filesOfEcho_;
  std::vector<std::string> areaOfEcho_;       // host folders
  std::vector<ReceivedTicket> tickets_;
  std::string snapshot_;
  bool fresh_ = true;
};

// Runs a program of the system (cp, sync) and stops the benchmark when it fails.
void RunOrExit(const std::string& program, const std::vector<std::string>& args);

}  // namespace bench
