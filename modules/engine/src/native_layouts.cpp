/*
 * Converts paper-space layouts and named page setups between the drawing and JSON. A layout record
 * keeps its sheet size and margins at the top level, its plot settings in "pageSetup", and its
 * entities in "entities". plotSettingsToJson and plotSettingsFromJson handle the plot fields that
 * both kinds of setup share. When a layout is read, its sheet lengths are divided by unitFactor to
 * fill the embedded page setup. A named setup instead stores and reads its lengths directly.
 * Layouts are written in tab order, and named setups in the order of their container.
 */
#include "native_layouts.hpp"

#include "entity_json.hpp"

namespace torv::engine {
namespace {

// The range is inclusive, with the fallback for anything outside it. For example,
// codeWithin(5,0,5,1) gives 5, while codeWithin(7,0,5,1) and codeWithin(-1,0,5,1) give 1.
std::int32_t codeWithin(std::int32_t value, std::int32_t low, std::int32_t high, std::int32_t fallback) {
  return value < low || value > high ? fallback : value;
}

// The plot settings both kinds of page setup carry, past the paper.
void plotSettingsToJson(const PageSetup& setup, Json& object) {
  object["plotDevice"] = setup.plotDevice;
  object["paperSizeName"] = setup.paperSizeName;
  // Only a true paperInches is written; an absent member reads back as false.
  if (setup.paperInches) object["paperInches"] = true;
  object["plotArea"] = setup.plotArea;
  object["scaleType"] = setup.scaleType;
  object["scalePaper"] = setup.scalePaper;
  object["scaleDrawing"] = setup.scaleDrawing;
  object["offsetX"] = setup.offsetX;
  object["offsetY"] = setup.offsetY;
  object["centerOnPage"] = setup.centerOnPage;
  object["plotStyleTable"] = setup.plotStyleTable;
  object["plotWithLineweights"] = setup.plotWithLineweights;
  object["plotTransparency"] = setup.plotTransparency;
  // A zero shadePlot is omitted, and it reads back as 0.
  if (setup.shadePlot != 0) object["shadePlot"] = setup.shadePlot;
  object["dpi"] = setup.dpi;
  plotWindowToJson(object, setup);
}

// Starts from the defaults whatever the setup held: an absent member means
// its default.
void plotSettingsFromJson(const Json& object, PageSetup& setup) {
  // Only the string defaults come from a default-constructed PageSetup; the numeric defaults are
  // the literals below.
  const PageSetup defaults;
  setup.plotDevice = memberOr<std::string>(object, "plotDevice", defaults.plotDevice);
  setup.paperSizeName = memberOr<std::string>(object, "paperSizeName", defaults.paperSizeName);
  // A plotArea outside 0..5 becomes 1, and a scaleType other than 0 or 1 becomes 0.
  setup.plotArea = codeWithin(memberOr<std::int32_t>(object, "plotArea", 1), 0, 5, 1);
  setup.scaleType = static_cast<std::uint8_t>(codeWithin(memberOr<std::int32_t>(object, "scaleType", 0), 0, 1, 0));
  // The scale and offset values are taken as written, with no range check.
  setup.scalePaper = memberOr<double>(object, "scalePaper", 1.0);
  setup.scaleDrawing = memberOr<double>(object, "scaleDrawing", 1.0);
  setup.offsetX = memberOr<double>(object, "offsetX", 0.0);
  setup.offsetY = memberOr<double>(object, "offsetY", 0.0);
  setup.centerOnPage = memberOr<bool>(object, "centerOnPage", true);
  setup.plotStyleTable = memberOr<std::string>(object, "plotStyleTable", defaults.plotStyleTable);
  setup.plotWithLineweights = memberOr<bool>(object, "plotWithLineweights", true);
  setup.plotTransparency = memberOr<bool>(object, "plotTransparency", false);
  setup.shadePlot = memberOr<std::int32_t>(object, "shadePlot", 0);
  setup.dpi = memberOr<std::int32_t>(object, "dpi", 300);
  // The plot window is the exception to the reset. It stays unchanged when the member is absent or
  // malformed.
  plotWindowFromMember(object, setup);
}

Json layoutToJson(const Layout& layout) {
  Json pageSetup = Json::object();
  // The embedded page setup carries only plot settings; the sheet size and margins are written
  // from the layout's own fields.
  plotSettingsToJson(layout.pageSetup, pageSetup);
  Json entities = Json::array();
  layoutEntitiesToJson(layout, entities);
  return {{"name", layout.name},
          {"tabOrder", layout.tabOrder},
          {"paperWidth", layout.paperWidth},
          {"paperHeight", layout.paperHeight},
          {"landscape", layout.landscape},
          {"marginLeft", layout.marginLeft},
          {"marginRight", layout.marginRight},
          {"marginTop", layout.marginTop},
          {"marginBottom", layout.marginBottom},
          {"pageSetup", std::move(pageSetup)},
          {"entities", std::move(entities)}};
}

// The embedded page setup in millimetres from the sheet members, each margin
// to its own side.
void pageSetupFromSheet(Layout& layout) {
  PageSetup& setup = layout.pageSetup;
  // Each sheet length is divided by the same factor; a factor of 1 copies the lengths unchanged.
  // readLayout sets paperInches before calling this, because unitFactor takes the setup.
  const double factor = unitFactor(setup);
  setup.paperWidth = layout.paperWidth / factor;
  setup.paperHeight = layout.paperHeight / factor;
  setup.landscape = layout.landscape;
  setup.marginLeft = layout.marginLeft / factor;
  setup.marginRight = layout.marginRight / factor;
  setup.marginTop = layout.marginTop / factor;
  setup.marginBottom = layout.marginBottom / factor;
}

void readLayout(const Json& object, Drawing& drawing) {
  const auto name = memberOr<std::string>(object, "name", "");
  if (name.empty()) return;
  // An existing layout is updated in place. A null result from add skips the record.
  Layout* layout = drawing.layouts.findByName(name);
  if (!layout) layout = drawing.layouts.add(name);
  if (!layout) return;
  // Absent sheet members take fixed defaults rather than the layout's earlier values: 297 by 210,
  // landscape, with margins of 10.
  layout->tabOrder = memberOr<std::int32_t>(object, "tabOrder", 0);
  layout->paperWidth = memberOr<double>(object, "paperWidth", 297.0);
  layout->paperHeight = memberOr<double>(object, "paperHeight", 210.0);
  layout->landscape = memberOr<bool>(object, "landscape", true);
  layout->marginLeft = memberOr<double>(object, "marginLeft", 10.0);
  layout->marginRight = memberOr<double>(object, "marginRight", 10.0);
  layout->marginTop = memberOr<double>(object, "marginTop", 10.0);
  layout->marginBottom = memberOr<double>(object, "marginBottom", 10.0);
  if (const auto found = object.find("pageSetup"); found != object.end()) {
    // A pageSetup member that is not an object fails the load.
    if (!found->is_object()) failNotObject(*found);
    plotSettingsFromJson(*found, layout->pageSetup);
    // This must come before pageSetupFromSheet, whose factor is taken from the setup.
    layout->pageSetup.paperInches = memberOr<bool>(*found, "paperInches", false);
    pageSetupFromSheet(*layout);
  } else {
    layout->syncPageSetup();
  }
  // Entities are appended to any the layout already holds. A record that entityFromJson does not
  // turn into an entity is skipped.
  if (const auto found = object.find("entities"); found != object.end())
    for (const Json& record : *found)
      if (auto entity = entityFromJson(record)) layout->add(std::move(entity));
}

}  // namespace

void plotWindowToJson(Json& object, const PageSetup& setup) {
  const math::Bounds2& window = setup.plotWindow;
  // A window with min above max on either axis is not written. For example, min (5,0) with max
  // (2,10) is dropped, while a single-point window is kept.
  if (window.min.x <= window.max.x && window.min.y <= window.max.y)
    object["plotWindow"] = Json::array({window.min.x, window.min.y, window.max.x, window.max.y});
}

void plotWindowFromMember(const Json& object, PageSetup& setup) {
  const auto found = object.find("plotWindow");
  // An array of the wrong size, or a value that is not an array, is ignored without failing. Each
  // element of a four-element array still goes through jsonAs.
  if (found == object.end() || !found->is_array() || found->size() != 4) return;
  const Json& corners = *found;
  setup.plotWindow.min = {jsonAs<double>(corners[0], "plotWindow"), jsonAs<double>(corners[1], "plotWindow")};
  setup.plotWindow.max = {jsonAs<double>(corners[2], "plotWindow"), jsonAs<double>(corners[3], "plotWindow")};
}

void pageSetupToJson(Json& setups, const PageSetup& setup) {
  Json object = {
      {"name", setup.name},           {"paperWidth", setup.paperWidth},    {"paperHeight", setup.paperHeight},
      {"landscape", setup.landscape}, {"marginLeft", setup.marginLeft},    {"marginRight", setup.marginRight},
      {"marginTop", setup.marginTop}, {"marginBottom", setup.marginBottom}};
  // The name and lengths come first, and the shared plot settings are then added to the same
  // object.
  plotSettingsToJson(setup, object);
  setups.push_back(std::move(object));
}

void layoutEntitiesToJson(const Layout& layout, Json& records) {
  for (const auto& entity : layout.entities()) {
    Json record = entityToJson(*entity);
    // Records whose type is "Unknown" are dropped, the same way writeEntities treats model space.
    if (record.value("type", "") != "Unknown") records.push_back(std::move(record));
  }
}

}  // namespace torv::engine

namespace torv::io::native {

void readLayouts(const Json& value, LoadContext& c) {
  for (const Json& element : value) {
    // Any layout element that is not an object fails the whole load.
    if (!element.is_object()) engine::failNotObject(element);
    engine::readLayout(element, c.drawing);
  }
}

// The first record of a name wins; lengths are millimetres as they stand.
void readNamedPageSetups(const Json& value, LoadContext& c) {
  for (const Json& element : value) {
    const auto name = engine::memberOr<std::string>(element, "name", "");
    // Records with an empty name, and those for which add returns null, are skipped.
    if (name.empty()) continue;
    engine::PageSetup* setup = c.drawing.namedPageSetups.add(name);
    if (!setup) continue;
    engine::plotSettingsFromJson(element, *setup);
    setup->paperWidth = engine::memberOr<double>(element, "paperWidth", 297.0);
    setup->paperHeight = engine::memberOr<double>(element, "paperHeight", 210.0);
    setup->paperInches = engine::memberOr<bool>(element, "paperInches", false);
    setup->landscape = engine::memberOr<bool>(element, "landscape", true);
    // Named setups default their margins to 5, whereas a layout's sheet margins default to 10.
    setup->marginLeft = engine::memberOr<double>(element, "marginLeft", 5.0);
    setup->marginRight = engine::memberOr<double>(element, "marginRight", 5.0);
    setup->marginTop = engine::memberOr<double>(element, "marginTop", 5.0);
    setup->marginBottom = engine::memberOr<double>(element, "marginBottom", 5.0);
  }
}

void writeLayoutsAndPageSetups(const engine::Drawing& d, Json& root) {
  if (!d.layouts.records.empty()) {
    Json layouts = Json::array();
    // Writing in tab order puts the array in the same order as the layout tabs.
    for (const std::string& name : d.layouts.namesInTabOrder())
      layouts.push_back(engine::layoutToJson(*d.layouts.findByName(name)));
    root["layouts"] = std::move(layouts);
  }
  // Like "layouts" above, "namedPageSetups" is left out when there is nothing to write.
  if (!d.namedPageSetups.empty()) {
    Json setups = Json::array();
    for (const auto& [name, setup] : d.namedPageSetups) engine::pageSetupToJson(setups, setup);
    root["namedPageSetups"] = std::move(setups);
  }
}

}  // namespace torv::io::native
