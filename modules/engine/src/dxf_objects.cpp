/*
 * Reads the OBJECTS section one object at a time and hands each object's pairs to every object
 * reader, each of which records what it needs in the thread's read state, keyed by handle.
 * readObjectsSection is the driver: it splits the stream at code-0 pairs, calls each handler in
 * kObjectHandlers and then readDrawingPropertiesObject, and stops at ENDSEC, EOF or the end of
 * input. The readers here cover dictionaries, XRECORDs, dictionary variables, image definitions,
 * spatial filters and groups. findLayerFilterDictionary looks up the dictionaries recorded here,
 * so it gives results only after the section has been read.
 */
#include "dxf_objects.hpp"

#include <cerrno>
#include <cstdlib>
#include <istream>
#include <optional>

#include "dxf_finishing.hpp"
#include "dxf_sections.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/engine/dxf_pairs.hpp"

namespace torv::io::dxf {
namespace {

using ObjectHandler = void (*)(std::string_view, const ObjectPairs&, DxfReadState&);

// Every handler is offered every object, in this order, so one XRECORD can
// serve two readers.
constexpr ObjectHandler kObjectHandlers[] = {
    readDictionaryObject,         readHistoryObject,              readHistoryNodeObject,
    readSunOrSectionSettingsObject, readMaterialOrVisualStyleObject,
    readSpatialFilterObject,      readDictionaryVariableObject,   readXrecordObject,
    readImageDefinitionObject,    readTableStyleObject,           readMLeaderStyleObject,
    readGroupObject,              readLayoutOrPlotSettingsObject, readScaleObject,
};

// ENDSEC closes the section; EOF also ends it, so a file lacking ENDSEC still stops.
bool endsObjects(const GroupCodePair& pair) { return pair.code == 0 && (pair.value == "ENDSEC" || pair.value == "EOF"); }

// Reads one object's pairs up to the next code-0 pair, which is left in
// `pair`; false when the input ended first.
bool readObjectPairs(std::istream& in, GroupCodePair& pair, ObjectPairs& pairs) {
  // Cleared first so each object starts empty; the code-0 pair that stops the loop names the next
  // object.
  pairs.clear();
  while (readGroupCodePair(in, pair)) {
    if (pair.code == 0) return true;
    pairs.push_back({pair.code, pair.value});
  }
  return false;
}

// An unsigned hexadecimal handle from the longest valid prefix; none for
// text that starts with no digit or overflows.
std::optional<std::uint64_t> hexHandle(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  // strtoull skips leading white space and stops at the first non-hex character: "1AZ" gives 26.
  const unsigned long long value = std::strtoull(begin, &end, 16);
  if (end == begin || errno == ERANGE) return std::nullopt;
  return static_cast<std::uint64_t>(value);
}

}  // namespace

void readObjectsSection(std::istream& in, engine::Drawing& drawing) {
  DxfReadState& state = readState();
  GroupCodePair pair;
  // Pairs before the first code-0 pair belong to no object and are skipped.
  if (!readGroupCodePair(in, pair)) return;
  while (pair.code != 0) {
    if (!readGroupCodePair(in, pair)) return;
  }
  ObjectPairs pairs;
  while (!endsObjects(pair)) {
    // The type is copied because reading the object's pairs overwrites pair with the next object's
    // code-0 pair.
    const std::string type = pair.value;
    const bool more = readObjectPairs(in, pair, pairs);
    for (const ObjectHandler handler : kObjectHandlers) handler(type, pairs, state);
    readDrawingPropertiesObject(type, pairs, drawing);
    // An object cut short by the end of input is still handled before returning.
    if (!more) return;
  }
}

// A code-3 name pairs with the next 350 or 360 handle. A handle with no pending name is dropped,
// and a name with no handle is replaced by the next 3. A repeated dictionary handle replaces the
// earlier entries.
void readDictionaryObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state) {
  if (type != "DICTIONARY" && type != "ACDBDICTIONARYWDFLT") return;
  std::string handle;
  std::string pendingName;
  std::vector<DictionaryEntry> entries;
  for (const engine::RawGroup& pair : pairs) {
    if (pair.code == 5) {
      handle = pair.value;
    } else if (pair.code == 3) {
      pendingName = pair.value;
    } else if ((pair.code == 350 || pair.code == 360) && !pendingName.empty()) {
      entries.push_back({std::move(pendingName), pair.value});
      pendingName.clear();
    }
  }
  if (!handle.empty()) state.dictionaries[handle] = std::move(entries);
}

namespace {

// The inverted-clip points of an XRECORD, by the 102 group they come in.
InvertedClipRecord invertedClipPoints(const ObjectPairs& pairs) {
  InvertedClipRecord clip;
  bool inXrecord = false;
  std::string group;
  double pendingX = 0;
  for (const engine::RawGroup& pair : pairs) {
    // Only pairs after an AcDbXrecord marker count. A 20 pairs with the last 10's x, and points
    // outside the two named 102 groups are dropped.
    if (pair.code == 100) inXrecord = pair.value == "AcDbXrecord";
    if (!inXrecord) continue;
    if (pair.code == 102) {
      group = pair.value;
    } else if (pair.code == 10) {
      pendingX = toReal(pair.value);
    } else if (pair.code == 20 && group == "ACAD_INVERTEDCLIP_ROUNDTRIP") {
      clip.points.push_back({pendingX, toReal(pair.value)});
    } else if (pair.code == 20 && group == "ACAD_INVERTEDCLIP_ROUNDTRIP_COMPARE") {
      clip.comparePoints.push_back({pendingX, toReal(pair.value)});
    }
  }
  return clip;
}

std::string handleOf(const ObjectPairs& pairs) {
  std::string handle;
  for (const engine::RawGroup& pair : pairs) {
    if (pair.code == 5) handle = pair.value;
  }
  return handle;
}

}  // namespace

void readXrecordObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state) {
  if (type != "XRECORD") return;
  const std::string handle = handleOf(pairs);
  if (handle.empty()) return;
  // A clip is recorded only when the first group has points; compare points alone are not enough.
  if (InvertedClipRecord clip = invertedClipPoints(pairs); !clip.points.empty()) {
    state.invertedClips[handle] = std::move(clip);
  }
  bool inXrecord = false;
  bool inExtensionDictionary = false;
  bool skipped280 = false;
  std::vector<engine::RawGroup> items;
  for (const engine::RawGroup& pair : pairs) {
    if (pair.code == 100) {
      inXrecord = pair.value == "AcDbXrecord";
    } else if (!inXrecord) {
      // Before the subclass marker, a 360 inside {ACAD_XDICTIONARY names the extension dictionary;
      // any other 102 value closes that group.
      if (pair.code == 102) inExtensionDictionary = pair.value == "{ACAD_XDICTIONARY";
      if (pair.code == 360 && inExtensionDictionary) state.xrecordExtensionDictionaries[handle] = pair.value;
    } else if (pair.code == 280 && !skipped280) {
      // The cloning flag, not part of the record's data.
      skipped280 = true;
    } else {
      // Every other pair after the marker is kept in order, clip groups included, and the record
      // is stored even when it is empty.
      items.push_back(pair);
    }
  }
  state.xrecords[handle] = std::move(items);
}

void readDictionaryVariableObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state) {
  if (type != "DICTIONARYVAR") return;
  std::string handle;
  std::string value;
  for (const engine::RawGroup& pair : pairs) {
    if (pair.code == 5) handle = pair.value;
    if (pair.code == 1) value = pair.value;
  }
  // The last 1 pair wins; a variable without one is stored with an empty value.
  if (!handle.empty()) state.dictionaryVariables[handle] = std::move(value);
}

void readImageDefinitionObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state) {
  if (type != "IMAGEDEF") return;
  std::string handle;
  ImageDefinitionRecord record;
  for (const engine::RawGroup& pair : pairs) {
    if (pair.code == 5) handle = pair.value;
    if (pair.code == 1) record.fileName = pair.value;
    // Codes 10 and 20 give the image size in pixels; absent ones keep the record's defaults.
    if (pair.code == 10) record.sizeInPixels.x = toReal(pair.value);
    if (pair.code == 20) record.sizeInPixels.y = toReal(pair.value);
  }
  if (!handle.empty()) state.imageDefinitions[handle] = std::move(record);
}

namespace {

// The filter's matrix from its 40 values: the first is the front clip
// distance when there is one.
void takeFilterTransform(SpatialFilterRecord& record, const std::vector<double>& reals, bool frontClip) {
  // Example: with front clip on, reals[0] is the clip distance and the matrix starts at reals[1].
  // Too few reals leave the transform as the record made it, and extra ones are ignored.
  const std::size_t first = frontClip ? 1 : 0;
  if (reals.size() < first + record.transform.size()) return;
  for (std::size_t i = 0; i < record.transform.size(); ++i) record.transform[i] = reals[first + i];
}

}  // namespace

void readSpatialFilterObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state) {
  if (type != "SPATIAL_FILTER") return;
  SpatialFilterRecord record;
  std::string handle;
  std::string application;
  double pendingX = 0;
  bool frontClip = false;
  bool inExtensionDictionary = false;
  std::vector<double> reals;
  for (const engine::RawGroup& pair : pairs) {
    if (pair.code == 1001) {
      application = pair.value;
    } else if (!application.empty()) {
      // After any 1001, every pair is extended data; only a TORV_XCLIP 1070 is read, as a flag.
      if (application == "TORV_XCLIP" && pair.code == 1070) record.torvXclip = toInt(pair.value) != 0;
    } else if (pair.code == 5) {
      handle = pair.value;
    } else if (pair.code == 10) {
      pendingX = toReal(pair.value);
    } else if (pair.code == 20) {
      // Each 20 closes a boundary vertex with the last 10's x.
      record.boundary.push_back({pendingX, toReal(pair.value)});
    } else if (pair.code == 40) {
      reals.push_back(toReal(pair.value));
    } else if (pair.code == 71) {
      record.clipEnabled = toInt(pair.value) != 0;
    } else if (pair.code == 72) {
      // The front-clip flag is applied only after all pairs are read, so a 72 may come after the
      // 40 values.
      frontClip = toInt(pair.value) != 0;
    } else if (pair.code == 102) {
      inExtensionDictionary = pair.value == "{ACAD_XDICTIONARY";
    } else if (pair.code == 360 && inExtensionDictionary) {
      record.extensionDictionaryHandle = pair.value;
    }
  }
  takeFilterTransform(record, reals, frontClip);
  if (!handle.empty()) state.spatialFilters[handle] = std::move(record);
}

void readGroupObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state) {
  if (type != "GROUP") return;
  GroupRecord record;
  for (const engine::RawGroup& pair : pairs) {
    if (pair.code == 5) {
      record.handle = pair.value;
    } else if (pair.code == 300) {
      record.description = pair.value;
    } else if (pair.code == 71) {
      record.selectable = toInt(pair.value) != 0;
    } else if (pair.code == 340) {
      // Member handles are read as hexadecimal; text with no leading hex digit is dropped.
      if (const auto member = hexHandle(pair.value)) record.members.push_back(*member);
    }
  }
  if (!record.handle.empty()) state.groups.push_back(std::move(record));
}

std::string findLayerFilterDictionary(const std::string& dictionaryHandle) {
  const auto& dictionaries = readState().dictionaries;
  const auto found = dictionaries.find(dictionaryHandle);
  // Empty when the dictionary is unknown or holds no such entry.
  if (found == dictionaries.end()) return {};
  for (const DictionaryEntry& entry : found->second) {
    // The first entry named ACLYDICTIONARY in any letter case wins. The handle must match the
    // dictionary's key as written, since dictionaries are stored unnormalized.
    if (core::sameIgnoringAsciiCase(entry.name, "ACLYDICTIONARY")) return entry.handle;
  }
  return {};
}

}  // namespace torv::io::dxf
