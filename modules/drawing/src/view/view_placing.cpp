/*
 * Places model views on drawing sheets and keeps them in step with later edits. Each view's
 * projected curves go into a block named from the view's name, and a block reference scaled by the
 * view's scale stands on one sheet carrying a "view" record; findReference finds the view again
 * through that record. placeView builds the block, the reference and any section or detail marks.
 * changeView empties and refills the same block, rewrites the record and redraws the view's
 * annotations, dimensions, marks, balloons and symbols. moveView shifts only the insertion point
 * and redraws what depends on it, and nextLabel picks the next free section or detail label.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/balloons.hpp"
#include "torv/drawing/centre_marks.hpp"
#include "torv/drawing/dimensions.hpp"
#include "torv/drawing/hole_notes.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/sheet.hpp"
#include "torv/drawing/symbols.hpp"
#include "torv/drawing/view_annotations.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"

namespace torv::kest::drawing {
namespace {

// A view's block is named with this prefix followed by the view's name. placeView treats an
// existing block of that name as a taken view name, and changeView finds the block to refill by
// the same rule.
constexpr const char* kBlockPrefix = "QV_VIEW_";
constexpr const char* kPlacedVisibleLayer = "KD_Visible";
constexpr const char* kHiddenLayer = "KD_Hidden";
constexpr const char* kHatchLayer = "KD_Hatch";
constexpr const char* kHiddenLinetype = "QV_HIDDEN";
// Characters a drawing file would replace in a block's name.
constexpr std::string_view kBadNameCharacters = "<>/\\\":;?*|,=`";

std::string noView(const std::string& name) { return "the drawing has no view " + core::quoted(name); }

// Refuses control bytes below 0x20, the byte 0x7F and the listed characters; the cast to unsigned
// char keeps bytes above 0x7F, as in multibyte text, from reading as negative and so counting as
// control bytes.
bool holdsBadCharacter(const std::string& name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || kBadNameCharacters.find(c) != std::string_view::npos;
  });
}

// Every component must be finite and the length above 1e-12, so zero and NaN vectors fail before
// they are normalized.
bool usableDirection(const math::Vector3& v) { return math::isFinite(v) && v.length() > 1e-12; }

// What would make a placed view vanish, or its record unreadable.
std::optional<core::Error> definitionProblem(const ViewDefinition& definition) {
  if (!std::isfinite(definition.scale) || definition.scale <= 0) {
    return core::refused("a view's scale is more than nothing");
  }
  // The eye and up directions must also not be parallel, since their unit cross product would then
  // be near zero and leave the view no right direction.
  const bool directed = usableDirection(definition.toEye) && usableDirection(definition.up) &&
                        math::cross(definition.toEye.normalized(), definition.up.normalized()).length() > 1e-12;
  if (!directed) return core::refused("a view needs a direction to its eye and an up direction across it");
  // A null in the saved text would hide the view when it is read back.
  if (definitionFromJson(definitionToJson(definition)) != definition) {
    return core::refused("the view's definition holds a number that is not finite");
  }
  return std::nullopt;
}

// The layers and the linetype are added only when missing, so calling this for every placed or
// changed view leaves ones already in the drawing, with any edits to them, as they are.
void makeLayers(engine::Drawing& drawing) {
  if (drawing.layers.findByName(kPlacedVisibleLayer) == nullptr) drawing.layers.add(kPlacedVisibleLayer)->lineweight = 50;
  if (drawing.linetypes.findByName(kHiddenLinetype) == nullptr) {
    drawing.linetypes.define(kHiddenLinetype, "Hidden, 3 mm dashes __ __ __", {3.0, -1.5}, {});
  }
  if (drawing.layers.findByName(kHiddenLayer) == nullptr) {
    engine::Layer* layer = drawing.layers.add(kHiddenLayer);
    layer->linetype = kHiddenLinetype;
    layer->lineweight = 25;
  }
}

// Moves every visible, hidden and hatch entity out of the curve lists into the block, each with a
// fresh handle and its layer. A tag list shorter than its entity list, or an empty tag, just
// leaves that entity without an app record.
void fillViewBlock(engine::Drawing& drawing, engine::Block& block, const ViewDefinition& definition,
                   ViewCurves& curves) {
  makeLayers(drawing);
  for (std::size_t i = 0; i < curves.curves.size(); ++i) {
    auto& curve = curves.curves[i];
    curve->setLayer(kPlacedVisibleLayer);
    curve->handle = drawing.nextHandle();
    if (i < curves.tags.size() && curves.tags[i]) detail::writeAppRecord(drawing, *curve, detail::curveRecord(*curves.tags[i]));
    block.addEntity(std::move(curve));
  }
  for (std::size_t i = 0; i < curves.hidden.size(); ++i) {
    auto& curve = curves.hidden[i];
    if (i < curves.hiddenTags.size() && curves.hiddenTags[i]) {
      detail::writeAppRecord(drawing, *curve, detail::curveRecord(*curves.hiddenTags[i]));
    }
    curve->setLayer(kHiddenLayer);
    // The reference scales the block by definition.scale, and this factor is its inverse so that
    // their product is 1; at scale 0.5 it is 2.
    curve->linetypeScale = 1.0 / definition.scale;
    curve->handle = drawing.nextHandle();
    block.addEntity(std::move(curve));
  }
  if (curves.hatches.empty()) return;
  // The hatch layer is made only once a view has hatches, so drawings with no hatched views get no
  // hatch layer.
  if (drawing.layers.findByName(kHatchLayer) == nullptr) drawing.layers.add(kHatchLayer)->lineweight = 18;
  for (std::size_t i = 0; i < curves.hatches.size(); ++i) {
    auto& hatch = curves.hatches[i];
    hatch->setLayer(kHatchLayer);
    hatch->handle = drawing.nextHandle();
    if (i < curves.hatchTags.size()) detail::writeAppRecord(drawing, *hatch, detail::hatchRecord(curves.hatchTags[i]));
    block.addEntity(std::move(hatch));
  }
}

struct FoundReference {
  engine::BlockReferenceEntity* reference = nullptr;
  std::string sheet;
  ViewLink link;
};

// The first reference, sheets in tab order, whose "view" record has the name.
FoundReference findReference(engine::Drawing& drawing, const std::string& name) {
  // Returns a FoundReference with a null reference when no sheet has a match. A reference whose
  // record names the view but yields no link is passed over, and the search goes on.
  for (const std::string& sheet : sheetNames(drawing.layouts)) {
    auto* layout = drawing.layouts.findByName(sheet);
    if (layout == nullptr) continue;
    for (const auto& entity : layout->entities()) {
      auto* reference = dynamic_cast<engine::BlockReferenceEntity*>(entity.get());
      if (reference == nullptr) continue;
      const auto record = detail::appRecordOf(*reference);
      if (!record || record->text("name") != name) continue;
      auto link = detail::viewLinkOf(*record);
      if (!link) continue;
      return {reference, layout->name, std::move(*link)};
    }
  }
  return {};
}

// A section's marks win over a detail's when a definition has both.
void annotate(DrawingFile& file, engine::Layout& layout, const std::string& name, const ViewDefinition& definition,
              math::Vector2 position, const math::Bounds2& bounds) {
  if (definition.section) {
    annotateSection(file, layout, name, definition, position, bounds);
  } else if (definition.detail) {
    annotateDetail(file, layout, name, definition, position, bounds);
  }
}

}  // namespace

// Only cutting, caption and boundary records naming the view are erased. Ids are gathered first
// and removed after the loop, so the layout's entity list is not changed while it is being walked.
void eraseViewAnnotations(engine::Drawing& drawing, const std::string& name) {
  for (const std::string& sheet : sheetNames(drawing.layouts)) {
    auto* layout = drawing.layouts.findByName(sheet);
    if (layout == nullptr) continue;
    std::vector<std::uint64_t> doomed;
    for (const auto& entity : layout->entities()) {
      const auto record = detail::appRecordOf(*entity);
      if (!record || (record->kind != "cutting" && record->kind != "caption" && record->kind != "boundary")) continue;
      if (record->text("view").value_or("") == name) doomed.push_back(entity->id);
    }
    for (const std::uint64_t id : doomed) layout->remove(id);
  }
}

// The checks run before anything is added: the definition, then the sheet, then an empty name or
// an existing block of that name, then the name's characters. A refusal therefore leaves the
// drawing untouched.
core::Result<bool> placeView(DrawingFile& file, const std::string& sheet, const std::string& name,
                             const ViewDefinition& definition, ViewCurves curves, math::Vector2 position,
                             ViewLink link) {
  if (auto problem = definitionProblem(definition)) return *problem;
  engine::Drawing& drawing = file.drawing();
  engine::Layout* layout = drawing.layouts.findByName(sheet);
  if (layout == nullptr) return core::refused("the drawing has no sheet " + core::quoted(sheet));
  const std::string blockName = kBlockPrefix + name;
  if (name.empty() || drawing.blocks.findByName(blockName) != nullptr) {
    return core::refused("the drawing has a view called " + core::quoted(name) + " already");
  }
  if (holdsBadCharacter(name)) {
    return core::refused("a view's name holds a character that drawing files do not allow in names");
  }
  engine::Block* block = drawing.blocks.add(blockName);
  fillViewBlock(drawing, *block, definition, curves);
  auto reference = std::make_unique<engine::BlockReferenceEntity>();
  reference->setBlockName(blockName);
  reference->insertion = position;
  reference->scaleX = definition.scale;
  reference->scaleY = definition.scale;
  reference->setLayer(kPlacedVisibleLayer);
  reference->handle = drawing.nextHandle();
  writeViewRecord(drawing, *reference, name, definition, curves.target, std::move(link));
  layout->add(std::move(reference));
  // Section or detail marks are drawn only once the reference is on the layout, from the insertion
  // point and the curves' bounds.
  annotate(file, *layout, name, definition, position, curves.bounds);
  return true;
}

// Refuses unless both the view's block and a reference carrying its record exist. The block is
// emptied and refilled, while the reference keeps its sheet and insertion and takes only the new
// scale. The link carries over from the old record, and its stamp is replaced only when one is
// given.
core::Result<bool> changeView(DrawingFile& file, const std::string& name, const ViewDefinition& definition,
                              ViewCurves curves, const std::optional<std::string>& stamp) {
  if (auto problem = definitionProblem(definition)) return *problem;
  engine::Drawing& drawing = file.drawing();
  engine::Block* block = drawing.blocks.findByName(kBlockPrefix + name);
  FoundReference found = findReference(drawing, name);
  if (block == nullptr || found.reference == nullptr) return core::refused(noView(name));
  block->entities.clear();
  fillViewBlock(drawing, *block, definition, curves);
  found.reference->scaleX = definition.scale;
  found.reference->scaleY = definition.scale;
  if (stamp) found.link.stamp = *stamp;
  writeViewRecord(drawing, *found.reference, name, definition, curves.target, std::move(found.link));
  // Old annotations are erased before new ones are drawn, so a definition that no longer has a
  // section or detail leaves none of its old marks behind.
  eraseViewAnnotations(drawing, name);
  if (engine::Layout* layout = drawing.layouts.findByName(found.sheet)) {
    annotate(file, *layout, name, definition, found.reference->insertion, curves.bounds);
  }
  (void)refreshDimensions(file, name);
  redrawHoleAnnotations(file, name);
  (void)refreshMarks(file, name);
  refreshBalloons(file, name);
  (void)refreshSymbols(file, name);
  return true;
}

// Only the insertion point changes; the block and its record stay as they are.
core::Result<bool> moveView(DrawingFile& file, const std::string& name, math::Vector2 position) {
  engine::Drawing& drawing = file.drawing();
  FoundReference found = findReference(drawing, name);
  if (found.reference == nullptr) return core::refused(noView(name));
  found.reference->insertion = position;
  // The moved view's captions, and the marks its children draw on it.
  for (const PlacedView& view : viewsOf(file)) {
    if (view.name != name && view.definition.parent != name) continue;
    engine::Layout* layout = drawing.layouts.findByName(view.sheet);
    if (layout == nullptr) continue;
    eraseViewAnnotations(drawing, view.name);
    annotate(file, *layout, view.name, view.definition, view.position, view.bounds);
  }
  (void)refreshDimensions(file, name);
  redrawHoleAnnotations(file, name);
  (void)refreshMarks(file, name);
  refreshBalloons(file, name);
  (void)refreshSymbols(file, name);
  return true;
}

// Skips labels already used by any section or detail. Candidates run from A to Z without I, O and
// Q, then the same 23 letters doubled, then tripled. With A and B taken it gives C, and with all
// 23 single letters taken it gives AA. When all 69 are taken it falls back to A.
std::string nextLabel(const DrawingFile& file) {
  std::set<std::string> taken;
  for (const PlacedView& view : viewsOf(file)) {
    if (view.definition.section) taken.insert(view.definition.section->label);
    if (view.definition.detail) taken.insert(view.definition.detail->label);
  }
  for (std::size_t n = 1; n <= 3; ++n) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      if (letter == 'I' || letter == 'O' || letter == 'Q') continue;
      std::string candidate(n, letter);
      if (!taken.contains(candidate)) return candidate;
    }
  }
  return "A";
}

}  // namespace torv::kest::drawing
