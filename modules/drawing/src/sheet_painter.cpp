/*
 * Paints one sheet (layout) of a drawing file through a caller-supplied painter and returns the
 * sheet's size. paintSheet wraps the painter in a forwarder that counts calls and builds a context
 * that lives only for this call. It then paints the shaded pictures of the sheet's views first and
 * every layout entity after them. paintEntity is the single entry for each entity: it drops
 * invisible, too deeply nested or layer-hidden entities and dispatches by type to the kind
 * painters in the other files, falling back to display lists. PaintState's 2x2 matrix and origin
 * map local points to the sheet through transformPoints, scale and rotation.
 */
#include "torv/drawing/sheet_painter.hpp"

#include <algorithm>
#include <cmath>

#include "sheet_paint_context.hpp"
#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/layer.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/engine/tolerance.hpp"

namespace torv::kest::drawing {
namespace {

using engine::EntityType;

// Block references nest to this depth; what lies deeper is not painted.
constexpr int kMaxPaintDepth = 16;
// Screen units per drawing millimetre the display lists are flattened for.
constexpr double kPaintDetailScale = 40.0;

// Gives an empty name for anything but a block reference carrying a "view" record with a name, and
// an empty name never matches a pictured view.
std::string viewNameOf(const engine::Entity& entity) {
  if (entity.type() != EntityType::BlockReference) return {};
  const auto record = detail::appRecordOf(entity);
  if (!record || record->kind != "view") return {};
  return record->text("name").value_or("");
}

void paintLayout(SheetPaintContext& context, const engine::Layout& layout,
                 const std::vector<std::string>& pictured) {
  // One default state is shared by every top-level entity, which starts at depth 0.
  const PaintState top;
  for (const auto& entity : layout.entities()) {
    // The record lookup is skipped entirely when no view was replaced by a picture.
    if (!pictured.empty()) {
      const std::string view = viewNameOf(*entity);
      // A block reference whose view already has a shaded picture is left out, so its lines are
      // not drawn over the picture.
      if (!view.empty() && std::find(pictured.begin(), pictured.end(), view) != pictured.end()) continue;
    }
    paintEntity(context, *entity, top, 0);
  }
}

// Pictures first, under every line; the names of views whose lines they replace.
std::vector<std::string> paintShadedViews(SheetPaintContext& context, const std::string& sheet) {
  std::vector<std::string> pictured;
  // Without a shading function there are no pictures and no view is skipped later.
  if (!context.shading) return pictured;
  for (const PlacedView& view : viewsOf(context.file)) {
    if (view.sheet != sheet || !isShaded(view.definition.style)) continue;
    const auto picture = context.shading(view);
    // A missing or empty picture draws nothing, and that view's lines still paint.
    if (!picture || picture->pixels.empty()) continue;
    context.painter.image(*picture);
    // Only the plain shaded style replaces the view's lines; other styles that isShaded accepts
    // get the picture under their lines.
    if (view.definition.style == ViewStyle::shaded) pictured.push_back(view.name);
  }
  return pictured;
}

// The last sheet entry with that name wins; with no match the size stays default-constructed.
math::Vector2 sheetSizeNamed(const DrawingFile& file, const std::string& sheet) {
  math::Vector2 size;
  for (const SheetInfo& info : file.sheets()) {
    if (info.name == sheet) size = {info.width, info.height};
  }
  return size;
}

void paintMTextEntity(SheetPaintContext& context, const engine::MTextEntity& text, const PaintState& state) {
  // The anchor is mapped to the sheet, the height scaled by the state's scale and the rotation
  // added to the state's rotation.
  const math::Vector2 anchor = transformPoints({text.position}, state).front();
  paintMText(context, text.content, anchor, state.scale() * text.height, state.rotation() + text.rotation,
             resolveColour(context, text, state));
}

// Forwards every call and counts them, so that block contents can stop
// before a drawing of mutually nesting blocks paints without end.
class CountingPainter final : public SheetPainter {
 public:
  // calls is public so that paintSheet can point context.painterCalls at it.
  explicit CountingPainter(SheetPainter& inner) : inner_(inner) {}
  void stroke(const std::vector<math::Vector2>& points, const Pen& pen) override {
    ++calls;
    inner_.stroke(points, pen);
  }
  void fill(const std::vector<std::vector<math::Vector2>>& loops, std::uint32_t colour) override {
    ++calls;
    inner_.fill(loops, colour);
  }
  void text(const TextRun& run) override {
    ++calls;
    inner_.text(run);
  }
  void image(const ShadedPicture& picture) override {
    ++calls;
    inner_.image(picture);
  }
  std::uint64_t calls = 0;

 private:
  SheetPainter& inner_;
};

void paintSolid2D(SheetPaintContext& context, const engine::Solid2DEntity& solid, const PaintState& state) {
  context.painter.fill({transformPoints(solid.outline(), state)}, resolveColour(context, solid, state));
}

}  // namespace

// The square root of the absolute determinant: {2,0,0,2} gives sqrt(4) = 2, and a non-uniform
// {2,0,0,8} gives the geometric mean sqrt(16) = 4.
double PaintState::scale() const noexcept { return std::sqrt(std::fabs(matrix[0] * matrix[3] - matrix[2] * matrix[1])); }

// The angle of the mapped x axis: the quarter turn {0,-1,1,0} gives atan2(1, 0) = pi/2.
double PaintState::rotation() const noexcept { return std::atan2(matrix[2], matrix[0]); }

// x' = m0*x + m1*y + origin.x and y' = m2*x + m3*y + origin.y: with the quarter turn {0,-1,1,0}
// and origin (10,5), the point (1,0) maps to (10,6).
std::vector<math::Vector2> transformPoints(const std::vector<math::Vector2>& points, const PaintState& state) {
  std::vector<math::Vector2> mapped;
  mapped.reserve(points.size());
  const auto& m = state.matrix;
  for (const math::Vector2& p : points) {
    mapped.push_back({m[0] * p.x + m[1] * p.y + state.origin.x, m[2] * p.x + m[3] * p.y + state.origin.y});
  }
  return mapped;
}

const engine::Layer* effectiveLayer(const SheetPaintContext& context, const engine::Entity& entity,
                                    const PaintState& state) {
  // An entity on layer "0" takes the layer carried in the paint state, so block contents on "0"
  // follow the enclosing reference's layer.
  return context.drawing.layers.findByName(entity.layer == "0" ? state.layer : entity.layer);
}

void paintEntity(SheetPaintContext& context, const engine::Entity& entity, const PaintState& state, int depth) {
  // Nesting stops past kMaxPaintDepth, so mutually nesting blocks end at depth 16.
  if (!entity.visible || depth > kMaxPaintDepth) return;
  // An unknown layer name does not hide the entity; only a found layer that is off or frozen does.
  if (const auto* layer = effectiveLayer(context, entity, state); layer != nullptr && (!layer->on || layer->frozen)) {
    return;
  }
  switch (entity.type()) {
    case EntityType::Text: paintText(context, static_cast<const engine::TextEntity&>(entity), state); return;
    case EntityType::MText: paintMTextEntity(context, static_cast<const engine::MTextEntity&>(entity), state); return;
    case EntityType::Hatch: paintHatch(context, static_cast<const engine::HatchEntity&>(entity), state); return;
    case EntityType::MLeader: paintMLeader(context, static_cast<const engine::MLeaderEntity&>(entity), state); return;
    case EntityType::Table: paintTable(context, static_cast<const engine::TableEntity&>(entity), state); return;
    case EntityType::Tolerance:
      paintTolerance(context, static_cast<const engine::ToleranceEntity&>(entity), state);
      return;
    case EntityType::Solid2D: paintSolid2D(context, static_cast<const engine::Solid2DEntity&>(entity), state); return;
    case EntityType::BlockReference:
      paintBlockReference(context, static_cast<const engine::BlockReferenceEntity&>(entity), state, depth);
      return;
    case EntityType::Dimension:
      paintDimension(context, static_cast<const engine::DimensionEntity&>(entity), state);
      return;
    // Attribute definitions are never painted.
    case EntityType::AttributeDefinition: return;
    // Every other kind is flattened through the context's display-list cache.
    default: paintFromDisplayList(context, entity, state); return;
  }
}

core::Result<math::Vector2> paintSheet(const DrawingFile& file, const std::string& sheet, SheetPainter& painter,
                                       const PaintOptions& options) {
  const engine::Drawing& drawing = file.drawing();
  const engine::Layout* layout = drawing.layouts.findByName(sheet);
  if (layout == nullptr) return core::refused("the drawing has no sheet " + core::quoted(sheet));
  const math::Vector2 size = sheetSizeNamed(file, sheet);
  CountingPainter counting(painter);
  // The context holds the counting wrapper, so every kind painter's calls are counted.
  SheetPaintContext context{file, drawing, counting, options.black, options.shading};
  // counting lives in this frame for the whole call, so the pointer stays valid while anything
  // paints.
  context.painterCalls = &counting.calls;
  // The cache builds into lists the caller owns and mutates nothing through
  // this pointer but what entities keep for display.
  context.cache.drawing = const_cast<engine::Drawing*>(&drawing);
  context.cache.setScale(kPaintDetailScale);
  // Pictures go first so that every line painted afterwards lies over them.
  const std::vector<std::string> pictured = paintShadedViews(context, sheet);
  paintLayout(context, *layout, pictured);
  // The size comes from the file's sheet list, not from the layout that was painted.
  return size;
}

}  // namespace torv::kest::drawing
