#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/engine/named_table.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

class BlockReferenceEntity;

// A parameter of a dynamic block. `value` and `flipState` are the
// definition's own; a reference overrides them by parameter index.
// `min`, `max`, `increment` and `valueList` constrain a dragged value.
struct DynamicParameter {
  std::string name;
  std::int32_t type = 1;  // 0 to 9; 5 flip, 7 lookup
  math::Vector2 basePoint;
  math::Vector2 endPoint;
  double value = 0;
  double angle = 0;
  bool flipState = false;
  std::string activeVisibility;
  std::int32_t lookupRow = 0;
  std::int32_t gripShape = 0;
  double min = -1e12;
  double max = 1e12;
  double increment = 0;  // 0: any value
  std::vector<double> valueList;  // empty: any value
  std::string description;
  bool showProperties = true;
  std::int32_t chainActionIndex = -1;
};

struct DynamicAction {
  std::string name;
  std::int32_t type = 0;  // 0 to 7
  std::int32_t parameterIndex = -1;  // into the block's parameters; -1 none
  std::vector<std::uint64_t> affectedEntityIndices;  // into the block's entities
  std::vector<math::Vector2> stretchFrame;
  std::int32_t arrayCount = 1;
  double arraySpacing = 0;
  double scaleBase = 1.0;
  bool constrainToAxis = false;
  double axisAngle = 0;
};

struct VisibilityState {
  std::string name;
  std::vector<std::uint64_t> visibleEntityIndices;  // into the block's entities
};

struct LookupColumn {
  std::string name;
  std::int32_t parameterIndex = -1;
  bool isInput = true;
};

struct LookupTable {
  std::vector<LookupColumn> columns;
  std::vector<std::vector<double>> rows;  // one value per column
  bool allowReverseLookup = false;
};

// A named, reusable group of entities with a base point, optionally with
// the data of a dynamic block. Owned by the drawing's block table.
struct Block {
  std::string name;
  std::string description;
  math::Vector2 basePoint;  // the block-space point placed on an insertion point
  std::int32_t insertUnits = 0;  // 0: unset
  bool explodable = true;
  bool scaleUniform = false;
  // Owned, in order; attribute definitions are members too.
  std::vector<std::unique_ptr<Entity>> entities;
  bool isDynamic = false;  // the dynamic data below is in force
  std::vector<DynamicParameter> dynParams;
  std::vector<DynamicAction> dynActions;
  std::vector<VisibilityState> visibilityStates;
  LookupTable lookupTable;
  // An external reference when not 0; carried, not interpreted.
  std::uint8_t xrefType = 0;
  std::string xrefPath;
  std::uint8_t xrefStatus = 0;

  Block() = default;
  explicit Block(std::string name) : name(std::move(name)) {}
  [[nodiscard]] static std::unique_ptr<Block> make(std::string name);

  // Takes the entity over and appends it; the entity as now owned.
  Entity* addEntity(std::unique_ptr<Entity> entity);
  // A clone of every entity, in order; the block is not changed.
  [[nodiscard]] std::vector<std::unique_ptr<Entity>> cloneEntities() const;
  void setDescription(std::string text) { description = std::move(text); }
  // Fills the reference's `evaluatedEntities` with clones of this block's
  // entities changed by every action for the reference's parameter values,
  // thinned to its visibility state, and clears its `dynamicDirty`. Lookup
  // actions write their output values into the reference.
  void evaluateDynamic(BlockReferenceEntity& reference) const;

  void setXrefPath(std::string path) { xrefPath = std::move(path); }
  // The external-reference kind and status from a file's block flags: with
  // bit 4 the kind is 2 (overlay, bit 8) or 1 and the status 0 (resolved,
  // bit 32) or 3; without it the kind is 0 and the status stays.
  void setFlags(std::int32_t flags);
  void setLookupTable(const LookupTable& table) { lookupTable = table; }
};

// Changes `entities` for one action whose parameter went from `oldValue` to
// `newValue`; an array action appends its copies. Indices past the list are
// skipped.
void applyDynAction(const DynamicAction& action, const DynamicParameter& parameter, double newValue, double oldValue,
                    std::vector<std::unique_ptr<Entity>>& entities);
// Even-odd rule; fewer than three vertices contain nothing.
[[nodiscard]] bool pointInPolygon(math::Vector2 point, const std::vector<math::Vector2>& polygon);

extern template class NamedTable<Block>;

// Blocks by name, letter case ignored. The table has no current block.
// `insert` refuses, and destroys, a block whose name is taken.
class BlockTable : public NamedTable<Block> {};

}  // namespace torv::engine
