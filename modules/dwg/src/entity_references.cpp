/*
 * Resolves a decoded entity's handle references into layer, linetype, material and kind-specific
 * names, and places the entity in model space, paper space or its owning block. Around that it
 * offers helpers for reading a true color from ACAD extended data, naming 1005 handles in xdata,
 * looking up dictionaries, ordering scale entries and naming unsupported object types.
 * nameEntityReferences walks the handle list forward from the layer reference. Each optional
 * reference it resolves moves the position it hands to nameKindReferences, which searches a short
 * window with firstNamedReference. Every lookup goes through a handle-to-name map.
 */
#include "torv/dwg/entity_references.hpp"

#include <algorithm>
#include <limits>

#include "torv/dwg/annotation_entities.hpp"
#include "torv/dwg/attribute_entities.hpp"
#include "torv/dwg/database.hpp"
#include "torv/dwg/entity_decoding.hpp"
#include "torv/dwg/file_sections.hpp"
#include "torv/dwg/insert_entity.hpp"
#include "torv/dwg/object_reader.hpp"
#include "torv/dwg/read_result.hpp"
#include "torv/dwg/read_steps.hpp"
#include "torv/dwg/simple_entities.hpp"
#include "torv/dwg/table_entity.hpp"
#include "xdata_handle.hpp"

namespace kdraw {
namespace {

// How many references firstNamedReference tries from its start before giving up.
constexpr std::size_t kNamedReferenceWindow = 6;
// Sort key for scale names that are not one letter followed by digits; smaller numbered keys sort
// before it and equal keys fall back to the name.
constexpr std::uint64_t kUnnumberedScaleKey = std::uint64_t{1} << 40;

// Folds only A to Z, so every other byte, UTF-8 included, compares unchanged.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// On a miss out keeps its earlier value, so a field that is not found stays as it was.
bool lookUp(const HandleNames& map, std::uint64_t handle, std::string& out) {
  const auto found = map.find(handle);
  if (found == map.end()) return false;
  out = found->second;
  return true;
}

// The text style, dimension style or block a kind names after the linetype
// and material references, searched from position p.
void nameKindReferences(Entity& entity, const dwg::DecodedEntity& decoded, const SymbolNames& names, std::size_t p) {
  const std::vector<dwg::HandleRef>& refs = decoded.handleRefs;
  switch (entity.kind()) {
    case entitykind::text: firstNamedReference(refs, p, names.textStyles, static_cast<TextEntity&>(entity).style); break;
    case entitykind::mtext: firstNamedReference(refs, p, names.textStyles, static_cast<MTextEntity&>(entity).style); break;
    case entitykind::attDef:
      firstNamedReference(refs, p, names.textStyles, static_cast<AttDefEntity&>(entity).style);
      break;
    case entitykind::attrib:
      firstNamedReference(refs, p, names.textStyles, static_cast<AttribEntity&>(entity).style);
      break;
    case entitykind::insert:
      firstNamedReference(refs, p, names.blocks, static_cast<InsertEntity&>(entity).blockName);
      break;
    case entitykind::dimension: {
      auto& dimension = static_cast<DimensionEntity&>(entity);
      // The dimension's block is taken from the reference right after the matched style; when no
      // style matches, q is refs.size() and the block is left alone.
      const std::size_t q = firstNamedReference(refs, p, names.dimStyles, dimension.dimStyle);
      if (q + 1 < refs.size()) lookUp(names.blocks, refs[q + 1].value, dimension.block);
      break;
    }
    case entitykind::multiLeader: {
      auto& leader = static_cast<MultiLeaderEntity&>(entity);
      // A block handle decoded with the leader wins; otherwise the reference list is searched only
      // for content type 1.
      if (decoded.multileaderBlockHandle != 0)
        lookUp(names.blocks, decoded.multileaderBlockHandle, leader.blockContent);
      else if (leader.contentType == 1)
        firstNamedReference(refs, p, names.blocks, leader.blockContent);
      break;
    }
    case entitykind::tolerance:
      firstNamedReference(refs, p, names.dimStyles, static_cast<ToleranceEntity&>(entity).dimStyle);
      break;
    case entitykind::table: firstNamedReference(refs, p, names.blocks, static_cast<TableEntity&>(entity).block); break;
    case entitykind::shape:
      firstNamedReference(refs, p, names.shapeFiles, static_cast<ShapeEntity&>(entity).shapeFile);
      break;
    default: break;
  }
}

// Bytes of one R2000 extended-data item, its code byte included; 0 when
// the item ends the search (an unknown code, a string without its head).
std::size_t acadItemSize(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // The caller keeps at below bytes.size(); left counts bytes from the code byte on, and a size
  // reaching past the end simply ends the caller's loop.
  const std::size_t left = bytes.size() - at;
  switch (bytes[at]) {
    // A string item needs four bytes of head plus the length byte's count, so a length of 5 spans
    // 9 bytes; fewer than four bytes left stops the walk.
    case 0: return left < 4 ? 0 : std::size_t{bytes[at + 1]} + 4;
    case 2: return 2;
    case 3:
    case 5:
    case 40:
    case 41:
    case 42: return 9;
    // The length byte plus two, so a length of 3 spans 5 bytes.
    case 4: return left < 2 ? 0 : std::size_t{bytes[at + 1]} + 2;
    case 10:
    case 11:
    case 12:
    case 13: return 25;
    case 70: return 3;
    case 71: return 5;
    default: return 0;
  }
}

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// The decoder supplies the layer reference's index; when it lies past the list nothing is named,
// not even linetype or material, and the layer count grows only on a found layer.
void nameEntityReferences(Entity& entity, const dwg::DecodedEntity& decoded, const SymbolNames& names,
                          DwgReadResult& result) {
  const std::vector<dwg::HandleRef>& refs = decoded.handleRefs;
  const std::size_t n = refs.size();
  const std::uint64_t i = decoded.layerRefIndex;
  if (i >= n) return;
  if (lookUp(names.layers, refs[i].value, entity.layer)) ++result.resolvedLayerCount;
  std::size_t p = static_cast<std::size_t>(i) + 1;

  // Flags 1 and 2 give fixed names and use up no reference; 3 moves past the next reference only
  // when it names a known linetype, so an unknown handle stays in the window for the material and
  // kind searches.
  switch (decoded.common.linetypeFlags) {
    case 1: entity.linetype = "ByBlock"; break;
    case 2: entity.linetype = "Continuous"; break;
    case 3:
      if (p < n && lookUp(names.linetypes, refs[p].value, entity.linetype)) ++p;
      break;
    default: break;
  }
  // Same rule as the linetype: only a found material moves p.
  switch (decoded.common.materialFlags) {
    case 1: entity.material = "ByBlock"; break;
    case 2: entity.material = "Global"; break;
    case 3:
      if (p < n && lookUp(names.materials, refs[p].value, entity.material)) ++p;
      break;
    default: break;
  }
  nameKindReferences(entity, decoded, names, p);
}

// Tries at most six references from start and writes the first name the map knows into out; with
// 20 references and start 3 it scans indexes 3 to 8. Returns refs.size() when start is past the
// end or nothing matches.
std::size_t firstNamedReference(const std::vector<dwg::HandleRef>& refs, std::size_t start, const HandleNames& map,
                                std::string& out) {
  const std::size_t n = refs.size();
  if (start >= n) return n;
  const std::size_t end = std::min(n, start + kNamedReferenceWindow);
  for (std::size_t k = start; k < end; ++k)
    if (lookUp(map, refs[k].value, out)) return k;
  return n;
}

// Moves the entity out of decoded and returns where it was stored, or null when decoded held none.
// Mode 1 goes to paper space and 2 or 3 to model space; any other mode follows the owner handle's
// block name to model space, paper space or that block. An unknown owner or block falls back to
// model space.
Entity* placeEntity(Database& database, const SymbolNames& names, dwg::DecodedEntity& decoded) {
  std::unique_ptr<Entity> entity = std::move(decoded.entity);
  if (!entity) return nullptr;
  switch (decoded.entityMode) {
    case 1: return database.addPaperSpaceEntity(std::move(entity));
    case 2:
    case 3: return database.addModelSpaceEntity(std::move(entity));
    default: break;
  }
  const auto owner = names.blocks.find(decoded.ownerHandle);
  if (owner == names.blocks.end()) return database.addModelSpaceEntity(std::move(entity));
  const std::string& name = owner->second;
  if (equalsIgnoreCase(name, "*Model_Space")) return database.addModelSpaceEntity(std::move(entity));
  if (equalsIgnoreCase(name, "*Paper_Space")) return database.addPaperSpaceEntity(std::move(entity));
  if (Block* block = database.blocks.find(name)) return block->addEntity(std::move(entity));
  return database.addModelSpaceEntity(std::move(entity));
}

// Walks only the blocks of application acadApp. The first code-71 item whose fifth byte is 0xC2
// sets color index 0 and a true color, and nothing later is read.
void trueColorFromAcadEed(Entity& entity, const std::vector<dwg::DwgEed>& eed, std::uint64_t acadApp) {
  for (const dwg::DwgEed& block : eed) {
    if (block.appHandle != acadApp) continue;
    const std::vector<std::uint8_t>& bytes = block.bytes;
    for (std::size_t at = 0; at < bytes.size();) {
      if (bytes[at] == 71 && bytes.size() - at >= 5 && bytes[at + 4] == 0xC2) {
        entity.colorIndex = 0;
        // The three bytes after the code go in reverse order after the leading 1.
        entity.trueColor = {1, bytes[at + 3], bytes[at + 2], bytes[at + 1]};
        return;
      }
      const std::size_t itemSize = acadItemSize(bytes, at);
      if (itemSize == 0) return;  // an item the walk cannot pass ends the whole search
      at += itemSize;
    }
  }
}

// Visits model space, paper space and each block listed in database.blocks.order; an empty map
// skips the walk.
void nameXdataHandles(Database& database, const HandleTableNames& map) {
  if (map.empty()) return;
  nameXdataHandlesIn(map, database.modelSpace);
  nameXdataHandlesIn(map, database.paperSpace);
  for (const std::string& name : database.blocks.order)
    if (Block* block = database.blocks.find(name)) nameXdataHandlesIn(map, block->entities);
}

// Each code 1005 item whose handle text is in the map gets that entry's table and name; other
// items keep theirs.
void nameXdataHandlesIn(const HandleTableNames& map, std::vector<std::unique_ptr<Entity>>& entities) {
  for (const std::unique_ptr<Entity>& entity : entities) {
    for (XdataApp& app : entity->xdata) {
      for (XdataItem& item : app.items) {
        if (item.code != 1005) continue;
        const auto found = map.find(detail::xdataHandleOf(item.text).value_or(0));
        if (found == map.end()) continue;
        item.refTable = found->second.first;
        item.refName = found->second.second;
      }
    }
  }
}

std::string nameOfHandle(const HandleNames& map, std::uint64_t handle) {
  const auto found = map.find(handle);
  return found == map.end() ? std::string() : found->second;
}

// Gives the item of the first entry whose name matches without regard to case, or 0 when the
// dictionary or the name is absent.
std::uint64_t dictionaryEntryHandle(const Dictionaries& dictionaries, std::uint64_t dictionary, const char* name) {
  const auto found = dictionaries.find(dictionary);
  if (found == dictionaries.end()) return 0;
  for (const DictionaryEntry& entry : found->second)
    if (equalsIgnoreCase(entry.name, name)) return entry.item;
  return 0;
}

// Skips dictionaries whose handle is in pointed and searches the rest in map order. It returns the
// entries of the dictionary that a matching name refers to, passes over matches that point at no
// dictionary, and returns null when nothing is found.
const DictionaryEntries* findRootDictionary(const Dictionaries& dictionaries, const std::set<std::uint64_t>& pointed,
                                            const char* name) {
  for (const auto& [handle, entries] : dictionaries) {
    if (pointed.count(handle) != 0) continue;
    for (const DictionaryEntry& entry : entries) {
      if (!equalsIgnoreCase(entry.name, name)) continue;
      const auto target = dictionaries.find(entry.item);
      if (target != dictionaries.end()) return &target->second;
    }
  }
  return nullptr;
}

// other must be NUL-terminated, and the two must end together, so a prefix of either side fails.
bool equalsIgnoreCase(std::string_view text, const char* other) noexcept {
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    if (other[i] == '\0' || lowerAscii(text[i]) != lowerAscii(other[i])) return false;
  }
  return other[i] == '\0';
}

// The stable sort keeps the input order of entries whose keys and names are both equal.
DictionaryEntries sortScaleEntries(DictionaryEntries entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const DictionaryEntry& a, const DictionaryEntry& b) {
    const std::uint64_t keyA = scaleEntryKey(a);
    const std::uint64_t keyB = scaleEntryKey(b);
    if (keyA != keyB) return keyA < keyB;
    return a.name < b.name;  // byte-wise, a prefix first
  });
  return entries;
}

// One letter followed by digits gives a numeric key: numbers up to 9 give ten slots per
// case-folded letter, so "A3" is 3 and "c7" is 27. Larger numbers become value plus 250, so "B12"
// is 262 and sorts after every single-digit key, the largest being z9 at 259. Any other name,
// including a lone letter, gets kUnnumberedScaleKey.
std::uint64_t scaleEntryKey(const DictionaryEntry& entry) {
  const std::string& name = entry.name;
  if (name.size() < 2 || !isAsciiLetter(name[0])) return kUnnumberedScaleKey;
  std::uint64_t value = 0;
  for (std::size_t i = 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return kUnnumberedScaleKey;
    const auto digit = static_cast<std::uint64_t>(name[i] - '0');
    // Digits beyond the signed 64-bit range make it a name like any other.
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return kUnnumberedScaleKey;
    value = value * 10 + digit;
  }
  if (value > 9) return value + 250;
  const auto letter = static_cast<std::uint64_t>(lowerAscii(name[0]) - 'a');
  return letter * 10 + value;
}

// A few fixed type numbers give their names directly. From 500 up the number indexes the class
// table, so 503 reads the fourth record, and a name comes back only from a decoded table whose
// record is an entity with a DXF name.
std::optional<std::string> unsupportedTypeName(std::int32_t type, const dwg::DwgClasses* classes) {
  switch (type) {
    case 8: return "MINSERT";
    case 33: return "SHAPE";
    case 43: return "OLEFRAME";
    case 46: return "TOLERANCE";
    case 47: return "MLINE";
    case 74: return "OLE2FRAME";
    default: break;
  }
  if (type < 500 || classes == nullptr || !classes->ok) return std::nullopt;
  const auto index = static_cast<std::uint64_t>(type - 500);
  if (index >= classes->classes.size()) return std::nullopt;
  const dwg::DwgClass& record = classes->classes[index];
  if (!record.isEntity || record.dxfName.empty()) return std::nullopt;
  return record.dxfName;
}

}  // namespace kdraw
