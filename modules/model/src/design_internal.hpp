#pragma once

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/model/design.hpp"
#include "torv/sketch/solve.hpp"

// Shared by the design's feature and sketch units.
namespace torv::kest::model::design_detail {

// A parameter-table message that starts with the parameter's quoted name,
// without that name: the caller puts its own label in its place.
inline std::string dropQuotedName(const std::string& message) {
  if (message.size() < 3 || message.front() != '"') return message;
  const std::size_t at = message.find("\": ");
  return at == std::string::npos ? message : message.substr(at + 3);
}

// The settings of every solve and drag of a design's sketch.
inline sketch::SolveOptions sketchSolveSettings() {
  sketch::SolveOptions options;
  options.tolerance = 1e-11;
  options.maxSteps = 200;
  options.stepDimensions = true;
  options.reference = nullptr;
  return options;
}

// The feature of the id when it holds a sketch; refused with "no such
// feature", or its quoted name and " is not a sketch".
inline core::Result<const Feature*> sketchFeatureOf(const Design& design, FeatureId id) {
  const Feature* f = design.feature(id);
  if (!f) return core::refused("no such feature");
  if (!f->sketch) return core::refused(core::quoted(f->name) + " is not a sketch");
  return f;
}

// Removes the parameters a record owned. A removal the table refuses (one
// that something else still reads) leaves that parameter; the list is gone
// through again while that frees more, so a value the record's own values
// read goes after them whatever the list's order.
inline void removeOwnParameters(Design& design, const std::vector<std::uint64_t>& owned) {
  std::vector<std::uint64_t> left;
  for (std::uint64_t id : owned)
    if (id != 0) left.push_back(id);
  for (bool removedOne = true; removedOne && !left.empty();) {
    removedOne = false;
    std::erase_if(left, [&](std::uint64_t id) {
      const bool removed = !core::isError(design.parameters.remove(id, {})) || !design.parameters.findById(id);
      removedOne = removedOne || removed;
      return removed;
    });
  }
}

// The name itself when the test is false for it; else its stem without
// trailing digits (the whole name when that leaves nothing) followed by the
// first of 2, 3, ... for which the test is false.
inline std::string uniqueName(const std::string& name, const std::function<bool(const std::string&)>& taken) {
  if (!taken(name)) return name;
  std::size_t end = name.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1]))) --end;
  const std::string stem = end == 0 ? name : name.substr(0, end);
  for (std::uint64_t n = 2;; ++n)
    if (std::string candidate = stem + std::to_string(n); !taken(candidate)) return candidate;
}

}  // namespace torv::kest::model::design_detail
