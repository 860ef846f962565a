/*
 * Turns the pairs of SUN, SECTION_SETTINGS, MATERIAL, VISUALSTYLE, TABLESTYLE and MLEADERSTYLE
 * objects into records of the shared read state, keyed or tagged by their code-5 handle. Each
 * reader is handed every object and returns at once unless the type is its own, and an object with
 * no handle is dropped. Most readers take fields only after their type's 100 subclass marker.
 * Pairs after a 1001 application name count as extended data rather than fields. normalizedHandle
 * gives handles a single form for lookup.
 */
#include <cerrno>
#include <cstdlib>

#include "dxf_objects.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/engine/dxf_pairs.hpp"
#include "torv/engine/file_encodings.hpp"
#include "torv/engine/render_record_groups.hpp"

namespace torv::io::dxf {
namespace {

// A base-10 64-bit integer; 0 when the text holds none or it overflows.
std::int64_t toLong(const std::string& text) {
  // strtoll skips leading white space and stops at the first non-digit, so "12ab" gives 12.
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(begin, &end, 10);
  if (end == begin || errno == ERANGE) return 0;
  return static_cast<std::int64_t>(value);
}

// Maps one AcDbSun pair onto the sun. The 421 true color goes to a separate out value because it
// is packed with the index only after all pairs are read.
void readSunField(engine::Sun& sun, std::int64_t& trueColor, const engine::RawGroup& pair) {
  switch (pair.code) {
    case 40: sun.intensity = toReal(pair.value); break;
    case 63: sun.colorIndex = toInt(pair.value); break;
    case 70: sun.shadowType = toInt(pair.value); break;
    case 71: sun.shadowMapSize = toInt(pair.value); break;
    case 90: sun.version = toInt(pair.value); break;
    case 91: sun.julianDay = toInt(pair.value); break;
    case 92: sun.milliseconds = toInt(pair.value); break;
    case 280: sun.shadowSoftness = toInt(pair.value); break;
    case 290: sun.on = toInt(pair.value) != 0; break;
    case 291: sun.shadows = toInt(pair.value) != 0; break;
    case 292: sun.daylightSaving = toInt(pair.value) != 0; break;
    case 421: trueColor = toLong(pair.value); break;
    default: break;
  }
}

}  // namespace

// Upper-cases the handle and drops leading zeros but keeps one digit: "00a1f" gives "A1F", "000"
// gives "0", and "" stays empty.
std::string normalizedHandle(std::string_view handle) {
  std::string out = core::asciiUpper(handle);
  const std::size_t zeros = out.find_first_not_of('0');
  const std::size_t cut = zeros == std::string::npos ? (out.empty() ? 0 : out.size() - 1) : zeros;
  return out.substr(cut);
}

// The subclass flag turns on at the type's own 100 marker and off at any other, so codes with the
// same numbers in other subclasses are ignored. Section settings default to 2 when no 90 follows
// the marker.
void readSunOrSectionSettingsObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state) {
  const bool isSun = type == "SUN";
  if (!isSun && type != "SECTION_SETTINGS") return;
  const std::string_view marker = isSun ? "AcDbSun" : "AcDbSectionSettings";
  std::string handle;
  bool inSubclass = false;
  engine::Sun sun;
  std::int64_t trueColor = -1;
  std::int32_t settings = 2;
  for (const engine::RawGroup& pair : pairs) {
    if (pair.code == 5) {
      handle = pair.value;
    } else if (pair.code == 100) {
      inSubclass = pair.value == marker;
    } else if (inSubclass && isSun) {
      readSunField(sun, trueColor, pair);
    } else if (inSubclass && pair.code == 90) {
      settings = toInt(pair.value);
    }
  }
  // These records are keyed by the normalized handle, so lookups into suns and sectionSettings
  // must normalize too.
  handle = normalizedHandle(handle);
  if (handle.empty()) return;
  if (!isSun) {
    state.sectionSettings[handle] = settings;
    return;
  }
  // trueColor starts at -1, so a color is packed only when a non-negative index or a 421 value is
  // present; a missing or negative index packs as 7.
  if (sun.colorIndex >= 0 || trueColor >= 0) {
    sun.color = engine::packTrueColor(sun.colorIndex < 0 ? 7 : sun.colorIndex, trueColor);
  }
  state.suns[handle] = sun;
}

void readMaterialOrVisualStyleObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state) {
  const bool isMaterial = type == "MATERIAL";
  if (!isMaterial && type != "VISUALSTYLE") return;
  const std::string_view marker = isMaterial ? "AcDbMaterial" : "AcDbVisualStyle";
  std::string handle;
  std::string extensionDictionary;
  bool inApplicationData = false;
  bool inExtensionDictionary = false;
  bool inSubclass = false;
  std::vector<engine::RawGroup> properties;
  std::vector<engine::RawGroup> applicationData;
  for (const engine::RawGroup& pair : pairs) {
    // Once a 1001 pair is seen, every later pair goes to the application data, the 1001 itself
    // included, and never to properties.
    inApplicationData = inApplicationData || pair.code == 1001;
    if (inApplicationData) {
      applicationData.push_back(pair);
    } else if (pair.code == 5) {
      handle = pair.value;
    } else if (pair.code == 102) {
      // A 102 pair opens or closes a group; only inside {ACAD_XDICTIONARY does a 360 name the
      // extension dictionary.
      inExtensionDictionary = pair.value == "{ACAD_XDICTIONARY";
    } else if (pair.code == 360 && inExtensionDictionary) {
      extensionDictionary = pair.value;
    } else if (pair.code == 100) {
      inSubclass = pair.value == marker;
    } else if (inSubclass) {
      properties.push_back(pair);
    }
  }
  if (handle.empty()) return;
  if (isMaterial) {
    state.materials[handle] = {engine::materialFromGroups(properties), std::move(applicationData),
                               std::move(extensionDictionary)};
    return;
  }
  engine::VisualStyle style = engine::visualStyleFromGroups(properties);
  // The flag is read before the style is moved into the map entry.
  const bool formatFlag = style.flag;
  state.visualStyles[handle] = {std::move(style), std::move(extensionDictionary), formatFlag};
}

namespace {

// Walk state. cell counts the 7 pairs, and count280 counts the 280 pairs because only the second
// one is the title flag.
struct TableStyleWalk {
  TableStyleRecord record;
  int cell = -1;  // the cell style being read; -1 before the first
  int count280 = 0;
};

// Cells 0 to 2 map to the three cell styles. Any 7 pair past the third leaves no current cell, so
// that cell's codes are dropped.
TableCellStyleRecord* currentCell(TableStyleWalk& walk) {
  if (walk.cell < 0 || walk.cell > 2) return nullptr;
  return &walk.record.cellStyles[static_cast<std::size_t>(walk.cell)];
}

void readTableStyleField(TableStyleWalk& walk, const engine::RawGroup& pair) {
  TableStyleRecord& record = walk.record;
  // The current cell is taken before the switch; for a 7 pair, the new cell is looked up again
  // after the increment.
  TableCellStyleRecord* cell = currentCell(walk);
  const std::int32_t integer = toInt(pair.value);
  switch (pair.code) {
    case 3: record.description = pair.value; break;
    case 5: record.handle = pair.value; break;
    case 7:
      ++walk.cell;
      // The first 7 also names the record's text style.
      if (record.textStyleName.empty()) record.textStyleName = pair.value;
      if (TableCellStyleRecord* next = currentCell(walk)) next->textStyleName = pair.value;
      break;
    // 40 is taken in any position, so the last one wins.
    case 40: record.horizontalCellMargin = toReal(pair.value); break;
    case 41:
      // 41 and 70 count as record fields only before the first 7 pair; after it they are ignored.
      if (walk.cell == -1) record.verticalCellMargin = toReal(pair.value);
      break;
    case 70:
      if (walk.cell == -1) record.flowDirection = integer;
      break;
    case 62:
      if (cell) cell->color = integer;
      break;
    case 63:
      if (cell) cell->fillColor = integer;
      break;
    case 170:
      if (cell) cell->alignment = integer;
      break;
    case 283:
      if (cell) cell->fillFlag = integer;
      break;
    case 140: record.textHeights.push_back(toReal(pair.value)); break;
    case 274:
    case 275:
      // Border lineweights are kept only within the first cell style.
      if (walk.cell == 0) record.borderLineweights[pair.code == 274 ? 0 : 1] = integer;
      break;
    case 280:
      if (++walk.count280 == 2) record.titleSuppressed = integer;
      break;
    case 281: record.headerSuppressed = integer; break;
    default: break;
  }
}

}  // namespace

void readTableStyleObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state) {
  if (type != "TABLESTYLE") return;
  TableStyleWalk walk;
  std::string application;
  for (const engine::RawGroup& pair : pairs) {
    // Pairs before any 1001 are style fields. After a TORV_TABLESTYLE name, its 1040 and 1070
    // values are kept in order. Other applications' pairs are dropped until the next 1001.
    if (pair.code == 1001) {
      application = pair.value;
    } else if (application == "TORV_TABLESTYLE") {
      if (pair.code == 1040) walk.record.torvReals.push_back(toReal(pair.value));
      if (pair.code == 1070) walk.record.torvIntegers.push_back(toInt(pair.value));
    } else if (application.empty()) {
      readTableStyleField(walk, pair);
    }
  }
  // Records without a handle are dropped; duplicates are all kept, in file order.
  if (!walk.record.handle.empty()) state.tableStyles.push_back(std::move(walk.record));
}

void readMLeaderStyleObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state) {
  if (type != "MLEADERSTYLE") return;
  MLeaderStyleRecord record;
  for (const engine::RawGroup& pair : pairs) {
    switch (pair.code) {
      case 3: record.description = pair.value; break;
      case 5: record.handle = pair.value; break;
      case 42: record.landingGap = toReal(pair.value); break;
      case 43: record.doglegLength = toReal(pair.value); break;
      case 44: record.arrowSize = toReal(pair.value); break;
      case 45: record.textHeight = toReal(pair.value); break;
      case 142: record.scale = toReal(pair.value); break;
      case 170: record.contentType = toInt(pair.value); break;
      case 290: record.enableLanding = toInt(pair.value); break;
      case 291: record.enableDogleg = toInt(pair.value); break;
      // hasDefaultText marks that a 300 was present, even one with empty text.
      case 300:
        record.defaultText = pair.value;
        record.hasDefaultText = true;
        break;
      case 342: record.textStyleHandle = pair.value; break;
      // Codes not read here are kept by number, and a later pair replaces an earlier one of the
      // same code.
      default: record.otherCodes[pair.code] = pair.value; break;
    }
  }
  if (!record.handle.empty()) state.mleaderStyles.push_back(std::move(record));
}

}  // namespace torv::io::dxf
