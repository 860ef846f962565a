/*
 * Creates drawing sheets and reads their details back. makeSheet checks the size and the name,
 * adds a layout with zero-margin page setup, and puts a closed frame polyline on the frame layer,
 * tagged with a "sheet" app record holding the size and standard. sheets() lists the layouts in
 * tab order and builds each one's info from its page setup, letting the frame record's size and
 * standard take priority. standard() then picks the first sheet whose record names a standard.
 */
#include "torv/drawing/sheet.hpp"

#include <algorithm>
#include <utility>

#include "sheet_making.hpp"
#include "torv/core/error.hpp"
#include "torv/drawing/app_record.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/polyline.hpp"

namespace torv::kest::drawing {
namespace {

constexpr const char* kFrameLayer = "QV_FRAME";

engine::PageSetup pageSetupOf(const SheetSize& size, bool landscape) {
  engine::PageSetup setup;
  setup.paperSizeName = size.name;
  setup.paperWidth = size.width;
  setup.paperHeight = size.height;
  setup.landscape = landscape;
  setup.marginLeft = setup.marginRight = setup.marginTop = setup.marginBottom = 0;
  setup.plotArea = 0;  // the layout, not the extents
  return setup;
}

// The layout's coordinates start at the corner of its printable area, so
// its own margins come off the frame's.
std::vector<math::Vector2> frameCorners(const engine::Layout& layout, const FrameMargins& m) {
  // Worked example: with a layout margin of 0, a left frame margin of 20 and a 297 mm paper width
  // with right margin 10, the frame runs from x0 = 20 to x1 = 287. The four corners go
  // counter-clockwise from the bottom left.
  const double x0 = m.left - layout.marginLeft;
  const double y0 = m.bottom - layout.marginBottom;
  const double x1 = layout.paperWidth - layout.marginLeft - m.right;
  const double y1 = layout.paperHeight - layout.marginBottom - m.top;
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The first entity in draw order carrying a "sheet" record.
std::optional<detail::AppRecord> frameRecordOf(const engine::Layout& layout) {
  for (const auto& entity : layout.entities()) {
    auto record = detail::appRecordOf(*entity);
    if (record && record->kind == "sheet") return record;
  }
  return std::nullopt;
}

SheetInfo sheetInfoOf(const engine::Layout& layout) {
  SheetInfo info;
  info.name = layout.name;
  info.size = layout.pageSetup.paperSizeName;
  info.landscape = layout.landscape;
  // Width and height come from the longer and shorter paper sides, so only the landscape flag sets
  // the orientation. For example, a 210 x 297 page with landscape set reports 297 wide and 210
  // high.
  const double longer = std::max(layout.pageSetup.paperWidth, layout.pageSetup.paperHeight);
  const double shorter = std::min(layout.pageSetup.paperWidth, layout.pageSetup.paperHeight);
  info.width = info.landscape ? longer : shorter;
  info.height = info.landscape ? shorter : longer;
  // Without a frame record, or without a "standard" field in it, info.standard stays empty and the
  // size stays the layout's paper name.
  if (const auto record = frameRecordOf(layout)) {
    if (const auto standard = record->text("standard")) info.standard = standardNamed(*standard);
    if (auto size = record->text("size")) info.size = std::move(*size);
  }
  return info;
}

}  // namespace

FrameMargins frameMargins(Standard standard) {
  // ASME sheets get 12.7 mm on every side. Any other standard gets 20 on the first margin and 10
  // on the other three.
  if (standard == Standard::asme) return {12.7, 12.7, 12.7, 12.7};
  return {20, 10, 10, 10};
}

std::unique_ptr<engine::PolylineEntity> polylineOf(std::vector<math::Vector2>&& points, bool closed) {
  const std::size_t count = points.size();
  // Every per-vertex vector is sized to the point count and filled with zeros, so it lines up
  // one-to-one with the vertices. The count is read before the points are moved from.
  auto polyline = std::make_unique<engine::PolylineEntity>(std::move(points), std::vector<double>(count, 0.0), closed);
  polyline->setStartWidths(std::vector<double>(count, 0.0));
  polyline->setEndWidths(std::vector<double>(count, 0.0));
  return polyline;
}

std::vector<std::string> sheetNames(const engine::LayoutTable& layouts) {
  std::vector<std::pair<std::int32_t, std::string>> order;
  // The pairs sort by tab order first and by name second, so sheets with equal tab order come out
  // alphabetically.
  for (const auto& [key, layout] : layouts.records) order.emplace_back(layout->tabOrder, layout->name);
  std::sort(order.begin(), order.end());
  std::vector<std::string> names;
  for (auto& entry : order) names.push_back(std::move(entry.second));
  return names;
}

core::Result<bool> makeSheet(engine::Drawing& drawing, const SheetSpec& spec, const std::string& name,
                             std::int32_t tabOrder, Standard standard) {
  const auto size = sheetSizeNamed(spec.size);
  if (!size) return core::refused(core::quoted(spec.size) + " is not a sheet size (A0-A4, ANSI A-E, or W x H in mm)");
  // A duplicate name is refused before anything is added, so a failed call leaves the drawing
  // unchanged.
  if (drawing.layouts.findByName(name) != nullptr) {
    return core::refused("the drawing has a sheet called " + core::quoted(name) + " already");
  }
  engine::Layout* layout = drawing.layouts.add(name);
  if (layout == nullptr) return core::refused("a sheet called " + core::quoted(name) + " cannot be made");
  layout->tabOrder = tabOrder;
  layout->setPageSetup(pageSetupOf(*size, spec.landscape));

  // The frame must be built after setPageSetup, because frameCorners reads the layout's paper size
  // and margins.
  auto frame = polylineOf(frameCorners(*layout, frameMargins(standard)), true);
  // The frame layer is created the first time a sheet needs it and reused after that.
  if (drawing.layers.findByName(kFrameLayer) == nullptr) drawing.layers.add(kFrameLayer);
  frame->setLayer(kFrameLayer);
  // The frame gets its handle and app record before it is handed to the layout, which takes
  // ownership of it.
  frame->handle = drawing.nextHandle();
  detail::AppRecord record{"sheet", 1, {}};
  record.fields["size"] = size->name;
  record.fields["standard"] = standardName(standard);
  detail::writeAppRecord(drawing, *frame, record);
  layout->add(std::move(frame));
  return true;
}

std::vector<SheetInfo> DrawingFile::sheets() const {
  std::vector<SheetInfo> infos;
  for (const std::string& name : sheetNames(drawing_->layouts)) {
    // Each name here came from this same layout table, so the lookup is for a layout that
    // sheetNames has just listed.
    infos.push_back(sheetInfoOf(*drawing_->layouts.findByName(name)));
  }
  return infos;
}

Standard DrawingFile::standard() const {
  for (const SheetInfo& info : sheets()) {
    // Sheets are checked in tab order. The result is ISO when no sheet's frame record names a
    // standard.
    if (info.standard) return *info.standard;
  }
  return Standard::iso;
}

}  // namespace torv::kest::drawing
