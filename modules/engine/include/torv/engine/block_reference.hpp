#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "torv/engine/color.hpp"
#include "torv/engine/entity.hpp"
#include "torv/math/bounds.hpp"
#include "torv/math/matrix.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

struct Block;

// The value of one attribute of a block reference, placed in block space.
// In files `backward` and `upsideDown` travel as one number: 2 + 4.
struct BlockAttribute {
  std::string tag;
  std::string value;  // the shown text
  math::Vector2 position;  // alignment point, block space
  double textHeight = 2.5;
  // Text direction in block space; the reference's rotation adds to it.
  double rotation = 0;
  std::string textStyle = "Standard";
  bool invisible = false;
  std::string layer = "0";
  Color color;
  std::uint8_t hAlign = 0;  // 0 left, 1 centre, 2 right
  std::uint8_t vAlign = 0;  // 0 baseline, 1 bottom, 2 middle, 3 top
  bool backward = false;  // mirrored along its direction
  bool upsideDown = false;  // mirrored across its direction
  std::optional<double> widthFactor;
  std::optional<double> oblique;

  // Text generation flags: backward from 2, upside down from 4; other bits
  // are ignored.
  void setGenerationFlags(std::int32_t flags);
};

// Places a block at an insertion point with scale and rotation, optionally
// as a rectangular array, with attribute values, a clip boundary and the
// values of the block's dynamic parameters.
//
// `block` is the bound block, never owned: null, or a block of the same
// drawing's table. An unbound reference acts as a point at its insertion.
// Operations that recurse through nested bound references stop 16 levels
// down, where a deeper reference counts as unbound; so a cycle ends too.
class BlockReferenceEntity : public Entity {
 public:
  std::string blockName;
  math::Vector2 insertion;
  double scaleX = 1.0;
  double scaleY = 1.0;  // negative: mirrored
  double rotation = 0;
  // Rows run along the reference's y direction, columns along its x.
  std::int32_t rows = 1;
  std::int32_t columns = 1;
  double rowSpacing = 0;  // drawing units, not scaled
  double columnSpacing = 0;
  const Block* block = nullptr;
  std::vector<BlockAttribute> attributes;
  std::vector<math::Vector2> clipBoundary;
  bool clipInverted = false;
  bool clipEnabled = true;
  // Overrides of the dynamic parameters by index.
  std::map<std::int32_t, double> dynParamValues;
  std::map<std::int32_t, bool> dynFlipValues;
  std::string activeVisibilityState;
  // The dynamic block's entities after evaluation.
  std::vector<std::unique_ptr<Entity>> evaluatedEntities;
  // The dynamic values changed since `evaluatedEntities` was built.
  bool dynamicDirty = true;

  // Leaves `block` as it is.
  void setBlockName(std::string name) { blockName = std::move(name); }
  // Counts below 1 become 1; the spacings are stored as given.
  void setArray(std::int32_t rowCount, std::int32_t columnCount, double rowStep, double columnStep);
  void addAttribute(const BlockAttribute& attribute) { attributes.push_back(attribute); }
  // Each stores the override and marks the dynamic values changed.
  void setDynParamValue(std::int32_t index, double value);
  void setDynFlipValue(std::int32_t index, bool flip);
  // The override, else the bound dynamic block's own value, else 0 (false).
  [[nodiscard]] double dynParamValue(std::int32_t index) const;
  [[nodiscard]] bool dynFlipValue(std::int32_t index) const;

  // Block space to drawing: T(insertion) Rz(rotation) S(scaleX, scaleY, 1)
  // T(-base point). Without a block the base point is the origin.
  [[nodiscard]] math::Matrix4 blockTransform() const;
  [[nodiscard]] math::Matrix4 blockTransform(const Block* other) const;
  [[nodiscard]] bool isArray() const noexcept { return rows > 1 || columns > 1; }
  // Offsets of the array cells, row by row; at most 1,000,000 cells.
  [[nodiscard]] std::vector<math::Vector2> arrayOffsets() const;
  // The box of an attribute's text estimated from its code point count;
  // empty for no text or no height.
  [[nodiscard]] math::Bounds2 attributeBounds(const BlockAttribute& attribute) const;
  [[nodiscard]] math::Vector2 blockToDrawing(math::Vector2 point) const;

  [[nodiscard]] EntityType type() const override { return EntityType::BlockReference; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  // Mirroring is carried by a negative scaleY, and turns the attributes to
  // stay readable.
  void transform(const math::Matrix4& matrix) override;
  // Keeps the binding; the clone is evaluated afresh.
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override;
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // The insertion, then one grip per dynamic parameter of a bound dynamic block.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  // Grip 0 moves the insertion; a parameter grip sets that parameter's value
  // from the dragged point within its constraint.
  void moveGrip(std::size_t index, math::Vector2 target) override;


  // Takes the points over; `points` is left empty.
  void setClipBoundary(std::vector<math::Vector2>&& points) { clipBoundary = std::move(points); }

 private:
  [[nodiscard]] const Block* reachableBlock() const;
  [[nodiscard]] double singleDistanceTo(math::Vector2 point) const;
  [[nodiscard]] math::Vector2 singleClosestPoint(math::Vector2 point) const;
};

}  // namespace torv::engine
