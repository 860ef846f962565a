/*
 * Gives a block reference its geometry: the block's entities placed by insertion, rotation and
 * scale, optionally repeated as a rows-by-columns array, plus estimated boxes for the attribute
 * text. blockTransform maps block coordinates into the drawing. bounds, distanceTo and
 * closestPoint descend into the block's entities, which may be references themselves, so a
 * per-thread depth count held by NestingLevel makes deeper references act as unbound. Dynamic
 * parameter and flip overrides are stored by index and mark the reference dirty until
 * evaluateDynamic runs again.
 */
#include "torv/engine/block_reference.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plane_math.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/text_codes.hpp"

namespace torv::engine {
namespace {

using math::Vector2;
using math::Vector3;

// The starting value for the minimum searches. It remains when nothing was measured.
constexpr double kFarAway = std::numeric_limits<double>::max();
// An array lists no more cells than a drawing could show one by one.
constexpr std::int64_t kMostArrayCells = 1'000'000;
// Nested references deeper than this act as unbound, which also ends a
// cycle of references that a damaged file may bind.
constexpr int kMostNesting = 16;

// The virtual slots carry no depth, and nested references are reached
// through worldBounds and distanceToInDrawing; the depth of the walk on this
// thread travels beside them instead.
thread_local int referenceNesting = 0;

// Raises the depth for the lifetime of a scope and lowers it on exit, including an exit by
// exception.
class NestingLevel {
 public:
  NestingLevel() noexcept { ++referenceNesting; }
  ~NestingLevel() { --referenceNesting; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;
};

// Turns v counterclockwise by angle.
Vector2 turned(Vector2 v, double angle) noexcept {
  const double c = std::cos(angle), s = std::sin(angle);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

void BlockReferenceEntity::setArray(std::int32_t rowCount, std::int32_t columnCount, double rowStep,
                                    double columnStep) {
  // Counts below 1 become 1. The spacings are kept as given, including negative ones.
  rows = std::max(rowCount, 1);
  columns = std::max(columnCount, 1);
  rowSpacing = rowStep;
  columnSpacing = columnStep;
}

void BlockReferenceEntity::setDynParamValue(std::int32_t index, double value) {
  dynParamValues[index] = value;
  dynamicDirty = true;
}

void BlockReferenceEntity::setDynFlipValue(std::int32_t index, bool flip) {
  dynFlipValues[index] = flip;
  dynamicDirty = true;
}

// The order is: the reference's override, then the block's own value when the block is dynamic and
// the index is in range, else 0.
double BlockReferenceEntity::dynParamValue(std::int32_t index) const {
  if (const auto found = dynParamValues.find(index); found != dynParamValues.end()) return found->second;
  if (block && block->isDynamic && index >= 0 && static_cast<std::size_t>(index) < block->dynParams.size())
    return block->dynParams[static_cast<std::size_t>(index)].value;
  return 0;
}

bool BlockReferenceEntity::dynFlipValue(std::int32_t index) const {
  if (const auto found = dynFlipValues.find(index); found != dynFlipValues.end()) return found->second;
  if (block && block->isDynamic && index >= 0 && static_cast<std::size_t>(index) < block->dynParams.size())
    return block->dynParams[static_cast<std::size_t>(index)].flipState;
  return false;
}

math::Matrix4 BlockReferenceEntity::blockTransform() const { return blockTransform(block); }

// Moves the base to the origin, scales, rotates, then moves to the insertion point. With base
// (1,1), insertion (10,0), scale 2 and rotation 0, the block point (2,1) becomes (1,0), then
// (2,0), then (12,0).
math::Matrix4 BlockReferenceEntity::blockTransform(const Block* other) const {
  const Vector2 base = other ? other->basePoint : Vector2{};
  return math::Matrix4::translation({insertion.x, insertion.y, 0}) * math::Matrix4::rotationZ(rotation) *
         math::Matrix4::scaling(Vector3{scaleX, scaleY, 1}) * math::Matrix4::translation({-base.x, -base.y, 0});
}

std::vector<Vector2> BlockReferenceEntity::arrayOffsets() const {
  if (rows <= 0 || columns <= 0) return {};
  // The product is taken in 64 bits and capped, so a huge array returns the first kMostArrayCells
  // offsets.
  const std::int64_t cells = std::min<std::int64_t>(std::int64_t{rows} * columns, kMostArrayCells);
  const Vector2 columnStep = Vector2::fromAngle(rotation) * columnSpacing;
  // Columns step along the rotation, and rows step a quarter turn from it. With rotation 0, column
  // spacing 4 and row spacing 5, the order is (0,0), (4,0), (8,0), then (0,5) and onward, row by
  // row.
  const Vector2 rowStep = Vector2{-std::sin(rotation), std::cos(rotation)} * rowSpacing;
  std::vector<Vector2> offsets;
  offsets.reserve(static_cast<std::size_t>(cells));
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < columns; ++c) {
      if (static_cast<std::int64_t>(offsets.size()) == cells) return offsets;
      offsets.push_back(columnStep * c + rowStep * r);
    }
  return offsets;
}

math::Bounds2 BlockReferenceEntity::attributeBounds(const BlockAttribute& a) const {
  // Counts the code points left after decodeTextCodes, not the bytes of the value.
  const auto count = static_cast<double>(decodeTextCodes(a.value, 0).codePoints.size());
  const double h = a.textHeight;
  const double f = a.widthFactor && *a.widthFactor > 0 ? *a.widthFactor : 1.0;
  const double w = count * h * 0.6 * f;
  // Empty text, or a height or width that is not positive, gives an empty box.
  if (!(w > 0)) return {};
  const double ox = a.hAlign == 1 ? -w / 2 : (a.hAlign == 2 ? -w : 0.0);
  const double fy = a.vAlign == 1 ? 1.0 / 3 : (a.vAlign == 2 ? -0.5 : (a.vAlign == 3 ? -1.0 : 0.0));
  double x0 = ox, x1 = ox + w, y0 = fy * h, y1 = fy * h + h;
  if (a.backward) {
    x0 = -(ox + w);
    x1 = -ox;
  }
  if (a.upsideDown) {
    y0 = -(fy * h + h);
    y1 = -fy * h;
  }
  const math::Matrix4 toDrawing = blockTransform();
  math::Bounds2 box;
  for (const Vector2 corner : {Vector2{x0, y0}, Vector2{x1, y0}, Vector2{x1, y1}, Vector2{x0, y1}})
    box.add(toDrawing.transformPoint(turned(corner, a.rotation) + a.position));
  return box;
}

Vector2 BlockReferenceEntity::blockToDrawing(Vector2 point) const { return blockTransform().transformPoint(point); }

const Block* BlockReferenceEntity::reachableBlock() const {
  // Beyond kMostNesting levels this returns null, and callers then treat the reference as unbound.
  return referenceNesting < kMostNesting ? block : nullptr;
}

math::Bounds2 BlockReferenceEntity::bounds() const {
  math::Bounds2 box;
  for (const BlockAttribute& a : attributes) box.add(attributeBounds(a));
  const Block* b = reachableBlock();
  if (b && !b->entities.empty()) {
    // Held while the child entities compute their bounds, so nested references see one more level.
    const NestingLevel level;
    const math::Matrix4 toDrawing = blockTransform(b);
    for (const auto& e : b->entities) {
      const math::Bounds2 own = e->worldBounds();
      if (own.isEmpty()) continue;
      // The corners of each child's box are mapped, so a rotated placement gives a box that covers
      // the turned box.
      for (const double x : {own.min.x, own.max.x})
        for (const double y : {own.min.y, own.max.y}) box.add(toDrawing.transformPoint(Vector2{x, y}));
    }
  } else {
    // An unbound reference contributes only its insertion point, beside the attribute boxes.
    box.add(insertion);
  }
  if (!isArray() || box.isEmpty()) return box;
  // This returns empty even when the attributes gave a box.
  if (rows <= 0 || columns <= 0) return {};  // an array without cells
  // The offsets are linear in row and column, so the corner cells hold the
  // extremes of the whole array, whatever its size.
  const Vector2 columnStep = Vector2::fromAngle(rotation) * columnSpacing;
  const Vector2 rowStep = Vector2{-std::sin(rotation), std::cos(rotation)} * rowSpacing;
  // For example, 3 columns of spacing 4 at rotation 0 shift the box by up to 8 along x.
  const double lastColumn = columns - 1, lastRow = rows - 1;
  math::Bounds2 array;
  for (const double r : {0.0, lastRow})
    for (const double c : {0.0, lastColumn}) {
      const Vector2 offset = columnStep * c + rowStep * r;
      array.add(box.min + offset);
      array.add(box.max + offset);
    }
  return array;
}

void BlockReferenceEntity::transform(const math::Matrix4& m) {
  insertion = m.transformPoint(insertion);
  // ex and ey are read from m's elements 0,1 and 4,5 as the images of the x and y axes.
  const Vector2 ex{m.m[0], m.m[1]}, ey{m.m[4], m.m[5]};
  const double d = math::cross(ex, ey);
  scaleX *= ex.length();
  // A negative determinant means a mirror. It is kept as a negative scaleY, while scaleX takes the
  // plain length.
  scaleY *= d < 0 ? -ey.length() : ey.length();
  const double before = rotation;
  rotation = before + angleOf(ex);
  if (isArray()) {
    // Each step is mapped using the old rotation, then projected onto the new axes so that its
    // sign survives. A uniform scale of 2 doubles both spacings.
    const Vector3 columnStep = m.transformDirection(Vector3{std::cos(before), std::sin(before), 0} * columnSpacing);
    const Vector3 rowStep = m.transformDirection(Vector3{-std::sin(before), std::cos(before), 0} * rowSpacing);
    columnSpacing = columnStep.x * std::cos(rotation) + columnStep.y * std::sin(rotation);
    rowSpacing = -rowStep.x * std::sin(rotation) + rowStep.y * std::cos(rotation);
  }
  if (d >= 0) return;
  // Mirrored attributes are turned round so that they stay readable.
  for (BlockAttribute& a : attributes) {
    const double angle = before + a.rotation;
    const Vector3 image = m.transformDirection({std::cos(angle), std::sin(angle), 0});
    // Takes the angle of the image of the attribute's direction, adds a half turn, makes it
    // relative to the new rotation, and wraps it into one turn.
    double r = std::fmod(std::atan2(image.y, image.x) + kPi - rotation, kTwoPi);
    if (r < 0) r += kTwoPi;
    // A value within a hair of a full turn becomes 0.
    if (r > 6.283185307178586) r = 0;
    a.rotation = r;
    a.backward = !a.backward;
  }
}

// The block pointer is copied, so the copy and the original refer to the same Block.
std::unique_ptr<Entity> BlockReferenceEntity::clone() const {
  auto copy = std::make_unique<BlockReferenceEntity>();
  copy->copyPropertiesFrom(*this, true);
  copy->blockName = blockName;
  copy->insertion = insertion;
  copy->scaleX = scaleX;
  copy->scaleY = scaleY;
  copy->rotation = rotation;
  copy->block = block;
  copy->attributes = attributes;
  copy->clipBoundary = clipBoundary;
  copy->clipInverted = clipInverted;
  copy->clipEnabled = clipEnabled;
  copy->dynParamValues = dynParamValues;
  copy->dynFlipValues = dynFlipValues;
  copy->activeVisibilityState = activeVisibilityState;
  copy->rows = rows;
  copy->columns = columns;
  copy->rowSpacing = rowSpacing;
  copy->columnSpacing = columnSpacing;
  return copy;
}

double BlockReferenceEntity::singleDistanceTo(Vector2 p) const {
  const Block* b = reachableBlock();
  if (!b) return math::distance(p, insertion);
  const NestingLevel level;
  // The point is taken into block coordinates, and the distances are measured there.
  const Vector2 q = math::inverse(blockTransform(b)).transformPoint(p);
  double best = kFarAway;
  for (const auto& e : b->entities) best = std::min(best, e->distanceToInDrawing(q));
  // The largest double stays itself rather than overflowing when scaled.
  const double s = (std::fabs(scaleX) + std::fabs(scaleY)) / 2;
  // A scale near zero leaves the block distance unscaled. A block without entities keeps kFarAway.
  if (std::fabs(s) >= 1e-10 && best < kFarAway) best *= s;
  return best;
}

double BlockReferenceEntity::distanceTo(Vector2 p) const {
  if (!isArray()) return singleDistanceTo(p);
  double best = kFarAway;
  // Each cell is tested by moving p back by its offset against the single placement.
  for (const Vector2 offset : arrayOffsets()) best = std::min(best, singleDistanceTo(p - offset));
  return best;
}

Vector2 BlockReferenceEntity::singleClosestPoint(Vector2 p) const {
  const Block* b = reachableBlock();
  if (!b) return insertion;
  const NestingLevel level;
  const math::Matrix4 toDrawing = blockTransform(b);
  const Vector2 q = math::inverse(toDrawing).transformPoint(p);
  // With no entities, q is mapped back and p itself is returned.
  Vector2 best = q;
  double bestDistance = kFarAway;
  for (const auto& e : b->entities) {
    const Vector2 c = e->closestPoint(q);
    const double d = math::distance(q, c);
    if (d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  return toDrawing.transformPoint(best);
}

Vector2 BlockReferenceEntity::closestPoint(Vector2 p) const {
  if (!isArray()) return singleClosestPoint(p);
  // An unbound array's candidates are the insertion point plus each offset, which gives the
  // nearest cell's insertion point.
  const bool bound = reachableBlock() != nullptr;
  Vector2 best = insertion;
  double bestDistance = kFarAway;
  for (const Vector2 offset : arrayOffsets()) {
    const Vector2 candidate = (bound ? singleClosestPoint(p - offset) : insertion) + offset;
    const double d = math::distance(p, candidate);
    if (d < bestDistance) {
      best = candidate;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace torv::engine
