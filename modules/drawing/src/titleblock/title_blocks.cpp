/*
 * Builds and edits the drawing's title blocks. One block definition per standard holds the
 * outline, field cells, captions, attribute definitions and projection symbol, and each sheet gets
 * a reference to it at the frame's lower right corner, carrying one attribute per field. A
 * layout's title block is recognised only by its app record of kind titleblock, which also stores
 * the sheet, the standard and the list of fields the user has fixed. setTitleField keeps that list
 * current, so automatic writers such as addRevision for REV leave user-set values alone. One field
 * table, built once, drives the definition, the references and the tag list.
 */
#include "torv/drawing/title_blocks.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "title_block_layout.hpp"
#include "torv/core/error.hpp"
#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/sheet.hpp"
#include "torv/engine/attribute_definition.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layer.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/text_entities.hpp"

namespace torv::kest::drawing {
namespace {

// The record kind titleBlockOf matches to tell a title block from other block references.
constexpr const char* kTitleBlockKind = "titleblock";
constexpr double kCaptionHeight = 1.8;
// Inset of a value from its cell's lower left corner. Attribute definitions and reference
// attributes both use it, so the two line up.
constexpr double kValueInset = 1.5;

// The cells have x running negative from the block's right edge, in rows 0–12, 12–21 and 21–30,
// all inside the 180 by 30 outline. The top-row span from −90 to −50 has no field; it holds the
// projection box.
const std::vector<TitleField>& fields() {
  static const std::vector<TitleField> table{
      {"TITLE", "TITLE", -180, 0, -70, 12, 5.0},     {"DWGNO", "DWG NO", -70, 0, 0, 12, 5.0},
      {"MATERIAL", "MATERIAL", -180, 12, -110, 21, 3.5}, {"MASS", "MASS", -110, 12, -75, 21, 3.5},
      {"SCALE", "SCALE", -75, 12, -50, 21, 3.5},     {"SHEET", "SHEET", -50, 12, -25, 21, 3.5},
      {"REV", "REV", -25, 12, 0, 21, 3.5},           {"DRAWN", "DRAWN", -180, 21, -130, 30, 3.5},
      {"DATE", "DATE", -130, 21, -90, 30, 3.5},      {"COMPANY", "COMPANY", -50, 21, 0, 30, 3.5},
  };
  return table;
}

std::unique_ptr<engine::PolylineEntity> box(double x0, double y0, double x1, double y1) {
  return polylineOf({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
}

std::unique_ptr<engine::TextEntity> caption(math::Vector2 at, const std::string& text) {
  return std::make_unique<engine::TextEntity>(at, kCaptionHeight, 0.0, text);
}

// Block contents go on layer 0, each with a fresh handle.
void addToBlock(engine::Drawing& drawing, engine::Block& block, std::unique_ptr<engine::Entity> entity) {
  entity->setLayer("0");
  entity->handle = drawing.nextHandle();
  block.addEntity(std::move(entity));
}

void fillTitleBlockDefinition(engine::Drawing& drawing, engine::Block& block, Standard standard) {
  addToBlock(drawing, block, box(-180, 0, 0, 30));
  for (const TitleField& f : fields()) {
    addToBlock(drawing, block, box(f.x0, f.y0, f.x1, f.y1));
    addToBlock(drawing, block, caption({f.x0 + 1, f.y1 - 2.6}, f.caption));
    auto definition = std::make_unique<engine::AttributeDefinitionEntity>();
    definition->tag = f.tag;
    definition->prompt = f.caption;
    definition->position = {f.x0 + kValueInset, f.y0 + kValueInset};
    definition->textHeight = f.textHeight;
    addToBlock(drawing, block, std::move(definition));
  }
  // The unused top-row span gets its own box for the standard's name and the projection symbol.
  addToBlock(drawing, block, box(-90, 21, -50, 30));
  const bool asme = standard == Standard::asme;
  addToBlock(drawing, block, caption({-89, 27.4}, asme ? "ASME Y14" : "ISO"));
  // The projection symbol: a cone from the side, and from its end on the
  // side the standard's projection puts that view.
  const double l = asme ? -80 : -70;
  const double c = asme ? -60 : -82;
  addToBlock(drawing, block, polylineOf({{l - 5, 23}, {l + 5, 24.25}, {l + 5, 26.75}, {l - 5, 28}}, true));
  addToBlock(drawing, block, std::make_unique<engine::CircleEntity>(math::Vector2{c, 25.5}, 2.5));
  addToBlock(drawing, block, std::make_unique<engine::CircleEntity>(math::Vector2{c, 25.5}, 1.25));
}

// The tags come from titleFieldTags, so the accepted fields are exactly those of the field table.
bool isField(const std::string& tag) {
  const auto& tags = titleFieldTags();
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

std::string noTitleBlock(const std::string& sheet) {
  return "the sheet " + core::quoted(sheet) + " has no title block";
}

}  // namespace

const std::vector<TitleField>& titleFieldTable() { return fields(); }

// The layer gets lineweight 25 only when it is created, so an existing layer's settings are kept.
void makeAnnotationLayer(engine::Drawing& drawing) {
  if (drawing.layers.findByName(kAnnotationLayer) == nullptr) drawing.layers.add(kAnnotationLayer)->lineweight = 25;
}

// Built once from the field table on first use, keeping the block's order.
const std::vector<std::string>& titleFieldTags() {
  static const std::vector<std::string> tags = [] {
    std::vector<std::string> out;
    for (const TitleField& f : fields()) out.push_back(f.tag);
    return out;
  }();
  return tags;
}

// Refuses a missing sheet or a second title block. Width and standard come from the sheet's info,
// with the standard falling back to the file's. If no info matches the layout's name, width stays
// 0.
core::Result<bool> addTitleBlock(DrawingFile& file, const std::string& sheet) {
  engine::Drawing& drawing = file.drawing();
  engine::Layout* layout = drawing.layouts.findByName(sheet);
  if (layout == nullptr) return core::refused("the drawing has no sheet " + core::quoted(sheet));
  if (detail::titleBlockOf(*layout) != nullptr) {
    return core::refused("the sheet " + core::quoted(sheet) + " has a title block already");
  }
  Standard standard = file.standard();
  double width = 0;
  for (const SheetInfo& info : file.sheets()) {
    if (info.name != layout->name) continue;
    width = info.width;
    if (info.standard) standard = *info.standard;
    break;
  }
  const FrameMargins margins = frameMargins(standard);
  // Reuses this standard's definition if present; otherwise builds it.
  engine::Block& block = detail::titleBlockDefinition(drawing, standard);
  makeAnnotationLayer(drawing);

  auto reference = std::make_unique<engine::BlockReferenceEntity>();
  reference->blockName = block.name;
  reference->block = &block;
  reference->insertion = {width - margins.right, margins.bottom};
  reference->setLayer(kAnnotationLayer);
  reference->handle = drawing.nextHandle();
  // Each attribute is placed where the definition puts its value; no value is assigned here.
  for (const TitleField& f : fields()) {
    engine::BlockAttribute attribute;
    attribute.tag = f.tag;
    attribute.position = {f.x0 + kValueInset, f.y0 + kValueInset};
    attribute.textHeight = f.textHeight;
    reference->addAttribute(attribute);
  }
  // The fixed list starts empty, so no field is yet kept from automatic updates.
  detail::writeTitleBlockRecord(drawing, *reference, sheet, standard, {});
  layout->add(std::move(reference));
  return true;
}

// Sheets without a layout are skipped, and refusals from addTitleBlock are discarded.
void addMissingTitleBlocks(DrawingFile& file) {
  for (const SheetInfo& info : file.sheets()) {
    const engine::Layout* layout = file.drawing().layouts.findByName(info.name);
    if (layout != nullptr && detail::titleBlockOf(*layout) == nullptr) (void)addTitleBlock(file, info.name);
  }
}

// Returns nullopt when the sheet or its title block is missing. If a tag repeats among the
// attributes, the last value wins.
std::optional<std::map<std::string, std::string>> titleFields(const DrawingFile& file, const std::string& sheet) {
  const engine::Layout* layout = file.drawing().layouts.findByName(sheet);
  const engine::BlockReferenceEntity* block = layout ? detail::titleBlockOf(*layout) : nullptr;
  if (block == nullptr) return std::nullopt;
  std::map<std::string, std::string> values;
  for (const engine::BlockAttribute& attribute : block->attributes) values[attribute.tag] = attribute.value;
  return values;
}

// Records the field as fixed when given a non-empty value and unfixes it when cleared, so an empty
// REV hands that field back to addRevision. The record is rewritten with the standard it already
// holds, defaulting to iso when that is absent or unrecognised.
core::Result<bool> setTitleField(DrawingFile& file, const std::string& sheet, const std::string& field,
                                 const std::string& value) {
  if (!isField(field)) {
    return core::refused(core::quoted(field) +
                         " is not a title block field (TITLE, DWGNO, MATERIAL, MASS, SCALE, SHEET, REV, DRAWN, "
                         "DATE, COMPANY)");
  }
  engine::Drawing& drawing = file.drawing();
  const engine::Layout* layout = drawing.layouts.findByName(sheet);
  engine::BlockReferenceEntity* block = layout ? detail::titleBlockOf(*layout) : nullptr;
  if (block == nullptr) return core::refused(noTitleBlock(sheet));
  std::vector<std::string> fixed = detail::fixedTitleFields(*block);
  // Erasing first keeps a field that is set twice from being listed twice.
  std::erase(fixed, field);
  if (!value.empty()) fixed.push_back(field);
  detail::setAttributeValue(*block, field, value);
  const auto record = detail::appRecordOf(*block);
  const std::string standardText = record ? record->text("standard").value_or("iso") : "iso";
  const Standard standard = standardNamed(standardText).value_or(Standard::iso);
  detail::writeTitleBlockRecord(drawing, *block, sheet, standard, fixed);
  return true;
}

namespace detail {

// Definitions are shared by name per standard; an existing block of that name is reused as it
// stands and never refilled.
engine::Block& titleBlockDefinition(engine::Drawing& drawing, Standard standard) {
  const char* name = standard == Standard::asme ? "QV_TITLE_ASME" : "QV_TITLE_ISO";
  if (engine::Block* found = drawing.blocks.findByName(name)) return *found;
  engine::Block* block = drawing.blocks.add(name);
  fillTitleBlockDefinition(drawing, *block, standard);
  return *block;
}

// Returns the first block reference carrying a titleblock record; other references on the layout
// are passed over.
engine::BlockReferenceEntity* titleBlockOf(const engine::Layout& layout) {
  for (const auto& entity : layout.entities()) {
    auto* reference = dynamic_cast<engine::BlockReferenceEntity*>(entity.get());
    if (reference == nullptr) continue;
    const auto record = appRecordOf(*reference);
    if (record && record->kind == kTitleBlockKind) return reference;
  }
  return nullptr;
}

// The record is built from scratch, so callers must pass the full fixed list, as setTitleField
// does.
void writeTitleBlockRecord(engine::Drawing& drawing, engine::BlockReferenceEntity& block, const std::string& sheet,
                           Standard standard, const std::vector<std::string>& fixed) {
  AppRecord record{kTitleBlockKind, 1, {}};
  record.fields["sheet"] = sheet;
  record.fields["standard"] = standardName(standard);
  record.fields["fixed"] = nlohmann::json(fixed).dump();
  writeAppRecord(drawing, block, record);
}

// No record, no fixed field or a non-array value all give an empty list.
std::vector<std::string> fixedTitleFields(const engine::BlockReferenceEntity& block) {
  const auto record = appRecordOf(block);
  const auto text = record ? record->text("fixed") : std::nullopt;
  if (!text) return {};
  const auto parsed = nlohmann::json::parse(*text, nullptr, false);
  std::vector<std::string> tags;
  if (!parsed.is_array()) return tags;
  // Items that are not texts are passed over rather than throwing.
  for (const auto& item : parsed) {
    if (item.is_string()) tags.push_back(item.get<std::string>());
  }
  return tags;
}

// Sets every attribute with this tag; an unknown tag changes nothing.
void setAttributeValue(engine::BlockReferenceEntity& block, const std::string& tag, const std::string& value) {
  for (engine::BlockAttribute& attribute : block.attributes) {
    if (attribute.tag == tag) attribute.value = value;
  }
}

// Scales of 1 or more read "n : 1", and smaller ones read "1 : n" using the reciprocal. For
// example, 2 gives "2 : 1" and 0.2 gives "1 : 5"; %g keeps up to six significant digits.
std::string scaleText(double scale) {
  char buffer[32];
  if (scale >= 1) {
    std::snprintf(buffer, sizeof buffer, "%g : 1", scale);
  } else {
    std::snprintf(buffer, sizeof buffer, "1 : %g", 1.0 / scale);
  }
  return buffer;
}

}  // namespace detail
}  // namespace torv::kest::drawing
