/*
 * Adds, lists, reattaches, removes and refreshes dimension entities on the drawing's sheets. Each
 * entity carries a "dimension" app record that holds its id, a JSON spec and a detached flag, and
 * every operation reaches these entities through the single walk in forEachDimensionDim.
 * addDimension checks the spec with fits, resolves its anchors on the view's curves and shapes a
 * blank entity; only after that does it take the layer, the next id and a handle, and put the
 * entity on the view's sheet. addBaseline and addChain build two-anchor specs and call
 * addDimension once per pair. reattachDimension and refreshDimensions reshape existing entities
 * through reshapeDim, which either writes an attached record or marks the entity detached.
 */
#include <algorithm>
#include <memory>
#include <utility>

#include "dimension_shaping.hpp"
#include "torv/core/error.hpp"
#include "torv/core/number_text.hpp"
#include "torv/drawing/app_record.hpp"
#include "torv/drawing/dimensions.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/record_ids.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layer.hpp"
#include "torv/engine/layout.hpp"

namespace torv::kest::drawing {
namespace {

using math::Vector2;

// Every added dimension goes on this layer; ensureDimensionLayerDim creates it when it is first
// needed.
constexpr const char* kDimDimensionLayer = "KD_Dimension";

// One dimension entity met in a walk over the sheets.
struct DimMet {
  // The name of the sheet holding the entity; removeDimension looks the layout up again by this
  // name.
  std::string layout;
  // Borrowed from the layout, which keeps ownership of the entity.
  engine::DimensionEntity* entity = nullptr;
  // Moved out of the entity once, so callers read the id, spec and detached flag without parsing
  // the record again.
  detail::AppRecord record;
};

// Every Dimension entity with a "dimension" record, sheets in tab order and
// entities in draw order.
template <class Visit>
void forEachDimensionDim(const engine::Drawing& drawing, Visit&& visit) {
  // Looking each name up in tab order fixes the visit order that findDimensionDim's first match
  // and the later stable sorts depend on.
  for (const std::string& name : drawing.layouts.namesInTabOrder()) {
    const engine::Layout* layout = drawing.layouts.findByName(name);
    if (layout == nullptr) continue;
    for (const auto& entity : layout->entities()) {
      // The static_cast when visiting depends on this type check.
      if (entity->type() != engine::EntityType::Dimension) continue;
      auto record = detail::appRecordOf(*entity);
      // A Dimension entity with no app record, or with a record of another kind, is never visited.
      if (!record || record->kind != "dimension") continue;
      visit(DimMet{layout->name, static_cast<engine::DimensionEntity*>(entity.get()), std::move(*record)});
    }
  }
}

// Callers skip a dimension when this yields nothing; a missing "spec" text is passed on as an
// empty string rather than refused here.
std::optional<DimensionSpec> specOfDim(const detail::AppRecord& record) {
  return dimensionSpecFromJson(record.text("spec").value_or(std::string()));
}

core::Error missingViewRefusal(const std::string& view) { return core::refused("the drawing has no view " + core::quoted(view)); }

// Both reattach and remove use this, so an unknown id is refused with the same text in each case.
core::Error missingDimensionRefusal(int id) {
  return core::refused("the drawing has no dimension " + core::integerText(id));
}

// The first dimension with the id; a record without a readable id is -1.
std::optional<DimMet> findDimensionDim(const engine::Drawing& drawing, int id) {
  std::optional<DimMet> found;
  // Only the first match in walk order is kept, so a later duplicate id is never returned; asking
  // for -1 finds the first record without a readable id.
  forEachDimensionDim(drawing, [&](DimMet met) {
    if (!found && detail::recordId(met.record).value_or(-1) == id) found = std::move(met);
  });
  return found;
}

// Every anchor on the view's curves; the first that does not resolve is
// refused.
core::Result<std::vector<detail::Resolved>> resolveAllDim(const detail::ViewCurvesByName& curves,
                                                       const DimensionSpec& spec) {
  // Results stay in anchor order, so entry i belongs to spec.anchors[i] for withResolvedPointsDim
  // and shape.
  std::vector<detail::Resolved> resolved;
  for (const Anchor& anchor : spec.anchors) {
    auto r = detail::resolve(curves, anchor);
    if (!r) return core::refused("the view " + core::quoted(curves.view.name) + " has no such curve");
    resolved.push_back(*r);
  }
  return resolved;
}

// The spec is taken by value, so the caller's copy keeps its original points.
DimensionSpec withResolvedPointsDim(DimensionSpec spec, const std::vector<detail::Resolved>& resolved) {
  // Writes each resolved point back into its anchor, so the stored record holds points that lie on
  // the curves. The loop stops at the shorter of the two lists.
  for (std::size_t i = 0; i < spec.anchors.size() && i < resolved.size(); ++i) spec.anchors[i].at = resolved[i].point;
  return spec;
}

void ensureDimensionLayerDim(engine::Drawing& drawing) {
  // The layer is created only when it is missing; if insert refuses it, the entity still names the
  // layer.
  if (drawing.layers.findByName(kDimDimensionLayer) != nullptr) return;
  auto layer = std::make_unique<engine::Layer>();
  layer->name = kDimDimensionLayer;
  if (!drawing.layers.insert(std::move(layer))) return;
  // The layer is looked up again because the unique_ptr was moved into the table.
  if (engine::Layer* inserted = drawing.layers.findByName(kDimDimensionLayer)) inserted->lineweight = 25;
}

// Only records whose spec parses count, and a record with a spec but no readable id counts as 0.
// For example, ids 3 and 7 plus one unreadable id give 7. With no records the result is nullopt,
// which nextRecordId receives.
std::optional<int> greatestListedIdDim(const engine::Drawing& drawing) {
  std::optional<int> greatest;
  forEachDimensionDim(drawing, [&](const DimMet& met) {
    if (!specOfDim(met.record)) return;
    const int id = detail::recordId(met.record).value_or(0);
    if (!greatest || id > *greatest) greatest = id;
  });
  return greatest;
}

// Shapes the entity on the view's present curves and rewrites its record;
// false, with the entity kept as it was but magenta, when it cannot attach.
bool reshapeDim(DrawingFile& file, engine::DimensionEntity& entity, const DimensionSpec& spec, int id,
             const std::optional<detail::ViewCurvesByName>& curves) {
  // A vanished view (curves is nullopt), an anchor that no longer resolves, or a refused shape all
  // fall through to the detached branch below.
  if (curves) {
    auto resolved = resolveAllDim(*curves, spec);
    if (!core::isError(resolved)) {
      const auto& points = core::valueOf(resolved);
      if (!core::isError(detail::shape(entity, spec, *curves, points, file.standard()))) {
        // Undoes the colour that an earlier detachment may have set.
        entity.color = engine::Color::byLayer();
        // On success the record is rewritten with the freshly resolved points and the detached
        // flag is cleared.
        writeDimensionRecord(file.drawing(), entity, id, withResolvedPointsDim(spec, points), false);
        return true;
      }
    }
  }
  entity.color = engine::Color::fromIndex(6);
  // The original spec is kept and the detached flag is set, so a later refresh can try to attach
  // it again.
  writeDimensionRecord(file.drawing(), entity, id, spec, true);
  return false;
}

// Every field other than kind, anchors and place keeps its default-constructed value, so baseline
// and chain members carry no text, tolerance or inspection.
DimensionSpec plainSpecDim(DimKind kind, std::vector<Anchor> anchors, Vector2 place) {
  DimensionSpec spec;
  spec.kind = kind;
  spec.anchors = std::move(anchors);
  spec.place = place;
  return spec;
}

}  // namespace

core::Result<int> addDimension(DrawingFile& file, const DimensionSpec& spec) {
  // fits requires one or two anchors, all on one view, so the view is taken from the first anchor
  // alone.
  if (auto fit = fits(spec); core::isError(fit)) return core::errorOf(fit);
  const std::string& view = spec.anchors.front().view;
  const auto curves = detail::viewCurves(file, view);
  if (!curves) return missingViewRefusal(view);
  auto resolved = resolveAllDim(*curves, spec);
  if (core::isError(resolved)) return core::errorOf(resolved);
  const auto& points = core::valueOf(resolved);
  // A blank entity for shape to fill; nothing touches the drawing until shaping has passed.
  auto entity = std::make_unique<engine::DimensionEntity>(0, Vector2{}, Vector2{}, Vector2{});
  if (auto shaped = detail::shape(*entity, spec, *curves, points, file.standard()); core::isError(shaped)) {
    return core::errorOf(shaped);
  }
  engine::Drawing& drawing = file.drawing();
  // The layer and the id are only taken after shaping succeeds, so a refused shape leaves the
  // drawing unchanged.
  ensureDimensionLayerDim(drawing);
  // The id is derived from the greatest listed id; a refusal from nextRecordId stops the call
  // before the entity is placed.
  auto id = detail::nextRecordId(greatestListedIdDim(drawing), "dimension");
  if (core::isError(id)) return core::errorOf(id);
  entity->setLayer(kDimDimensionLayer);
  entity->handle = drawing.nextHandle();
  writeDimensionRecord(drawing, *entity, core::valueOf(id), withResolvedPointsDim(spec, points), false);
  // The entity goes on the layout named by the view's sheet, and the layout then owns it.
  engine::Layout* layout = drawing.layouts.findByName(curves->view.sheet);
  if (layout == nullptr) return core::refused("the view's sheet is missing");
  layout->add(std::move(entity));
  return core::valueOf(id);
}

core::Result<std::vector<int>> addBaseline(DrawingFile& file, DimKind kind, const std::vector<Anchor>& anchors,
                                           Vector2 place, double spacing) {
  if (anchors.size() < 2) return core::refused("a baseline of dimensions takes two anchors or more");
  const auto curves = detail::viewCurves(file, anchors.front().view);
  if (!curves) return missingViewRefusal(anchors.front().view);
  // Spacing is given in sheet units and divided by the scale because place is a view point. At
  // scale 2 with spacing 10, the dimensions sit at place, place + 5 and place + 10 along d, which
  // is 10 and 20 apart on the sheet.
  const double s = curves->view.definition.scale;
  // Vertical dimensions are stacked along x; every other kind is stacked along y.
  const Vector2 d = kind == DimKind::vertical ? Vector2{1, 0} : Vector2{0, 1};
  // Stacks on the side of the first anchor where place lies; a dot product of exactly 0 counts as
  // the positive side.
  const double sign = math::dot(d, place - anchors.front().at) < 0 ? -1.0 : 1.0;
  std::vector<int> ids;
  for (std::size_t i = 1; i < anchors.size(); ++i) {
    const Vector2 at = place + d * (sign * spacing * static_cast<double>(i - 1) / s);
    // Every member measures from the first anchor to one of the others.
    auto id = addDimension(file, plainSpecDim(kind, {anchors.front(), anchors[i]}, at));
    // A refusal returns at once, and the dimensions added before it stay in the drawing.
    if (core::isError(id)) return core::errorOf(id);
    ids.push_back(core::valueOf(id));
  }
  return ids;
}

core::Result<std::vector<int>> addChain(DrawingFile& file, DimKind kind, const std::vector<Anchor>& anchors,
                                        Vector2 place) {
  if (anchors.size() < 2) return core::refused("a chain of dimensions takes two anchors or more");
  std::vector<int> ids;
  for (std::size_t i = 1; i < anchors.size(); ++i) {
    // Consecutive pairs share one place: anchors A, B, C give A–B and then B–C, with ids in that
    // order.
    auto id = addDimension(file, plainSpecDim(kind, {anchors[i - 1], anchors[i]}, place));
    if (core::isError(id)) return core::errorOf(id);
    ids.push_back(core::valueOf(id));
  }
  return ids;
}

std::vector<PlacedDimension> dimensionsOf(const DrawingFile& file) {
  const engine::Drawing& drawing = file.drawing();
  std::vector<PlacedDimension> listed;
  forEachDimensionDim(drawing, [&](const DimMet& met) {
    auto spec = specOfDim(met.record);
    if (!spec) return;
    const engine::DimensionEntity& entity = *met.entity;
    double value = entity.measurement();
    // With shape's DIMLFAC of 1/scale, a measurement of 40 at view scale 2 lists as 20.
    const auto factor = entity.styleOverrides.find("DIMLFAC");
    // Subtype 3, which angularShape sets, is left unscaled, because an angle does not change with
    // scale.
    if (entity.subType != 3 && factor != entity.styleOverrides.end()) value *= factor->second;
    // A missing id lists as 0, and any nonzero "detached" number lists as detached.
    listed.push_back(PlacedDimension{detail::recordId(met.record).value_or(0), std::move(*spec),
                                     met.record.number("detached").value_or(0) != 0, value,
                                     entity.displayText(&drawing.dimStyles)});
  });
  // A stable sort, so equal ids keep their walk order.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const PlacedDimension& a, const PlacedDimension& b) { return a.id < b.id; });
  return listed;
}

core::Result<bool> reattachDimension(DrawingFile& file, int id, const std::vector<Anchor>& anchors) {
  // An unknown id is refused before the new anchors are checked.
  const auto found = findDimensionDim(file.drawing(), id);
  if (!found) return missingDimensionRefusal(id);
  DimensionSpec spec;
  // Starts from the listed description so that kind, place, text and tolerance carry over and only
  // the anchors change; when ids repeat, the last listed one wins.
  for (const PlacedDimension& listed : dimensionsOf(file)) {
    if (listed.id == id) spec = listed.spec;
  }
  spec.anchors = anchors;
  if (auto fit = fits(spec); core::isError(fit)) return core::errorOf(fit);
  const auto curves = detail::viewCurves(file, spec.anchors.front().view);
  if (!curves) return missingViewRefusal(spec.anchors.front().view);
  auto resolved = resolveAllDim(*curves, spec);
  if (core::isError(resolved)) return core::errorOf(resolved);
  // Shaping a scratch entity first reports a refused anchor set to the caller and leaves the
  // existing dimension and its record untouched.
  engine::DimensionEntity scratch(0, Vector2{}, Vector2{}, Vector2{});
  auto shaped = detail::shape(scratch, spec, *curves, core::valueOf(resolved), file.standard());
  if (core::isError(shaped)) return core::errorOf(shaped);
  (void)reshapeDim(file, *found->entity, spec, id, curves);
  return true;
}

core::Result<bool> removeDimension(DrawingFile& file, int id) {
  const auto found = findDimensionDim(file.drawing(), id);
  if (!found) return missingDimensionRefusal(id);
  // The call reports true even when the layout has gone by this point and nothing is removed.
  engine::Layout* layout = file.drawing().layouts.findByName(found->layout);
  if (layout != nullptr) (void)layout->remove(found->entity->id);
  return true;
}

// One walk over the records, and the view's curves read once: a refresh
// after each view change stays linear in the number of dimensions.
int refreshDimensions(DrawingFile& file, const std::string& view) {
  struct Due {
    int id;
    engine::DimensionEntity* entity;
    DimensionSpec spec;
  };
  // Entities are gathered during the walk and reshaped only after it ends, in id order.
  std::vector<Due> due;
  forEachDimensionDim(file.drawing(), [&](const DimMet& met) {
    auto spec = specOfDim(met.record);
    // A record without a readable id cannot be found by id, so it is left
    // as it is, as removing or reattaching it by id would.
    const auto id = detail::recordId(met.record);
    // Only dimensions whose first anchor is on the named view are due; an empty anchor list is
    // rejected before front() is read.
    if (!spec || !id || spec->anchors.empty() || spec->anchors.front().view != view) return;
    due.push_back(Due{*id, met.entity, std::move(*spec)});
  });
  std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.id < b.id; });
  // When the view no longer exists this is nullopt, and every due dimension is detached and
  // counted.
  const auto curves = detail::viewCurves(file, view);
  int detached = 0;
  for (const Due& d : due) {
    if (!reshapeDim(file, *d.entity, d.spec, d.id, curves)) ++detached;
  }
  // The number detached in this pass; for example, 3 due with 1 failing returns 1.
  return detached;
}

}  // namespace torv::kest::drawing
