#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "torv/model/id.hpp"

namespace torv::kest::model {

class Design;
struct DesignLink;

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

// "stored path", "parent folder", "search path", "asked", "not found"; the
// last also for values outside the enumeration.
[[nodiscard]] std::string_view linkResolutionText(LinkResolution by);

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

// The status of a link as it stands, without looking for its file: found
// when resolved, else not found, and no note. A component that is missing
// or holds no link, or a feature that is missing or took nothing, gives a
// status naming only the id.
[[nodiscard]] LinkStatus linkStatusOf(const Design& design, ComponentId component);
[[nodiscard]] LinkStatus linkStatusOf(const Design& design, FeatureId feature);

// Absolute against the current folder and lexically normal; only normal
// when no absolute form can be made. Paths kept in `found` and compared
// are in this form.
[[nodiscard]] std::filesystem::path fullPath(const std::filesystem::path& path);
// The lexical way from `base` to `path`: "." when they are equal, empty
// when their roots differ or only one of them is absolute.
[[nodiscard]] std::filesystem::path relativePath(const std::filesystem::path& path, const std::filesystem::path& base);

// Where a link read from the design file `file` leads, without loading
// anything: its path (taken against the file's folder when relative), else
// its file name in that folder; empty when neither is a regular file.
[[nodiscard]] std::filesystem::path resolveLinkFrom(const std::filesystem::path& file, const DesignLink& link);
// Whether the design file places the design of `identifier` through its
// links, followed from file to file on disk: absent when it does not, else
// the file names of the files in between, joined by ", " (empty when the
// file links to it itself). Each file is read once; unreadable ones are
// passed over.
[[nodiscard]] std::optional<std::string> placesDesign(const std::filesystem::path& file, std::string_view identifier);

}  // namespace torv::kest::model
