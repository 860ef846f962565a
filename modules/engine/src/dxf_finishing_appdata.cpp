/*
 * Turns program-specific "TORV_*" xdata and "ACAD" multi-line text data back into entity fields,
 * removing the xdata afterwards. applyAcadMTextData handles model space, then each block, then
 * each layout. For every multi-line text in those containers, it reads the column and border
 * sections and sets the text's fields. Continuation texts are appended to the head text's content.
 * The ids of absorbed continuation texts and of border polylines are collected in `consumed` and
 * then removed from their container. applyTorvAppData dispatches each entity's own xdata by entity
 * type, and findDictionaryEntry looks up a named entry in the dictionaries of the read state.
 */
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <unordered_set>
#include <variant>

#include "dxf_finishing.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/dxf_conversions.hpp"
#include "torv/engine/dxf_finishing.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/image.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/engine/text_entities.hpp"

// The application data that carries entity fields plain DXF has no room
// for, turned back into those fields and dropped from the xdata.
namespace torv::io::dxf {
namespace {

using Items = std::vector<engine::XdataValue>;
using EntityList = std::vector<std::unique_ptr<engine::Entity>>;

// Handles are keyed as upper-case hex without leading zeros, so 0x2af becomes "2AF". Lookups
// upper-case the stored handle text to match.
std::string upperHexHandle(std::uint64_t handle) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%" PRIX64, handle);
  return buffer;
}

// Every multi-line text goes into `mtexts` in list order, even one with handle 0. Entities with
// handle 0 are left out of both handle maps, and a repeated handle keeps the later entity.
EntityHandleIndex indexEntities(const EntityList& entities) {
  EntityHandleIndex index;
  for (const auto& entity : entities) {
    auto* mtext = entity->type() == engine::EntityType::MText ? static_cast<engine::MTextEntity*>(entity.get()) : nullptr;
    if (mtext != nullptr) index.mtexts.push_back(mtext);
    if (entity->handle == 0) continue;
    const std::string handle = upperHexHandle(entity->handle);
    index.entities[handle] = entity.get();
    if (mtext != nullptr) index.mtextsByHandle[handle] = mtext;
  }
  return index;
}

const std::string* textOf(const engine::XdataValue& item) { return std::get_if<std::string>(&item.value); }

// A real or an integer item as a number; 0 for anything else.
double numberOf(const engine::XdataValue& item) {
  if (const auto* real = std::get_if<double>(&item.value)) return *real;
  if (const auto* integer = std::get_if<std::int32_t>(&item.value)) return *integer;
  return 0;
}

// NaN, infinities and values outside int32 give 0 instead of an undefined cast. Other values
// truncate toward zero, so 2.9 becomes 2 and -2.9 becomes -2.
std::int32_t truncatedKey(double value) {
  if (!std::isfinite(value) || value >= 2147483648.0 || value <= -2147483649.0) return 0;
  return static_cast<std::int32_t>(value);
}

// For key 50, the value is a count of heights that follow as separate items. For example, 50 = 3
// followed by 1.5, 2.0 and 2.5 stores three heights, and `i` moves past them so the caller does
// not read them as keys.
void storeColumnValue(MTextColumnsData& data, std::int32_t key, double value, const Items& items, std::size_t& i) {
  switch (key) {
    case 48: data.width = value; break;
    case 49: data.gutter = value; break;
    case 75: data.type = truncatedKey(value); break;
    case 76: data.count = truncatedKey(value); break;
    // NaN is not 0, so it counts as set.
    case 78: data.flowReversed = value != 0; break;
    case 79: data.autoHeight = value != 0; break;
    case 50: {
      const std::int32_t count = truncatedKey(value);
      for (std::size_t k = 0; k < static_cast<std::size_t>(std::max(count, 0)) && i + 1 + k < items.size(); ++k) {
        data.heights.push_back(numberOf(items[i + 1 + k]));
      }
      if (count > 0) i += static_cast<std::size_t>(count);
      break;
    }
    default: break;
  }
}

}  // namespace

// Works as a small state machine driven by 1000 marker strings. Inside the info section, each 1070
// key item is paired with the next item as its value. Inside the columns section, 1005 items give
// continuation handles, and 1070 pairs are read but ignored. Only the info marker sets `found`.
MTextColumnsData readMTextColumns(const Items& items) {
  enum class State { None, Info, Columns };
  MTextColumnsData data;
  State state = State::None;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const engine::XdataValue& item = items[i];
    if (item.code == 1000) {
      const std::string* text = textOf(item);
      // A marker item without a string value counts as empty and changes no state.
      const std::string marker = text != nullptr ? *text : std::string();
      if (marker == "ACAD_MTEXT_COLUMN_INFO_BEGIN") {
        data.found = true;
        state = State::Info;
      } else if (marker == "ACAD_MTEXT_COLUMNS_BEGIN") {
        state = State::Columns;
      } else if (marker == "ACAD_MTEXT_COLUMN_INFO_END" || marker == "ACAD_MTEXT_COLUMNS_END") {
        state = State::None;
      }
    } else if (item.code == 1005 && state == State::Columns) {
      const std::string* text = textOf(item);
      data.continuationHandles.push_back(text != nullptr ? *text : std::string());
    } else if (item.code == 1070 && state != State::None && i + 1 < items.size()) {
      const std::int32_t key = truncatedKey(numberOf(item));
      ++i;
      const double value = numberOf(items[i]);
      if (state == State::Info) storeColumnValue(data, key, value, items, i);
    }
  }
  return data;
}

// Between the border markers, each 1070 item takes the next item as its value. Key 46 with a real
// value sets the offset, and key 5 with a text value sets the border handle.
MTextBordersData readMTextBorders(const Items& items) {
  MTextBordersData data;
  bool inside = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const engine::XdataValue& item = items[i];
    if (item.code == 1000) {
      const std::string* text = textOf(item);
      if (text != nullptr && *text == "ACAD_MTEXT_TEXT_BORDERS_BEGIN") {
        data.found = true;
        inside = true;
      } else if (text != nullptr && *text == "ACAD_MTEXT_TEXT_BORDERS_END") {
        inside = false;
      }
    } else if (inside && item.code == 1070 && i + 1 < items.size()) {
      // The value item is consumed before the key type is checked, so a pair with a non-integer
      // key is skipped whole.
      const engine::XdataValue& value = items[++i];
      const auto* key = std::get_if<std::int32_t>(&item.value);
      if (key == nullptr) continue;
      if (*key == 46 && std::holds_alternative<double>(value.value)) data.offset = std::get<double>(value.value);
      if (*key == 5 && textOf(value) != nullptr) data.borderHandle = *textOf(value);
    }
  }
  return data;
}

EntityHandleIndex indexEntitiesByHandle(engine::Drawing& modelSpace) { return indexEntities(modelSpace.entities()); }
EntityHandleIndex indexEntitiesByHandle(engine::Block& block) { return indexEntities(block.entities); }
EntityHandleIndex indexEntitiesByHandle(engine::Layout& layout) { return indexEntities(layout.entities()); }

namespace {

// Bit 16 in bgFlags is always set. The offset is applied only when positive. A border found by
// handle is marked for removal only when it is a polyline other than the text itself.
void applyBorders(engine::MTextEntity& mtext, const MTextBordersData& borders, const EntityHandleIndex& index,
                  std::set<std::uint64_t>& consumed) {
  constexpr std::int32_t kTextFrame = 16;
  mtext.bgFlags |= kTextFrame;
  if (borders.offset > 0) mtext.bgScale = borders.offset;
  if (borders.borderHandle.empty()) return;
  const auto found = index.entities.find(upperCased(borders.borderHandle));
  if (found == index.entities.end() || found->second == &mtext) return;
  if (found->second->type() == engine::EntityType::Polyline) consumed.insert(found->second->id);
}

void applyColumns(engine::MTextEntity& mtext, MTextColumnsData& columns, const EntityHandleIndex& index,
                  std::set<std::uint64_t>& consumed) {
  // The heights are moved out of `columns`, so it no longer holds them after this call.
  mtext.setColumns(columns.type, columns.count, columns.autoHeight, columns.flowReversed, columns.width,
                   columns.gutter, std::move(columns.heights));
  std::string text = mtext.content;
  // Continuation contents are appended in handle order. Unknown handles and self-references are
  // skipped.
  for (const std::string& handle : columns.continuationHandles) {
    const auto found = index.mtextsByHandle.find(upperCased(handle));
    if (found == index.mtextsByHandle.end() || found->second == &mtext) continue;
    text += found->second->content;
    consumed.insert(found->second->id);
  }
  mtext.content = std::move(text);
  if (columns.width > 0) {
    // Total width is the column width times the column count, plus the gutters between columns.
    // Width 10, count 3 and gutter 2 give 10*3 + 2*2 = 34. Count 0 gives 10*1 + 0 = 10.
    mtext.width = columns.width * std::max(columns.count, 1) + columns.gutter * std::max(columns.count - 1, 0);
  }
}

void applyAcadMTextDataToIndex(const EntityHandleIndex& index, std::set<std::uint64_t>& consumed) {
  for (engine::MTextEntity* mtext : index.mtexts) {
    const Items* items = mtext->xdata("ACAD");
    if (items == nullptr) continue;
    MTextColumnsData columns = readMTextColumns(*items);
    const MTextBordersData borders = readMTextBorders(*items);
    if (!columns.found && !borders.found) continue;
    // A text already absorbed as an earlier text's border or continuation still loses its "ACAD"
    // data, but gets no fields of its own.
    mtext->removeXdata("ACAD");
    if (consumed.contains(mtext->id)) continue;
    if (borders.found) applyBorders(*mtext, borders, index, consumed);
    if (columns.found) applyColumns(*mtext, columns, index, consumed);
  }
}

// Only multi-line texts with "ACAD" data need the handle index; a space
// without one is left before its every handle is turned into text.
bool holdsAcadMText(const EntityList& entities) {
  return std::any_of(entities.begin(), entities.end(), [](const auto& entity) {
    return entity->type() == engine::EntityType::MText && entity->xdata("ACAD") != nullptr;
  });
}

}  // namespace

void applyAcadMTextDataTo(engine::Drawing& modelSpace, std::set<std::uint64_t>& consumed) {
  if (!holdsAcadMText(modelSpace.entities())) return;
  applyAcadMTextDataToIndex(indexEntitiesByHandle(modelSpace), consumed);
}

void applyAcadMTextDataTo(engine::Block& block, std::set<std::uint64_t>& consumed) {
  if (!holdsAcadMText(block.entities)) return;
  applyAcadMTextDataToIndex(indexEntitiesByHandle(block), consumed);
}

void applyAcadMTextDataTo(engine::Layout& layout, std::set<std::uint64_t>& consumed) {
  if (!holdsAcadMText(layout.entities())) return;
  applyAcadMTextDataToIndex(indexEntitiesByHandle(layout), consumed);
}

// `consumed` is cleared for each container because its ids are removed only from the container
// that produced them. Model space removes entities by handle. Those entities were found through
// the handle index, so each has a nonzero handle.
void applyAcadMTextData(engine::Drawing& drawing) {
  std::set<std::uint64_t> consumed;
  applyAcadMTextDataTo(drawing, consumed);
  std::unordered_set<std::uint64_t> handles;
  for (const auto& entity : drawing.entities()) {
    if (consumed.contains(entity->id)) handles.insert(entity->handle);
  }
  drawing.detachEntitiesByHandle(handles);
  for (auto& [name, block] : drawing.blocks.records) {
    consumed.clear();
    applyAcadMTextDataTo(*block, consumed);
    if (consumed.empty()) continue;
    // One pass: the kept entities stay as they are, with their handles.
    std::erase_if(block->entities, [&consumed](const auto& entity) { return consumed.contains(entity->id); });
  }
  for (auto& [name, layout] : drawing.layouts.records) {
    consumed.clear();
    applyAcadMTextDataTo(*layout, consumed);
    layout->removeEntities(consumed);
  }
}

namespace {

// The index a "P" or "F" text names: its digits from the second character
// on; none when a character is no digit or the value grows past the limit.
std::optional<std::int32_t> dynParameterIndex(const std::string& text) {
  // A lone "P" or "F" gives none. The limit is checked before each multiply, so values up to
  // 1000009 fit and longer digit strings give none. For example, "P12" gives 12.
  if (text.size() < 2) return std::nullopt;
  std::int64_t value = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9' || value > 100000) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return static_cast<std::int32_t>(value);
}

// A "Pn" text followed by a real sets parameter n, and an "Fn" text followed by an integer sets
// flip n. Either pair consumes two items. A text at index 0 that forms no such pair becomes the
// visibility state, while unmatched texts elsewhere are ignored. The items are copied because the
// xdata is removed at the end.
void applyDynamicBlockData(engine::BlockReferenceEntity& reference) {
  const Items* stored = reference.xdata("TORV_DYNBLOCK");
  if (stored == nullptr) return;
  const Items items = *stored;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string* text = textOf(items[i]);
    if (text == nullptr) continue;
    const bool hasNext = i + 1 < items.size();
    const double* real = hasNext ? std::get_if<double>(&items[i + 1].value) : nullptr;
    const std::int32_t* integer = hasNext ? std::get_if<std::int32_t>(&items[i + 1].value) : nullptr;
    const std::optional<std::int32_t> parameter = dynParameterIndex(*text);
    if (parameter && text->front() == 'P' && real != nullptr) {
      reference.setDynParamValue(*parameter, *real);
      ++i;
    } else if (parameter && text->front() == 'F' && integer != nullptr) {
      reference.setDynFlipValue(*parameter, *integer != 0);
      ++i;
    } else if (i == 0) {
      reference.activeVisibilityState = *text;
      reference.dynamicDirty = true;
    }
  }
  reference.removeXdata("TORV_DYNBLOCK");
}

void applyImageData(engine::ImageEntity& image) {
  const Items* items = image.xdata("TORV_IMAGE");
  if (items == nullptr) return;
  if (!items->empty()) {
    // Only an integer first item sets the frame flag. The xdata is removed whatever it held.
    if (const auto* flag = std::get_if<std::int32_t>(&items->front().value)) image.showFrame = *flag != 0;
  }
  image.removeXdata("TORV_IMAGE");
}

}  // namespace

void applyTorvAppData(engine::Entity& entity, const TableRecordNameResolver& resolver) {
  // The mere presence of this xdata marks the entity annotative.
  if (entity.xdata("TORV_ANNOTATIVE") != nullptr) {
    entity.annotative = true;
    entity.removeXdata("TORV_ANNOTATIVE");
  }
  switch (entity.type()) {
    case engine::EntityType::Dimension:
      applyDimensionXdata(static_cast<engine::DimensionEntity&>(entity), resolver);
      break;
    case engine::EntityType::BlockReference:
      applyDynamicBlockData(static_cast<engine::BlockReferenceEntity&>(entity));
      break;
    case engine::EntityType::Image:
      applyImageData(static_cast<engine::ImageEntity&>(entity));
      break;
    case engine::EntityType::Region:
      // Region data is dropped without being read.
      entity.removeXdata("TORV_REGION");
      break;
    case engine::EntityType::Solid3D:
      checkAcisFrame(static_cast<engine::Solid3DEntity&>(entity));
      break;
    default:
      break;
  }
}

// Returns an empty string when the dictionary or the name is missing. Names compare exactly, and
// the first matching entry wins.
std::string findDictionaryEntry(const std::string& dictionaryHandle, std::string_view name) {
  const auto& dictionaries = readState().dictionaries;
  const auto found = dictionaries.find(dictionaryHandle);
  if (found == dictionaries.end()) return {};
  for (const DictionaryEntry& entry : found->second) {
    if (entry.name == name) return entry.handle;
  }
  return {};
}

}  // namespace torv::io::dxf
