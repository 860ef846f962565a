#pragma once

#include <filesystem>
#include <string>

namespace torv::kest::model {

// The link of a component or a derive feature to another design file. Only
// `path`, `design` and `stamp` are saved; the rest is found again after loading.
struct ExternalLink {
  std::string path;  // as stored, "/" as separator
  std::string design;  // the linked design's identifier
  std::string stamp;   // its results stamp when its shapes were taken
  std::filesystem::path found;  // where it was found this time; empty if never looked for
  bool resolved = false;
  bool outOfDate = false;
};

}  // namespace torv::kest::model
