/*
 * Builds and writes an entity's extended data as DXF group codes. writeXdata starts from the
 * records the caller passes in, adds records regenerated from the entity's own fields (dimension
 * overrides, leader style, MText border, annotative flag, ACIS frame, image frame, dynamic block
 * values), then appends the entity's stored application data. Stored records whose names are
 * regenerated are skipped, and solids with history also skip procedural records. A stored record
 * whose name matches one already present, ignoring ASCII case, has its values appended to it.
 * writeXdataRecords then emits each record as a 1001 name followed by its values, and handle texts
 * (1005) are checked against the running write's handles.
 */
#include <charconv>
#include <ostream>

#include "dxf_write_entity_records.hpp"
#include "dxf_write_sections.hpp"
#include "dxf_writer_context.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/image.hpp"
#include "torv/engine/leader.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/geom/acis.hpp"

namespace torv::io::dxf {
namespace {

using engine::EntityType;
using engine::XdataValue;

// Bit of an MText's bgFlags that asks for a text frame; for example bgFlags 17 has it set (17 & 16
// = 16), while bgFlags 1 does not.
constexpr std::int32_t kTextFrameFlag = 16;

// 1000 is the DXF xdata string code and 1070 its 16-bit integer code.
XdataValue textItem(std::string text) { return {1000, std::move(text)}; }
XdataValue integerItem(std::int32_t value) { return {1070, value}; }

// Records only ever written from the entity's fields, never copied from its store.
bool isRegeneratedRecord(std::string_view name) {
  for (const std::string_view own :
       {"TORV_REGION", "TORV_ANNOTATIVE", "TORV_DIM", "TORV_IMAGE", "TORV_DYNBLOCK", "TORV_ACISFRAME"}) {
    if (core::sameIgnoringAsciiCase(name, own)) return true;
  }
  return false;
}

// Names dropped from the stored data of a solid that carries imported history.
bool isProceduralRecord(std::string_view name) {
  for (const std::string_view own : {"TORV_PRIMITIVE", "TORV_SWEEP", "TORV_REVOLVE", "TORV_LOFT"}) {
    if (core::sameIgnoringAsciiCase(name, own)) return true;
  }
  return false;
}

// Linear, case-insensitive search; returns the first match or end(), so later duplicates are never
// found.
XdataRecords::iterator recordNamed(XdataRecords& records, std::string_view name) {
  for (auto it = records.begin(); it != records.end(); ++it) {
    if (core::sameIgnoringAsciiCase(it->first, name)) return it;
  }
  return records.end();
}

// Appends the border items to the first record named exactly "ACAD", or adds a new one. Nothing is
// written for DWG-bound output or when the frame bit is clear.
void addMtextBorder(XdataRecords& records, const engine::MTextEntity& mtext) {
  if (dwgBoundOutput() || (mtext.bgFlags & kTextFrameFlag) == 0) return;
  std::vector<XdataValue> border = mtextBorderXdata(mtext.bgScale);
  for (auto& record : records) {
    if (record.first == "ACAD") {
      record.second.insert(record.second.end(), border.begin(), border.end());
      return;
    }
  }
  records.emplace_back("ACAD", std::move(border));
}

// Layout: the visibility state as text, if it is not empty, then one pair per parameter and one
// per flip. For example, parameter 3 with value 2.5 gives "P3" and then 1040 2.5; flip 1 set gives
// "F1" and then 1070 1.
std::vector<XdataValue> dynamicBlockItems(const engine::BlockReferenceEntity& reference) {
  std::vector<XdataValue> items;
  if (!reference.activeVisibilityState.empty()) items.push_back(textItem(reference.activeVisibilityState));
  for (const auto& [index, value] : reference.dynParamValues) {
    items.push_back(textItem("P" + std::to_string(index)));
    items.push_back({1040, value});
  }
  for (const auto& [index, flipped] : reference.dynFlipValues) {
    items.push_back(textItem("F" + std::to_string(index)));
    items.push_back(integerItem(flipped ? 1 : 0));
  }
  return items;
}

// The solid's frame, counts and box as its data give them, so that a
// reader can tell whether another program moved or changed the solid.
std::optional<std::vector<XdataValue>> acisFrameItems(const engine::Solid3DEntity& solid) {
  // No frame is written for a solid with history, for one without a procedural record, or when the
  // model frame cannot be read.
  if (solid.hasHistory || !solid.hasProceduralRecord()) return std::nullopt;
  const std::optional<geom::acis::ModelSummary> frame = geom::acis::modelFrame(solid.sab, solid.sat);
  if (!frame) return std::nullopt;
  // 22 items in all: 1070 1, the 3×4 frame's 12 reals row by row, three 1071 counts (faces, edges,
  // vertices), then six reals for the lower corner followed by the upper corner.
  std::vector<XdataValue> items{integerItem(1)};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) items.push_back({1040, frame->frame.at(row, column)});
  }
  for (const std::int32_t count : {frame->faces, frame->edges, frame->vertices}) items.push_back({1071, count});
  for (const math::Vector3& corner : {frame->lower, frame->upper}) {
    for (const double value : {corner.x, corner.y, corner.z}) items.push_back({1040, value});
  }
  return items;
}

void addRegeneratedRecords(XdataRecords& records, const engine::Entity& entity) {
  switch (entity.type()) {
    case EntityType::Dimension:
      // Assignment replaces every record passed in, including the caller's extra records.
      records = dimensionOverrideXdata(static_cast<const engine::DimensionEntity&>(entity));
      break;
    case EntityType::Leader:
      if (auto items = leaderStyleOverrides(static_cast<const engine::LeaderEntity&>(entity))) {
        records.emplace_back("ACAD", std::move(*items));
      }
      break;
    case EntityType::MText: addMtextBorder(records, static_cast<const engine::MTextEntity&>(entity)); break;
    default: break;
  }
  if (entity.annotative) records.emplace_back("TORV_ANNOTATIVE", std::vector<XdataValue>{integerItem(1)});
  if (entity.type() == EntityType::Solid3D) {
    if (auto items = acisFrameItems(static_cast<const engine::Solid3DEntity&>(entity))) {
      records.emplace_back("TORV_ACISFRAME", std::move(*items));
    }
  }
  if (entity.type() == EntityType::Image && !static_cast<const engine::ImageEntity&>(entity).showFrame) {
    records.emplace_back("TORV_IMAGE", std::vector<XdataValue>{integerItem(0)});
  }
  if (entity.type() == EntityType::BlockReference) {
    auto items = dynamicBlockItems(static_cast<const engine::BlockReferenceEntity&>(entity));
    if (!items.empty()) records.emplace_back("TORV_DYNBLOCK", std::move(items));
  }
}

// Stored records follow the order of xdataApplications. A name already present, such as an "ACAD"
// record added above, gets the stored values appended rather than a second record.
void addStoredRecords(XdataRecords& records, const engine::Entity& entity) {
  const engine::XdataMap* stored = entity.xdataMap();
  if (stored == nullptr) return;
  const bool importedHistory = entity.type() == EntityType::Solid3D &&
                               static_cast<const engine::Solid3DEntity&>(entity).hasHistory;
  for (const std::string& name : entity.xdataApplications()) {
    // Regenerated names were just written from the entity's fields, so copying them too would
    // duplicate them.
    if (isRegeneratedRecord(name) || (importedHistory && isProceduralRecord(name))) continue;
    const std::vector<XdataValue>& values = stored->at(name);
    const auto found = recordNamed(records, name);
    if (found != records.end()) {
      found->second.insert(found->second.end(), values.begin(), values.end());
    } else {
      records.emplace_back(name, values);
    }
  }
}

void writeXdataValue(std::ostream& out, const XdataValue& item) {
  if (const auto* text = std::get_if<std::string>(&item.value)) {
    writeXdataText(item, out);
  } else if (const auto* real = std::get_if<double>(&item.value)) {
    writeDouble(out, item.code, *real);
  } else if (const auto* integer = std::get_if<std::int32_t>(&item.value)) {
    writeInt(out, item.code, *integer);
  } else if (const auto* point = std::get_if<math::Vector2>(&item.value)) {
    writeDouble(out, item.code, point->x);
    writeDouble(out, item.code + 10, point->y);
    writeDouble(out, item.code + 20, 0);
  }
}

}  // namespace

// Only code 1005 with a running writer is checked. Text that is empty, not fully hexadecimal, or
// handle 0 is written unchanged; a parsed handle that is neither kept nor referenced, whether as
// written or in normalised hex, is written as "0".
void writeXdataText(const engine::XdataValue& item, std::ostream& out) {
  const std::string& text = std::get<std::string>(item.value);
  const WriterContext* c = currentWriter();
  if (item.code == 1005 && c != nullptr) {
    std::uint64_t handle = 0;
    const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), handle, 16);
    // For example, "1A" parses to 26 with end at the string's end, so parsed is true; "1AZ" stops
    // before the Z, so it is written as it stands.
    const bool parsed = failed == std::errc() && end == text.data() + text.size() && !text.empty();
    // A handle that names no written record would dangle.
    if (parsed && handle != 0 && !c->keptHandles.contains(handle) && !c->xdataReferencedHandles.contains(text) &&
        !c->xdataReferencedHandles.contains(handleToHex(handle))) {
      writeString(out, item.code, "0");
      return;
    }
  }
  writeString(out, item.code, text);
}

// A fixed item sequence between begin and end markers, in which the background scale is the only
// variable value.
std::vector<engine::XdataValue> mtextBorderXdata(double backgroundScale) {
  return {textItem("ACAD_MTEXT_TEXT_BORDERS_BEGIN"),
          integerItem(80),
          integerItem(16),
          integerItem(46),
          {1040, backgroundScale},
          integerItem(81),
          integerItem(1),
          textItem("ACAD_MTEXT_TEXT_BORDERS_END")};
}

// A TORV_REGION record holding the loop's index and the loop count as two integers.
XdataRecords::value_type regionLoopXdata(std::int32_t loopIndex, std::int32_t loopCount) {
  return {"TORV_REGION", {integerItem(loopIndex), integerItem(loopCount)}};
}

XdataRecords::value_type leaderTextXdata() { return {"TORV_LEADERTEXT", {textItem("LEADER")}}; }

// The extra records are moved in and the caller's container is cleared, so it is left empty either
// way.
void writeXdata(std::ostream& out, const engine::Entity& entity, XdataRecords&& extra) {
  XdataRecords records = std::move(extra);
  extra.clear();
  addRegeneratedRecords(records, entity);
  addStoredRecords(records, entity);
  writeXdataRecords(out, records);
}

// Each record is written as 1001 with its name, then every value in order.
void writeXdataRecords(std::ostream& out, const XdataRecords& records) {
  for (const auto& [name, values] : records) {
    writeString(out, 1001, name);
    for (const XdataValue& item : values) writeXdataValue(out, item);
  }
}

}  // namespace torv::io::dxf
