#include "torv/model/bom.hpp"

#include <algorithm>
#include <limits>
#include <set>
#include <unordered_map>
#include <utility>

#include "torv/core/number_text.hpp"
#include "torv/model/design.hpp"
#include "torv/model/physical_properties.hpp"

namespace torv::kest::model {
namespace {

// Quantities come from a design file, where occurrences may multiply down a
// deep tree; they are held at the largest quantity a row can show. Both
// factors are at most this cap, so their product fits in 64 bits.
constexpr std::int64_t kMostOfOne = std::numeric_limits<std::int32_t>::max();

std::int64_t cappedProduct(std::int64_t a, std::int64_t b) { return std::min(a * b, kMostOfOne); }
std::int64_t cappedSum(std::int64_t a, std::int64_t b) { return std::min(a + b, kMostOfOne); }

// Distinct components with their counts, in the order first met.
using ChildCounts = std::vector<std::pair<ComponentId, std::int64_t>>;

// The components listed directly under `component`: references left out,
// phantoms dissolved into their contents where their occurrences stand.
ChildCounts bomChildren(const Design& design, ComponentId component) {
  ChildCounts children;
  const Component* top = design.findComponent(component);
  if (!top) return children;
  std::vector<std::pair<const Component*, std::size_t>> stack{{top, 0}};
  while (!stack.empty()) {
    const Component* holder = stack.back().first;
    const std::size_t at = stack.back().second++;
    if (at == holder->occurrences.size()) {
      stack.pop_back();
      continue;
    }
    const Occurrence* o = design.findOccurrence(holder->occurrences[at]);
    const Component* child = o ? design.findComponent(o->component) : nullptr;
    if (!child || child->bom == BomKind::reference) continue;
    if (child->bom == BomKind::phantom) {
      stack.emplace_back(child, 0);
      continue;
    }
    auto known = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.first == child->id; });
    if (known != children.end())
      known->second = cappedSum(known->second, 1);
    else
      children.emplace_back(child->id, 1);
  }
  return children;
}

// The mass of one of each component with all inside it, worked out once per
// BOM: the same component may stand on many rows.
class MassOfOne {
 public:
  explicit MassOfOne(const Design& design) : design_(design) {}

  std::optional<double> operator()(ComponentId id) {
    auto [at, fresh] = known_.try_emplace(id);
    if (!fresh) return at->second;
    auto properties = propertiesOf(design_, id, true);
    if (!core::isError(properties)) {
      const PhysicalProperties& p = core::valueOf(properties);
      if (p.bodies > 0 && p.massData) at->second = p.massData->mass;
    }
    return at->second;
  }

 private:
  const Design& design_;
  std::unordered_map<ComponentId, std::optional<double>> known_;
};

BomRow bomRowOf(const Component& c, std::int64_t quantity, MassOfOne& massOf) {
  BomRow row;
  row.component = c.id;
  row.name = c.name;
  row.partNumber = c.properties.partNumber;
  row.description = c.properties.description;
  row.material = c.material;
  row.quantity = static_cast<std::int32_t>(std::min(quantity, kMostOfOne));
  row.mass = massOf(c.id);
  row.custom = c.properties.custom;
  row.kind = c.bom;
  return row;
}

// Each parent's row before its subtree; items restart under every parent.
// An explicit stack instead of recursion: a design file may nest deeply.
void addStructuredRows(const Design& design, ComponentId top, MassOfOne& massOf, std::vector<BomRow>& rows) {
  struct Level {
    ChildCounts children;
    std::size_t next = 0;
    std::string prefix;
    std::int32_t level = 0;
  };
  std::vector<Level> stack;
  stack.push_back(Level{bomChildren(design, top), 0, "", 0});
  while (!stack.empty()) {
    Level& here = stack.back();
    if (here.next == here.children.size()) {
      stack.pop_back();
      continue;
    }
    const auto [child, count] = here.children[here.next++];
    const Component* c = design.findComponent(child);
    BomRow row = bomRowOf(*c, count, massOf);
    row.item = here.prefix + core::integerText(static_cast<std::int64_t>(here.next));
    row.level = here.level;
    // Phantoms and references are never children; a purchased part is not entered.
    const bool entered = c->bom != BomKind::purchased;
    Level below{{}, 0, row.item + ".", here.level + 1};
    rows.push_back(std::move(row));
    if (entered) {
      below.children = bomChildren(design, child);
      stack.push_back(std::move(below));
    }
  }
}

// Parts only: quantities multiplied down every path and summed over all of
// them; an assembly with listed contents is entered, never listed.
void addPartsOnlyRows(const Design& design, ComponentId top, MassOfOne& massOf, std::vector<BomRow>& rows) {
  struct Level {
    ChildCounts children;
    std::size_t next = 0;
    std::int64_t multiplier = 1;
  };
  std::unordered_map<ComponentId, std::size_t> rowOf;
  std::vector<Level> stack;
  stack.push_back(Level{bomChildren(design, top), 0, 1});
  while (!stack.empty()) {
    Level& here = stack.back();
    if (here.next == here.children.size()) {
      stack.pop_back();
      continue;
    }
    const auto [child, count] = here.children[here.next++];
    const std::int64_t quantity = cappedProduct(here.multiplier, count);
    const Component* c = design.findComponent(child);
    if (c->bom != BomKind::purchased) {
      ChildCounts inside = bomChildren(design, child);
      if (!inside.empty()) {
        stack.push_back(Level{std::move(inside), 0, quantity});
        continue;
      }
    }
    if (auto known = rowOf.find(child); known != rowOf.end()) {
      BomRow& row = rows[known->second];
      row.quantity = static_cast<std::int32_t>(cappedSum(row.quantity, quantity));
    } else {
      rowOf.emplace(child, rows.size());
      rows.push_back(bomRowOf(*c, quantity, massOf));
    }
  }
  for (std::size_t k = 0; k < rows.size(); ++k) rows[k].item = core::integerText(static_cast<std::int64_t>(k + 1));
}

}  // namespace

std::string bomKindName(BomKind kind) {
  switch (kind) {
    case BomKind::phantom: return "phantom";
    case BomKind::reference: return "reference";
    case BomKind::purchased: return "purchased";
    default: return "normal";
  }
}

std::optional<BomKind> bomKindFromName(std::string_view name) {
  for (BomKind kind : {BomKind::normal, BomKind::phantom, BomKind::reference, BomKind::purchased})
    if (name == bomKindName(kind)) return kind;
  return std::nullopt;
}

Bom bomOf(const Design& design, ComponentId component, bool partsOnly) {
  Bom bom;
  bom.partsOnly = partsOnly;
  if (!design.findComponent(component)) return bom;
  MassOfOne massOf(design);
  if (partsOnly)
    addPartsOnlyRows(design, component, massOf, bom.rows);
  else
    addStructuredRows(design, component, massOf, bom.rows);
  std::set<std::string> names;
  for (const BomRow& row : bom.rows)
    for (const auto& [name, value] : row.custom) names.insert(name);
  bom.customNames.assign(names.begin(), names.end());
  return bom;
}

}  // namespace torv::kest::model
