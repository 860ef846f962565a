#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "torv/model/design_records.hpp"
#include "torv/model/id.hpp"

// The bill of materials of a component, made on demand from the design's
// components and occurrences; nothing of it is stored.
namespace torv::kest::model {

class Design;

// "normal", "phantom", "reference" or "purchased"; "normal" for any value
// that is none of the last three.
[[nodiscard]] std::string bomKindName(BomKind kind);
// Exactly one of the four texts; none for any other.
[[nodiscard]] std::optional<BomKind> bomKindFromName(std::string_view name);

// One line: one component with how many there are.
struct BomRow {
  std::string item;  // "2.1.4" structured, "3" parts only
  std::int32_t level = 0;  // depth below the BOM's component; 0 in parts only
  ComponentId component;
  std::string name;
  std::string partNumber;
  std::string description;
  std::string material;  // as the component names it; empty: none
  // Structured: occurrences in the immediate parent. Parts only: the total
  // over the whole tree. Held at the largest 32-bit value.
  std::int32_t quantity = 0;
  std::optional<double> mass;  // kg, of one with all inside it; empty: unknown
  std::map<std::string, std::string> custom;
  BomKind kind = BomKind::normal;
};

struct Bom {
  bool partsOnly = false;
  std::vector<BomRow> rows;  // structured: each parent before its subtree
  std::vector<std::string> customNames;  // of every row, each once, in byte order
};

// Never fails: a component not in the design gives a BOM without rows.
// The component itself is no row, whatever its kind.
[[nodiscard]] Bom bomOf(const Design& design, ComponentId component, bool partsOnly);

}  // namespace torv::kest::model
