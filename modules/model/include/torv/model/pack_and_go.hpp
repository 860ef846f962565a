#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "torv/core/result.hpp"

// Copying a saved design with every design file it links to, at any depth,
// into one new folder or one new ZIP, each copy's links pointing at the
// other copies. The source files are only read.
namespace torv::kest::model {

struct PackReport {
  // Per copied file in pack order: the normal path of the source and the
  // file name of its copy.
  std::vector<std::pair<std::filesystem::path, std::string>> files;
  // Per link not found, in the order met: the holding file's name, ": ",
  // and the link's stored path.
  std::vector<std::string> missing;
};

// A destination ending in ".zip" (any case) is written as a new ZIP, else it
// is a folder, made when missing, where no copy may overwrite a file.
// Refusals are code 1; a missing design is code 7.
[[nodiscard]] core::Result<PackReport> packAndGo(const std::filesystem::path& design,
                                                 const std::filesystem::path& destination,
                                                 const std::vector<std::filesystem::path>& searchPaths);
// Weakly canonical (what exists resolved through the file system, the rest
// normalised lexically); the absolute form when that fails.
[[nodiscard]] std::filesystem::path normalPath(const std::filesystem::path& path);
// The path's file name, or stem + "-" + n + extension from n = 2, whichever
// first is not in `taken` (lower-case names); the chosen name is added
// there in lower case.
[[nodiscard]] std::string uniqueCopyName(const std::filesystem::path& path, std::set<std::string>& taken);

}  // namespace torv::kest::model
