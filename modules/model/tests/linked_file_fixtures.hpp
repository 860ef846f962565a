#pragma once

#include <filesystem>
#include <string>

#include "design_file_fixtures.hpp"
#include "torv/model/insert_component.hpp"

// Design files on disk that link to one another, for the operations that
// find, update, pack and rename them.
namespace torv::kest::model::testing {

// Saves a design holding one box body of the size at the root; returns its
// identifier. An identifier given is kept, so that a file can be saved again
// as "the same design changed".
inline std::string saveBoxDesign(const std::filesystem::path& file, double size, const std::string& identifier = "",
                                 const std::string& bodyName = "Box") {
  Design d(featureRegistry());
  if (!identifier.empty()) d.identifier = identifier;
  (void)ok(d.addBody(d.root, box(size), bodyName));
  std::filesystem::create_directories(file.parent_path());
  (void)ok(saveDesign(d, file, SaveOptions{}));
  return d.identifier;
}

// Saves a design that places each file as a linked component named after
// its stem; returns its identifier.
inline std::string saveLinkingDesign(const std::filesystem::path& file, const std::vector<std::filesystem::path>& links,
                                     const SaveOptions& options = {}) {
  Design d(featureRegistry());
  for (const auto& link : links) (void)ok(insertComponent(d, link, d.root, math::Matrix4{}, ""));
  std::filesystem::create_directories(file.parent_path());
  (void)ok(saveDesign(d, file, options));
  return d.identifier;
}

// Adds a component linked to the file by identifier, without checking
// anything, so that files can link in a ring.
inline void linkWithoutChecks(Design& d, const std::filesystem::path& file, const std::string& identifier) {
  ExternalLink link;
  link.found = fullPath(file);
  link.path = link.found.generic_string();
  link.design = identifier;
  link.resolved = true;
  (void)ok(d.addExternalComponent(d.root, file.stem().string(), link, {}, math::Matrix4{}));
}

}  // namespace torv::kest::model::testing
