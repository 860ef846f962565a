// Shaping a dimension entity from its description and the resolved anchors.
//
// Notation: s the view's scale; S(p) = position + s p the sheet point of a
// view point p; T = S(place); R0, R1 the resolved anchor points.

#include "dimension_shaping.hpp"

#include <algorithm>
#include <cmath>

#include "torv/core/error.hpp"
#include "torv/engine/dim_variables.hpp"
#include "torv/engine/dimension.hpp"

namespace torv::kest::drawing::detail {
namespace {

using math::Vector2;


// The points and subtype a shaping sets; kept apart so that a refusal
// leaves the entity untouched.
struct ShapeShaped {
  std::uint8_t subType = 0;
  // The points a kind does not set stay at the zero vector and still overwrite the entity's
  // points.
  Vector2 def1, def2, def3, def4, dimLine;
  std::optional<double> rotation;  // set only for horizontal and vertical
};

struct ShapeFrame {
  Vector2 position;
  double scale = 1;
  [[nodiscard]] Vector2 sheet(Vector2 p) const { return position + p * scale; }
};

// The end of a line farther from v; the second end on a tie.
Vector2 fartherEndShape(Vector2 start, Vector2 end, Vector2 v) {
  return math::distance(start, v) > math::distance(end, v) ? start : end;
}

// fits guarantees two anchors here. The vertex is where the two infinite lines cross, and def2 and
// def4 are the ends farther from it.
core::Result<ShapeShaped> angularShape(const ShapeFrame& frame, const std::vector<Resolved>& resolved, Vector2 t) {
  for (const Resolved& r : resolved) {
    if (r.curve->type() != engine::EntityType::Line) return core::refused("an angle is between two straight lines");
  }
  const auto first = endPoints(*resolved[0].curve), second = endPoints(*resolved[1].curve);
  const Vector2 start1 = frame.sheet(first[0]), end1 = frame.sheet(first[1]);
  const Vector2 start2 = frame.sheet(second[0]), end2 = frame.sheet(second[1]);
  const Vector2 u = end1 - start1, w = end2 - start2;
  const double c = math::cross(u, w);
  // The parallel test is relative to the line lengths, with the product floored at 1. For two
  // lines of length 0.5 the product is 0.25, so the threshold stays at 1e-12 instead of 2.5e-13.
  if (std::max(u.length() * w.length(), 1.0) * 1e-12 > std::fabs(c)) {
    return core::refused("an angle is between lines that meet: these are parallel");
  }
  // Solves start1 + a·u = start2 + b·w for a by crossing both sides with w: a = cross(start2 −
  // start1, w) / cross(u, w).
  const Vector2 v = start1 + u * (math::cross(start2 - start1, w) / c);
  ShapeShaped shaped;
  shaped.subType = 3;
  shaped.def1 = v;
  shaped.def2 = fartherEndShape(start1, end1, v);
  shaped.def3 = v;
  shaped.def4 = fartherEndShape(start2, end2, v);
  shaped.dimLine = t;
  return shaped;
}

// An ellipse has a centre but no radius, so it is refused.
core::Result<ShapeShaped> roundShape(const ShapeFrame& frame, const Resolved& resolved, Vector2 t, bool diameter) {
  const auto centre = centreOf(*resolved.curve);
  const auto radius = radiusOf(*resolved.curve);
  if (!centre || !radius) return core::refused("a radius or diameter is of an arc or a circle");
  const Vector2 c = frame.sheet(*centre);
  const Vector2 d = t - c;
  // T exactly on the centre falls back to the +x direction.
  const Vector2 direction = d.length() < 1e-9 ? Vector2{1, 0} : d / d.length();
  ShapeShaped shaped;
  shaped.subType = diameter ? 4 : 2;
  shaped.def1 = c;
  // For a sheet centre (0,0), radius 5 at scale 2 and T = (0,30), def2 is (0,10).
  shaped.def2 = c + direction * (*radius * frame.scale);
  shaped.dimLine = t;
  return shaped;
}

core::Result<ShapeShaped> shapedPointsShape(const DimensionSpec& spec, const ShapeFrame& frame,
                                  const std::vector<Resolved>& resolved) {
  const Vector2 t = frame.sheet(spec.place);
  ShapeShaped shaped;
  switch (spec.kind) {
    case DimKind::angular: return angularShape(frame, resolved, t);
    case DimKind::radius: return roundShape(frame, resolved[0], t, false);
    case DimKind::diameter: return roundShape(frame, resolved[0], t, true);
    case DimKind::ordinateX:
    case DimKind::ordinateY:
      shaped.subType = 5;
      shaped.def1 = frame.sheet(resolved[1].point);
      shaped.def3 = frame.sheet(resolved[0].point);
      // Copies the measured point's x for ordinateX or its y for ordinateY, and takes the other
      // coordinate from T. With def1 (10,20) and T (50,80), ordinateX gives (10,80) and ordinateY
      // gives (50,20).
      shaped.def2 = spec.kind == DimKind::ordinateX ? Vector2{shaped.def1.x, t.y} : Vector2{t.x, shaped.def1.y};
      shaped.dimLine = shaped.def2;
      return shaped;
    default:
      // Covers horizontal, vertical, aligned and any other kind; only aligned gets subtype 1.
      shaped.subType = spec.kind == DimKind::aligned ? 1 : 0;
      shaped.def1 = frame.sheet(resolved[0].point);
      shaped.def2 = frame.sheet(resolved[1].point);
      shaped.dimLine = t;
      if (spec.kind == DimKind::horizontal) shaped.rotation = 0.0;
      // A quarter turn in radians.
      if (spec.kind == DimKind::vertical) shaped.rotation = 1.5707963267948966;
      return shaped;
  }
}

void applyPointsShape(engine::DimensionEntity& entity, const ShapeShaped& shaped) {
  entity.subType = shaped.subType;
  entity.def1 = shaped.def1;
  entity.def2 = shaped.def2;
  entity.def3 = shaped.def3;
  entity.def4 = shaped.def4;
  entity.dimLine = shaped.dimLine;
  // Other kinds keep whatever linearRotation the entity already had.
  if (shaped.rotation) entity.linearRotation = shaped.rotation;
}

// Tolerance variables, and the text a fit tolerance makes.
std::string applyToleranceShape(engine::DimensionEntity& entity, const DimensionSpec& spec) {
  const Tolerance& t = spec.tolerance;
  switch (t.kind) {
    case ToleranceKind::deviation:
    case ToleranceKind::limits:
    case ToleranceKind::symmetric:
      // Limits turns on DIMLIM; deviation and symmetric turn on DIMTOL.
      setDimVariable(entity, t.kind == ToleranceKind::limits ? "DIMLIM" : "DIMTOL", 1);
      setDimVariable(entity, "DIMTP", t.upper);
      // The lower value is stored negated, so a lower of -0.05 stores 0.05; symmetric uses the
      // upper value for both.
      setDimVariable(entity, "DIMTM", t.kind == ToleranceKind::symmetric ? t.upper : -t.lower);
      setDimVariable(entity, "DIMTDEC", 3);
      return spec.text;
    // No variables are set for a fit. An empty text becomes "<>", so text "" with fit "H7" yields
    // "<> H7".
    case ToleranceKind::fit: return (spec.text.empty() ? std::string("<>") : spec.text) + " " + t.fit;
    default: return spec.text;
  }
}

}  // namespace

void setDimVariable(engine::DimensionEntity& entity, const std::string& name, double value) {
  if (name == "DIMTXT") entity.textHeight = value;
  else if (name == "DIMASZ") entity.arrowSize = value;
  else if (name == "DIMEXO") entity.extGap = value;
  else if (name == "DIMEXE") entity.extExtension = value;
  else if (engine::dimVariableField(name) != nullptr) entity.styleOverrides[name] = value;
}

core::Result<bool> shape(engine::DimensionEntity& entity, const DimensionSpec& spec, const ViewCurvesByName& curves,
                         const std::vector<Resolved>& resolved, Standard standard) {
  const ShapeFrame frame{curves.view.position, curves.view.definition.scale};
  auto points = shapedPointsShape(spec, frame, resolved);
  if (core::isError(points)) return core::errorOf(points);
  applyPointsShape(entity, core::valueOf(points));
  const bool asme = standard == Standard::asme;
  // These sizes are the entity's own fields rather than overrides, so clearing the overrides below
  // does not undo them.
  entity.arrowSize = 3.0;
  entity.textHeight = asme ? 3.0 : 3.5;
  entity.extGap = asme ? 1.5 : 1.0;
  entity.extExtension = 2.0;
  // Clearing drops any override left by an earlier shaping, such as DIMTOL from a previous
  // tolerance, before the fixed set is written.
  entity.styleOverrides.clear();
  entity.nameOverrides.clear();
  // The sheet shows the view scaled; the factor brings the value back to
  // the model's size.
  setDimVariable(entity, "DIMLFAC", 1.0 / frame.scale);
  setDimVariable(entity, "DIMGAP", 1);
  setDimVariable(entity, "DIMDEC", 2);
  setDimVariable(entity, "DIMZIN", 8);
  setDimVariable(entity, "DIMTAD", asme ? 0 : 1);
  setDimVariable(entity, "DIMTIH", asme ? 1 : 0);
  setDimVariable(entity, "DIMTOH", asme ? 1 : 0);
  // Runs after the clear, so the tolerance variables survive; the returned text becomes the text
  // override.
  entity.textOverride = applyToleranceShape(entity, spec);
  // Angular inspection is 2, any other inspection is 1 and none is 0. Label and rate are written
  // only when an inspection is present, so earlier values otherwise remain.
  entity.inspectShape = spec.inspection ? (spec.inspection->angular ? 2 : 1) : 0;
  if (spec.inspection) {
    entity.inspectLabel = spec.inspection->label;
    entity.inspectRate = spec.inspection->rate;
  }
  return true;
}

}  // namespace torv::kest::drawing::detail
