/*
 * Moves dimension overrides out of a dimension's extended data and into its fields. The ACAD
 * data's DSTYLE block holds pairs of a group code and a value. Each pair is applied as a handle
 * override, a size or a style variable, and the block is cut out of the ACAD data. The TORV_DIM
 * data holds tagged values for the dimension line, the jog, the oblique angle and the inspection
 * frame, and is removed whole once read.
 */
#include "torv/engine/dxf_dimension_xdata.hpp"

#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "torv/engine/dim_style_references.hpp"
#include "torv/engine/dim_variables.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/named_table.hpp"

namespace torv::io::dxf {
namespace {

using engine::XdataValue;

// Searches the engine's field table linearly; a code not in the table gives nullptr.
const engine::DimStyleReferenceField* referenceFieldOfCode(std::int32_t code) {
  for (const engine::DimStyleReferenceField& field : engine::dimStyleReferenceFields()) {
    if (field.groupCode == code) return &field;
  }
  return nullptr;
}

const engine::DimVariableField* variableFieldOfCode(std::int32_t code) {
  for (const engine::DimVariableField& field : engine::dimVariableFields()) {
    if (field.groupCode == code) return &field;
  }
  return nullptr;
}

// Integers widen to double, and any other kind of value counts as 0.
double xdataNumber(const XdataValue& item) {
  if (const auto* real = std::get_if<double>(&item.value)) return *real;
  if (const auto* integer = std::get_if<std::int32_t>(&item.value)) return *integer;
  return 0;
}

const std::string* xdataText(const XdataValue& item) { return std::get_if<std::string>(&item.value); }

void applyReferenceOverride(engine::DimensionEntity& dimension, const engine::DimStyleReferenceField& field,
                            const XdataValue& item, const TableRecordNameResolver& resolver) {
  const std::string* handle = xdataText(item);
  // Only a 1005 handle given as text is applied; any other value for a reference field is ignored.
  if (item.code != 1005 || handle == nullptr) return;
  // An empty handle or "0" is a null reference and is not resolved.
  const bool null = handle->empty() || *handle == "0";
  std::string name;
  if (!null && resolver) name = resolver(field.table, *handle);
  const std::string variable(field.name);
  // ByBlock on a linetype field is stored as an empty override, and a resolved name is stored as
  // given. A null block handle stores an empty override. An unresolved non-null handle leaves the
  // override as it was.
  if (field.table == "LTYPE" && engine::equalsCaseFree(name, "ByBlock")) {
    dimension.nameOverrides[variable].clear();
  } else if (!name.empty()) {
    dimension.nameOverrides[variable] = std::move(name);
  } else if (null && field.table == "BLOCK_RECORD") {
    dimension.nameOverrides[variable].clear();  // the default arrowhead
  }
}

void applyOverride(engine::DimensionEntity& dimension, std::int32_t code, const XdataValue& item,
                   const TableRecordNameResolver& resolver) {
  if (const auto* field = referenceFieldOfCode(code)) {
    applyReferenceOverride(dimension, *field, item, resolver);
    return;
  }
  // Arrow size and text height are taken only when positive, while extension gap and extension are
  // taken as they are. These four codes return before the variable table, so they never reach
  // styleOverrides.
  const double x = xdataNumber(item);
  switch (code) {
    case 41:
      if (x > 0) dimension.arrowSize = x;
      return;
    case 140:
      if (x > 0) dimension.textHeight = x;
      return;
    case 42: dimension.extGap = x; return;
    case 44: dimension.extExtension = x; return;
    default: break;
  }
  // Any other code found in the variable table becomes a style override by variable name; unknown
  // codes are dropped.
  if (const auto* field = variableFieldOfCode(code)) dimension.styleOverrides[std::string(field->name)] = x;
}

void applyStyleBlock(engine::DimensionEntity& dimension, const TableRecordNameResolver& resolver) {
  const std::vector<XdataValue>* items = dimension.xdata("ACAD");
  if (items == nullptr) return;
  std::vector<XdataValue> kept;
  bool inBlock = false;
  std::optional<std::int32_t> pendingCode;
  // A 1000 "DSTYLE" followed by a 1002 opens the block, and both are skipped. The next 1002 closes
  // the block and is dropped too. Inside, a 1070 or 1071 integer names a code and the next item is
  // its value, so 1070 41 then 1040 0.25 sets the arrow size to 0.25.
  for (std::size_t i = 0; i < items->size(); ++i) {
    const XdataValue& item = (*items)[i];
    if (!inBlock) {
      const std::string* text = xdataText(item);
      if (item.code == 1000 && text != nullptr && *text == "DSTYLE" && i + 1 < items->size() &&
          (*items)[i + 1].code == 1002) {
        inBlock = true;
        ++i;
      } else {
        kept.push_back(item);
      }
    } else if (item.code == 1002) {
      inBlock = false;
    } else if (!pendingCode) {
      if (const auto* integer = std::get_if<std::int32_t>(&item.value);
          integer != nullptr && (item.code == 1070 || item.code == 1071)) {
        pendingCode = *integer;
      }
    } else {
      applyOverride(dimension, *pendingCode, item, resolver);
      pendingCode.reset();
    }
  }
  // Everything outside the block is written back, and when nothing is left the ACAD entry is
  // removed.
  if (kept.empty()) {
    dimension.removeXdata("ACAD");
  } else {
    dimension.setXdata("ACAD", std::move(kept));
  }
}

bool isText(const XdataValue& item, std::string_view text) {
  const std::string* own = xdataText(item);
  return own != nullptr && *own == text;
}

void applyOwnData(engine::DimensionEntity& dimension) {
  const std::vector<XdataValue>* stored = dimension.xdata("TORV_DIM");
  if (stored == nullptr) return;
  const std::vector<XdataValue> items = *stored;
  const std::size_t n = items.size();
  std::size_t i = 0;
  // Each tag consumes its value slots even when they hold the wrong kind. A tag without enough
  // following items, like any other item, is stepped over one at a time. The OBLIQUE value is in
  // degrees.
  while (i < n) {
    const XdataValue& item = items[i];
    const auto* point = i + 1 < n ? std::get_if<math::Vector2>(&items[i + 1].value) : nullptr;
    if (isText(item, "DIMLINE") && i + 1 < n) {
      if (point != nullptr) dimension.dimLine = *point;
      i += 2;
    } else if (isText(item, "JOG") && i + 1 < n) {
      if (point != nullptr) {
        dimension.jogged = true;
        dimension.jogCenter = *point;
      }
      i += 2;
    } else if (isText(item, "OBLIQUE") && i + 1 < n) {
      if (const auto* real = std::get_if<double>(&items[i + 1].value)) {
        dimension.obliqueAngle = *real * std::numbers::pi / 180.0;
      }
      i += 2;
    } else if (isText(item, "INSPECT") && i + 3 < n) {
      if (const auto* shape = std::get_if<std::int32_t>(&items[i + 1].value)) dimension.inspectShape = *shape;
      const std::string* label = xdataText(items[i + 2]);
      const std::string* rate = xdataText(items[i + 3]);
      // A missing label or rate clears that field to empty.
      dimension.inspectLabel = label != nullptr ? *label : std::string();
      dimension.inspectRate = rate != nullptr ? *rate : std::string();
      i += 4;
    } else {
      ++i;
    }
  }
  dimension.removeXdata("TORV_DIM");
}

}  // namespace

// Either step does nothing when its application's data is absent.
void applyDimensionXdata(engine::DimensionEntity& dimension, const TableRecordNameResolver& resolver) {
  applyStyleBlock(dimension, resolver);
  applyOwnData(dimension);
}

}  // namespace torv::io::dxf
