#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "torv/model/id.hpp"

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

// The path text written for the link when a design is saved into `folder`
// (empty: packed for no file): the stored text while the link was never
// found; else the found file relative to the folder, or absolute when no
// relative form exists, with "/" as separator.
[[nodiscard]] std::string linkPathText(const ExternalLink& link, const std::filesystem::path& folder);

// How the file of a link was found.
enum class LinkResolution : std::int32_t { storedPath = 0, parentFolder = 1, searchPath = 2, asked = 3, notFound = 4 };

// What looking for one link's file found: one per external component, then
// one per feature that takes from another design.
struct LinkStatus {
  ComponentId component;  // for a feature, the feature's component
  FeatureId feature;      // 0 for a component's link
  std::string name;       // the component's or the feature's
  std::string path;       // the stored path text
  bool resolved = false;
  bool outOfDate = false;
  std::filesystem::path found;
  LinkResolution by = LinkResolution::notFound;
  std::string note;  // empty, or one sentence for the user
};

}  // namespace torv::kest::model
