// Filling title blocks from the design a sheet shows, and the built-in
// templates that carry empty ones.

#include <cstdio>
#include <set>
#include <system_error>

#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/drawing/title_blocks.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"
#include "torv/model/design.hpp"
#include "torv/model/physical_properties.hpp"

namespace torv::kest::drawing {
namespace {

// Scans the attributes in order and returns the first value whose tag matches, or nullopt when the
// block has no such attribute.
std::optional<std::string> currentValue(const engine::BlockReferenceEntity& block, const std::string& tag) {
  for (const engine::BlockAttribute& attribute : block.attributes) {
    if (attribute.tag == tag) return attribute.value;
  }
  return std::nullopt;
}

// An absent tag and an empty value both count as empty, so DATE and DRAWN are written only into
// blank fields and never over text a user typed.
bool emptyField(const engine::BlockReferenceEntity& block, const std::string& tag) {
  const auto value = currentValue(block, tag);
  return !value || value->empty();
}

// Sets TITLE, DWGNO and MATERIAL, and MASS when it can be measured. An id the design cannot find
// leaves the map untouched, so that sheet gets only SCALE, SHEET, REV, DATE and DRAWN.
void addComponentValues(const model::Design& design, model::ComponentId id, std::map<std::string, std::string>& values) {
  const model::Component* component = design.findComponent(id);
  if (component == nullptr) return;
  // The root component's properties live on the design itself, not on its component record.
  const model::Properties& properties = id == design.root ? design.properties : component->properties;
  // The description wins over the name. For example, an empty description and the name "Bracket"
  // give the TITLE "Bracket".
  values["TITLE"] = properties.description.empty() ? component->name : properties.description;
  values["DWGNO"] = properties.partNumber;
  values["MATERIAL"] = component->material;
  const auto measured = model::propertiesOf(design, id, true);
  // MASS is added only when the measurement succeeds and yields mass data. Otherwise the map has
  // no MASS entry, so the block's MASS field keeps its current text.
  if (!core::isError(measured) && core::valueOf(measured).massData) {
    char buffer[64];
    // Three decimals, so a mass of 1.23456 becomes "1.235 kg".
    std::snprintf(buffer, sizeof buffer, "%.3f kg", core::valueOf(measured).massData->mass);
    values["MASS"] = buffer;
  }
}

}  // namespace

// For each sheet with a layout and a title block, this picks the first view on that sheet that
// shows this design or names no design. It builds a tag-to-text map from that view's component and
// writes every entry the block does not mark as fixed.
void fillTitleBlocks(DrawingFile& file, const model::Design& design, const std::string& date,
                     const std::string& author) {
  const std::vector<SheetInfo> sheets = file.sheets();
  const std::vector<PlacedView> views = viewsOf(file);
  const std::vector<Revision> revisions = revisionsOf(file);
  bool someViewNamesADesign = false;
  // When no view names a design, every sheet is filled from whichever view it has, or from the
  // root. When any view names one, sheets without a matching view are skipped.
  for (const PlacedView& view : views) someViewNamesADesign = someViewNamesADesign || !view.link.designId.empty();

  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const engine::Layout* layout = file.drawing().layouts.findByName(sheets[i].name);
    engine::BlockReferenceEntity* block = layout ? detail::titleBlockOf(*layout) : nullptr;
    if (block == nullptr) continue;
    const PlacedView* shown = nullptr;
    for (const PlacedView& view : views) {
      if (view.sheet == sheets[i].name && (view.link.designId == design.identifier || view.link.designId.empty())) {
        shown = &view;
        break;
      }
    }
    if (someViewNamesADesign && shown == nullptr) continue;
    // A view's component of 0 means the whole design, so the root is used. The root is also used
    // when no view was found.
    const model::ComponentId component =
        shown && shown->definition.component != 0 ? model::ComponentId(shown->definition.component) : design.root;

    std::map<std::string, std::string> values;
    addComponentValues(design, component, values);
    if (shown) values["SCALE"] = detail::scaleText(shown->definition.scale);
    // SHEET counts all sheets, including skipped ones, and starts at 1. For example, the third of
    // five sheets reads "3 / 5".
    values["SHEET"] = std::to_string(i + 1) + " / " + std::to_string(sheets.size());
    // REV takes the letter of the last revision, or "-" when there are none.
    values["REV"] = revisions.empty() ? "-" : revisions.back().letter;
    if (emptyField(*block, "DATE")) values["DATE"] = date;
    if (emptyField(*block, "DRAWN") && !author.empty()) values["DRAWN"] = author;

    const std::vector<std::string> fixed = detail::fixedTitleFields(*block);
    // Tags that fixedTitleFields reports are kept out of the writes, even when the map has a value
    // for them.
    const std::set<std::string> typed(fixed.begin(), fixed.end());
    for (const auto& [tag, text] : values) {
      if (!typed.contains(tag)) detail::setAttributeValue(*block, tag, text);
    }
  }
}

// Creates one single-sheet drawing per listed size, adds the title blocks and saves it into the
// folder as a .dwt. It stops at the first create or save error, leaving files already saved in
// place, and otherwise returns the paths in the order written.
core::Result<std::vector<std::filesystem::path>> writeTemplates(const std::filesystem::path& folder) {
  struct Group {
    Standard standard;
    std::vector<std::string> sizes;
  };
  const Group groups[] = {
      {Standard::iso, {"A4", "A3", "A2", "A1", "A0"}},
      {Standard::asme, {"ANSI A", "ANSI B", "ANSI C", "ANSI D", "ANSI E"}},
  };
  // A folder that cannot be made shows in the first save's failure.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  std::vector<std::filesystem::path> written;
  for (const Group& group : groups) {
    for (const std::string& size : group.sizes) {
      // Only the smallest size of each group is portrait. The sheet's third field receives the
      // negation, so it is true for every other size.
      const bool portrait = size == "A4" || size == "ANSI A";
      auto made = DrawingFile::create(group.standard, {{"Sheet1", size, !portrait}});
      if (core::isError(made)) return core::errorOf(made);
      DrawingFile& drawing = core::valueOf(made);
      addMissingTitleBlocks(drawing);
      const std::string name =
          group.standard == Standard::iso ? "ISO " + size + ".dwt" : "ASME " + size.substr(5) + ".dwt";
      const std::filesystem::path path = folder / name;
      auto saved = drawing.save(path);
      if (core::isError(saved)) return core::errorOf(saved);
      written.push_back(path);
    }
  }
  return written;
}

}  // namespace torv::kest::drawing
