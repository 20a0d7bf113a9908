// mirt's image of the main configuration file: the configuration a run reads, changes and writes
// back, and the tags the run created and removed, for the request to the uplink.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "config/configuration.h"

namespace mirt {

struct ConfigImage : config::Configuration {
  ConfigImage() = default;
  explicit ConfigImage(config::Configuration read) : config::Configuration(std::move(read)) {}

  // Tags of echoes this run created and removed, as the links typed them, for the uplink request.
  std::vector<std::string> newAreaTags;
  std::vector<std::string> droppedAreaTags;
  // Links the run's requests connected to and disconnected from echoes, for the log.
  int linksConnected = 0;
  int linksDisconnected = 0;
};

}  // namespace mirt
