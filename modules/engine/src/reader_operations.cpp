/*
 * Turns view table records into saved views and applies a few changes that the file readers make
 * to the drawing, its dimension styles and its tables. The drawing's setters raise
 * modificationCount only when stored state changes, so storing equal data again leaves the count
 * as it was. forgetHandle keeps the two handle maps in step while leaving alone any pairing made
 * after the one being removed.
 */
#include <cmath>
#include <string>
#include <utility>

#include "torv/engine/dim_style.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_view_record.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/engine/table_entity.hpp"

// Operations the file readers use to put what they read into the drawing.
namespace torv::engine {
namespace {

// Looking straight along Z: the view's up is the plan's Y, and the file's
// centre is relative to the target.
bool alongZ(const math::Vector3& direction) {
  // Components are compared to the unit axis within 1e-10, so either sign of Z counts.
  const math::Vector3 unit = direction.normalized();
  return std::abs(unit.x) < 1e-10 && std::abs(unit.y) < 1e-10 && std::abs(std::abs(unit.z) - 1.0) < 1e-10;
}

SavedView savedViewOf(const io::dxf::ViewTableRecord& record) {
  SavedView view;
  ViewOrientation& orientation = view.orientation;
  orientation.viewDirection = record.direction;
  orientation.target = record.target;
  if (alongZ(record.direction)) {
    orientation.upHint = {0, 1, 0};
    view.centerX = record.centre.x + record.target.x;
    view.centerY = record.centre.y + record.target.y;
  } else {
    orientation.upHint = {0, 0, 1};
    view.centerX = record.centre.x;
    view.centerY = record.centre.y;
  }
  // A height of 375 gives zoom 2; putNamedView rejects a height that is not positive before this
  // division.
  view.zoom = 750.0 / record.height;
  // A lens length of zero or less falls back to 50.
  orientation.lensLength = record.lensLength > 0 ? record.lensLength : 50.0;
  orientation.twist = record.twist;
  orientation.frontClip = record.frontClip;
  orientation.backClip = record.backClip;
  // Bit 1 turns perspective on, 2 and 4 the front and back clips, and a clear bit 16 puts the
  // front clip at the eye.
  orientation.perspective = (record.viewMode & 1) != 0;
  orientation.distance = orientation.perspective ? record.direction.length() : 0.0;
  orientation.frontClipOn = (record.viewMode & 2) != 0;
  orientation.backClipOn = (record.viewMode & 4) != 0;
  orientation.frontClipAtEye = (record.viewMode & 16) == 0;
  view.width = record.width;
  view.height = record.height;
  return view;
}

}  // namespace

void Drawing::setLinearPrecision(std::uint8_t precision) {
  if (linearPrecision == precision) return;
  linearPrecision = precision;
  ++modificationCount;
}

bool Drawing::putNamedView(const std::string& name, const io::dxf::ViewTableRecord& record) {
  // The negated comparisons also reject NaN sizes.
  if (name.empty() || !(record.width > 0) || !(record.height > 0)) return false;
  SavedView view = savedViewOf(record);
  const auto found = namedViews.find(name);
  // An equal view already stored counts as success without raising the modification count.
  if (found != namedViews.end() && found->second == view) return true;
  namedViews.insert_or_assign(name, std::move(view));
  ++modificationCount;
  return true;
}

void Drawing::forgetHandle(std::uint64_t id) {
  const auto found = handles.handleById.find(id);
  if (found == handles.handleById.end()) return;
  // The handle may have been paired again since; that pairing stays.
  if (const auto back = handles.idByHandle.find(found->second); back != handles.idByHandle.end() && back->second == id) {
    handles.idByHandle.erase(back);
  }
  handles.handleById.erase(found);
}

bool DimStyleTable::applyOverrides() {
  DimStyle* style = current();
  if (style == nullptr) return false;
  *style = withTextOverrides(withValueOverrides(*style, valueOverrides), textOverrides);
  valueOverrides.clear();
  textOverrides.clear();
  return true;
}

void TableEntity::setRowHeight(std::int32_t row, double height) {
  // An index outside the stored rows or columns is ignored.
  if (row < 0 || static_cast<std::size_t>(row) >= rowHeights.size()) return;
  rowHeights[static_cast<std::size_t>(row)] = height;
}

void TableEntity::setColumnWidth(std::int32_t column, double width) {
  if (column < 0 || static_cast<std::size_t>(column) >= colWidths.size()) return;
  colWidths[static_cast<std::size_t>(column)] = width;
}

}  // namespace torv::engine
