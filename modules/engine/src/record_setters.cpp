// The setters through which the file readers fill records and entities.
// None counts a modification of the drawing.

#include <algorithm>

#include "torv/engine/attribute_definition.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/face3d.hpp"
#include "torv/engine/image.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/engine/table_style.hpp"
#include "torv/engine/text_entities.hpp"

namespace torv::engine {
namespace {

// Clamped into 0 to 100: 150 becomes 100 and -5 becomes 0.
std::int32_t imageAdjustment(std::int32_t value) { return std::clamp(value, 0, 100); }

// Text generation flag bits: 6 sets both backward and upside down; other bits are ignored.
constexpr std::int32_t kBackwardFlag = 2;
constexpr std::int32_t kUpsideDownFlag = 4;

}  // namespace

void TableStyle::setCellTextStyles(const std::string& name) {
  // Every row style gets the same text style name.
  for (TableCellStyle& style : rows) style.textStyle = name;
}

void ImageEntity::setBrightness(std::int32_t value) { brightness = imageAdjustment(value); }
void ImageEntity::setContrast(std::int32_t value) { contrast = imageAdjustment(value); }
void ImageEntity::setFade(std::int32_t value) { fade = imageAdjustment(value); }

void TableEntity::setCellAlignment(std::int32_t row, std::int32_t column, std::int32_t alignment) {
  // The cell is written only when holdsCell accepts the pair, which guards the indexing below.
  if (!holdsCell(row, column)) return;
  cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].alignment = alignment;
}

void TableEntity::setCellTextStyle(std::int32_t row, std::int32_t column, std::string name) {
  if (!holdsCell(row, column)) return;
  cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].textStyle = std::move(name);
}

void MTextEntity::setColumns(std::int32_t type, std::int32_t count, bool autoHeight, bool flowReversed, double width,
                             double gutter, std::vector<double>&& heights) {
  columns.type = type;
  columns.count = count;
  columns.autoHeight = autoHeight;
  columns.flowReversed = flowReversed;
  columns.width = width;
  columns.gutter = gutter;
  // The heights are moved in, leaving the caller's vector moved-from.
  columns.heights = std::move(heights);
}

void TextEntity::setGenerationFlags(std::int32_t flags) {
  // Both fields are replaced on each call, so a flag value of 0 clears them.
  backward = (flags & kBackwardFlag) != 0;
  upsideDown = (flags & kUpsideDownFlag) != 0;
}

void AttributeDefinitionEntity::setGenerationFlags(std::int32_t flags) {
  backward = (flags & kBackwardFlag) != 0;
  upsideDown = (flags & kUpsideDownFlag) != 0;
}

void BlockAttribute::setGenerationFlags(std::int32_t flags) {
  backward = (flags & kBackwardFlag) != 0;
  upsideDown = (flags & kUpsideDownFlag) != 0;
}

void Face3DEntity::setCorner(int index, const math::Vector3& point) {
  // An index outside 0 to 3 is ignored.
  if (index >= 0 && index < 4) corners[static_cast<std::size_t>(index)] = point;
}

std::vector<std::string> Entity::xdataApplications() const {
  std::vector<std::string> names;
  // With no extended data stored the list is empty; otherwise names come in the container's order.
  if (!xdata_) return names;
  names.reserve(xdata_->size());
  for (const auto& [application, values] : *xdata_) names.push_back(application);
  return names;
}

}  // namespace torv::engine
