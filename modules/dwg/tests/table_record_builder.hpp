#pragma once

// Writes the symbol-table records of the reader's tests field by field in
// the layout of each release: registered applications, block headers,
// layers, text styles, linetypes, dimension styles, UCSs and views, with
// their references; the VIEWPORT entity's fields; and a way to build a
// database straight from object records, for releases whose container the
// tests cannot write.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "drawing_builder.hpp"
#include "torv/dwg/database.hpp"
#include "torv/dwg/file_sections.hpp"
#include "torv/dwg/read_result.hpp"
#include "torv/dwg/read_steps.hpp"
#include "torv/dwg/table_record_decoders.hpp"

namespace kdraw::dwg::testing {

// The common object data with extended data, and the owner reference.
inline void writeCommonObjectWithEed(ObjectWriter& w, std::uint64_t handle, DwgVersion version, std::uint64_t owner,
                                     const std::vector<DwgEed>& eed, std::uint32_t reactors = 0) {
  w.data.writeHandle(0, handle);
  writeEed(w.data, eed);
  w.data.writeBitLong(reactors);
  if (version >= DwgVersion::R2004) w.data.writeBit(true);  // no extension dictionary
  if (version >= DwgVersion::R2013) w.data.writeBit(false);
  w.handles.writeHandle(4, owner);
  for (std::uint32_t i = 0; i < reactors; ++i) w.handles.writeHandle(4, 0x900 + i);
  if (version == DwgVersion::R2000) w.handles.writeHandle(3, 0);  // R2000 always has the reference
}

// The start every table record shares: common data, name, entry flags.
inline void writeTableEntryStart(ObjectWriter& w, std::uint64_t handle, const std::string& name, DwgVersion version,
                                 std::uint64_t control, const std::vector<DwgEed>& eed = {}, std::uint32_t reactors = 0) {
  writeCommonObjectWithEed(w, handle, version, control, eed, reactors);
  writeObjectText(w, version, name);
  writeTableEntryFlags(w.data, version);
}

inline Bytes appIdRecord(std::uint64_t handle, const std::string& name, DwgVersion version) {
  ObjectWriter w = writerFor(version);
  writeTableEntryStart(w, handle, name, version, 3);
  w.data.writeBits(0, 8);
  w.handles.writeHandle(5, 0);  // xref block
  return recordBytes(w, 67, version);
}

struct BlockSpec {
  Point3 basePoint;
  std::int16_t insertUnits = 0;  // R2007 and later
  std::string description;
  std::vector<std::uint8_t> insertCounts;  // written without the closing zero
  bool closeInsertCounts = true;
  std::uint32_t previewBytes = 0;
  std::vector<std::uint64_t> owned;  // R2004 and later
};

inline Bytes blockRecord(std::uint64_t handle, const std::string& name, DwgVersion version, const BlockSpec& b = {}) {
  ObjectWriter w = writerFor(version);
  writeTableEntryStart(w, handle, name, version, 1);
  for (int i = 0; i < 5; ++i) w.data.writeBit(false);
  if (version >= DwgVersion::R2004) w.data.writeBitLong(static_cast<std::uint32_t>(b.owned.size()));
  writePoint3(w.data, b.basePoint);
  writeObjectText(w, version, "");  // xref path
  std::uint32_t inserts = 0;
  for (std::uint8_t count : b.insertCounts) {
    w.data.writeBits(count, 8);
    inserts += count;
  }
  if (b.closeInsertCounts) w.data.writeBits(0, 8);
  writeObjectText(w, version, b.description);
  w.data.writeBitLong(b.previewBytes);
  for (std::uint32_t i = 0; i < b.previewBytes; ++i) w.data.writeBits(0x5A, 8);
  if (version >= DwgVersion::R2007) {
    w.data.writeBitShort(static_cast<std::uint16_t>(b.insertUnits));
    w.data.writeBit(true);
    w.data.writeBits(0, 8);
  }
  w.handles.writeHandle(5, 0);  // xref block
  w.handles.writeHandle(3, 0);  // BLOCK
  if (version >= DwgVersion::R2004)
    for (std::uint64_t owned : b.owned) w.handles.writeHandle(3, owned);
  w.handles.writeHandle(3, 0);  // ENDBLK
  for (std::uint32_t i = 0; i < inserts; ++i) w.handles.writeHandle(4, 0);
  w.handles.writeHandle(5, 0);  // layout
  return recordBytes(w, 49, version);
}

struct LayerSpec {
  std::uint16_t flags = 0x10 | 31 << 5;  // plottable, default lineweight
  std::int16_t colorNumber = 7;          // R2000
  std::uint32_t colorValue = 0xC3000007;  // R2004 and later
  std::uint8_t colorNameFlags = 0;        // R2004 and later: names that follow
  std::uint64_t linetype = 0;
  std::uint64_t material = 0;  // R2007 and later
  std::vector<DwgEed> eed;
  std::uint32_t reactors = 0;
};

inline Bytes layerRecordOf(std::uint64_t handle, const std::string& name, DwgVersion version, const LayerSpec& l) {
  ObjectWriter w = writerFor(version);
  writeTableEntryStart(w, handle, name, version, 2, l.eed, l.reactors);
  w.data.writeBitShort(l.flags);
  if (version == DwgVersion::R2000) {
    w.data.writeBitShort(static_cast<std::uint16_t>(l.colorNumber));
  } else {
    w.data.writeBitShort(0);
    w.data.writeBitLong(l.colorValue);
    w.data.writeBits(l.colorNameFlags, 8);
    if (l.colorNameFlags & 1) writeObjectText(w, version, "Brick");
    if (l.colorNameFlags & 2) writeObjectText(w, version, "Book");
  }
  w.handles.writeHandle(5, 0);  // xref block
  w.handles.writeHandle(5, 0);  // plot style
  if (version >= DwgVersion::R2007) w.handles.writeHandle(5, l.material);
  w.handles.writeHandle(5, l.linetype);
  return recordBytes(w, 51, version);
}

struct TextStyleSpec {
  bool shapeFile = false;
  bool vertical = false;
  double fixedHeight = 0;
  double widthFactor = 1;
  double oblique = 0;  // radians
  std::uint8_t generation = 0;
  std::string font = "txt";
  std::string bigFont;
};

inline Bytes textStyleRecord(std::uint64_t handle, const std::string& name, DwgVersion version,
                             const TextStyleSpec& t = {}) {
  ObjectWriter w = writerFor(version);
  writeTableEntryStart(w, handle, name, version, 5);
  w.data.writeBit(t.shapeFile);
  w.data.writeBit(t.vertical);
  w.data.writeBitDouble(t.fixedHeight);
  w.data.writeBitDouble(t.widthFactor);
  w.data.writeBitDouble(t.oblique);
  w.data.writeBits(t.generation, 8);
  w.data.writeBitDouble(2.5);  // last height
  writeObjectText(w, version, t.font);
  writeObjectText(w, version, t.bigFont);
  w.handles.writeHandle(5, 0);  // xref block
  return recordBytes(w, 53, version);
}

struct DashSpec {
  double length = 0;
  LinetypeDash dash;
  std::uint64_t style = 0;  // the shape file or text style
};

struct LinetypeSpec {
  std::string description;
  double patternLength = 0;
  std::vector<DashSpec> dashes;
  std::vector<std::uint8_t> stringsArea;  // padded with zeros to its size
  bool writeStyles = true;  // one style reference per dash
};

// A strings area of the release holding `text` for a text dash of index
// `index`: UTF-16 in 512 bytes from R2007, one byte per character before.
inline std::vector<std::uint8_t> stringsAreaWith(DwgVersion version, std::uint16_t index, const std::string& text) {
  const bool unicode = version >= DwgVersion::R2007;
  std::vector<std::uint8_t> area(unicode ? 512 : 256, 0);
  std::size_t at = unicode ? 2u * index : index;
  for (char c : text) {
    area[at++] = static_cast<std::uint8_t>(c);
    if (unicode) area[at++] = 0;
  }
  return area;
}

inline Bytes linetypeRecord(std::uint64_t handle, const std::string& name, DwgVersion version, const LinetypeSpec& l) {
  ObjectWriter w = writerFor(version);
  writeTableEntryStart(w, handle, name, version, 4);
  writeObjectText(w, version, l.description);
  w.data.writeBitDouble(l.patternLength);
  w.data.writeBits('A', 8);  // alignment
  w.data.writeBits(static_cast<std::uint32_t>(l.dashes.size()), 8);
  bool text = false;
  for (const DashSpec& d : l.dashes) {
    w.data.writeBitDouble(d.length);
    w.data.writeBitShort(d.dash.shapeCode);
    w.data.writeRawDouble(d.dash.xOffset);
    w.data.writeRawDouble(d.dash.yOffset);
    w.data.writeBitDouble(d.dash.scale);
    w.data.writeBitDouble(d.dash.rotation);
    w.data.writeBitShort(d.dash.shapeFlags);
    text = text || (d.dash.shapeFlags & 2) != 0;
  }
  const std::size_t area = version >= DwgVersion::R2007 ? (text ? 512 : 0) : 256;
  writeFixedBytes(w.data, l.stringsArea, area);
  w.handles.writeHandle(5, 0);  // xref block
  if (l.writeStyles)
    for (const DashSpec& d : l.dashes) w.handles.writeHandle(5, d.style);
  return recordBytes(w, 57, version);
}

// The variables of a dimension style in file order, with the release that
// first stores each: 0 all, 1 R2007, 2 R2010. Kinds: 'D' BD, 'B' bit, 'S'
// BS, 'C' colour.
struct DimVariableSpec {
  const char* name;
  char kind;
  int since;
};

inline const std::vector<DimVariableSpec>& dimStyleVariables() {
  static const std::vector<DimVariableSpec> variables = {
      {"DIMSCALE", 'D', 0},  {"DIMASZ", 'D', 0},    {"DIMEXO", 'D', 0},          {"DIMDLI", 'D', 0},
      {"DIMEXE", 'D', 0},    {"DIMRND", 'D', 0},    {"DIMDLE", 'D', 0},          {"DIMTP", 'D', 0},
      {"DIMTM", 'D', 0},     {"DIMFXL", 'D', 1},    {"DIMJOGANG", 'D', 1},       {"DIMTFILL", 'S', 1},
      {"DIMTFILLCLR", 'C', 1}, {"DIMTOL", 'B', 0},  {"DIMLIM", 'B', 0},          {"DIMTIH", 'B', 0},
      {"DIMTOH", 'B', 0},    {"DIMSE1", 'B', 0},    {"DIMSE2", 'B', 0},          {"DIMTAD", 'S', 0},
      {"DIMZIN", 'S', 0},    {"DIMAZIN", 'S', 0},   {"DIMARCSYM", 'S', 1},       {"DIMTXT", 'D', 0},
      {"DIMCEN", 'D', 0},    {"DIMTSZ", 'D', 0},    {"DIMALTF", 'D', 0},         {"DIMLFAC", 'D', 0},
      {"DIMTVP", 'D', 0},    {"DIMTFAC", 'D', 0},   {"DIMGAP", 'D', 0},          {"DIMALTRND", 'D', 0},
      {"DIMALT", 'B', 0},    {"DIMALTD", 'S', 0},   {"DIMTOFL", 'B', 0},         {"DIMSAH", 'B', 0},
      {"DIMTIX", 'B', 0},    {"DIMSOXD", 'B', 0},   {"DIMCLRD", 'C', 0},         {"DIMCLRE", 'C', 0},
      {"DIMCLRT", 'C', 0},   {"DIMADEC", 'S', 0},   {"DIMDEC", 'S', 0},          {"DIMTDEC", 'S', 0},
      {"DIMALTU", 'S', 0},   {"DIMALTTD", 'S', 0},  {"DIMAUNIT", 'S', 0},        {"DIMFRAC", 'S', 0},
      {"DIMLUNIT", 'S', 0},  {"DIMDSEP", 'S', 0},   {"DIMTMOVE", 'S', 0},        {"DIMJUST", 'S', 0},
      {"DIMSD1", 'B', 0},    {"DIMSD2", 'B', 0},    {"DIMTOLJ", 'S', 0},         {"DIMTZIN", 'S', 0},
      {"DIMALTZ", 'S', 0},   {"DIMALTTZ", 'S', 0},  {"DIMUPT", 'B', 0},          {"DIMATFIT", 'S', 0},
      {"DIMFXLON", 'B', 1},  {"DIMTXTDIRECTION", 'B', 2}, {"DIMALTMZF", 'D', 2}, {"DIMMZF", 'D', 2},
      {"DIMLWD", 'S', 0},    {"DIMLWE", 'S', 0},
  };
  return variables;
}

inline bool storesDimVariable(const DimVariableSpec& v, DwgVersion version) {
  return v.since == 0 || (v.since == 1 && version >= DwgVersion::R2007) || (v.since == 2 && version >= DwgVersion::R2010);
}

// The value the fixture writes for variable i: each tells its position.
inline double dimTestValue(std::size_t i, char kind) {
  switch (kind) {
    case 'D': return static_cast<double>(i) + 0.25;
    case 'B': return static_cast<double>(i % 2);
    default: return static_cast<double>(i);
  }
}

struct DimStyleSpec {
  std::string post = "<>mm";
  std::string altPost;
  // DIMTXSTY, DIMLDRBLK, DIMBLK, DIMBLK1, DIMBLK2, then from R2007 DIMLTYPE,
  // DIMLTEX1, DIMLTEX2.
  std::array<std::uint64_t, 8> handles{};
  std::vector<DwgEed> eed;
  std::size_t handleCount = 8;  // from R2007: how many of the eight are written
  // Colours written instead of the test value: the BS of R2000, else the value.
  std::map<std::string, std::uint32_t> colours;
};

inline Bytes dimStyleRecord(std::uint64_t handle, const std::string& name, DwgVersion version,
                            const DimStyleSpec& d = {}) {
  ObjectWriter w = writerFor(version);
  writeTableEntryStart(w, handle, name, version, 6, d.eed);
  writeObjectText(w, version, d.post);
  writeObjectText(w, version, d.altPost);
  const std::vector<DimVariableSpec>& variables = dimStyleVariables();
  for (std::size_t i = 0; i < variables.size(); ++i) {
    const DimVariableSpec& v = variables[i];
    if (!storesDimVariable(v, version)) continue;
    const double value = dimTestValue(i, v.kind);
    switch (v.kind) {
      case 'D': w.data.writeBitDouble(value); break;
      case 'B': w.data.writeBit(value != 0); break;
      case 'S': w.data.writeBitShort(static_cast<std::uint16_t>(value)); break;
      default: {
        const auto given = d.colours.find(v.name);
        if (version == DwgVersion::R2000) {
          w.data.writeBitShort(static_cast<std::uint16_t>(given != d.colours.end() ? given->second : value));
        } else {
          w.data.writeBitShort(0);
          w.data.writeBitLong(given != d.colours.end() ? given->second : 0xC3000000u | static_cast<std::uint32_t>(value));
          w.data.writeBits(0, 8);
        }
      }
    }
  }
  w.data.writeBit(false);
  w.handles.writeHandle(5, 0);  // xref block
  const std::size_t count = version >= DwgVersion::R2007 ? d.handleCount : 5;
  for (std::size_t i = 0; i < count; ++i) w.handles.writeHandle(5, d.handles[i]);
  return recordBytes(w, 69, version);
}

struct UcsSpec {
  Point3 origin;
  Point3 xAxis{1, 0, 0};
  Point3 yAxis{0, 1, 0};
  double elevation = 0;
  std::int16_t orthoViewType = 0;
  std::vector<DwgEed> eed;
};

inline Bytes ucsRecord(std::uint64_t handle, const std::string& name, DwgVersion version, const UcsSpec& u = {}) {
  ObjectWriter w = writerFor(version);
  writeTableEntryStart(w, handle, name, version, 7, u.eed);
  writePoint3(w.data, u.origin);
  writePoint3(w.data, u.xAxis);
  writePoint3(w.data, u.yAxis);
  w.data.writeBitDouble(u.elevation);
  w.data.writeBitShort(static_cast<std::uint16_t>(u.orthoViewType));
  w.data.writeBitShort(0);
  w.handles.writeHandle(5, 0);  // xref block
  w.handles.writeHandle(5, 0);  // base UCS
  w.handles.writeHandle(5, 0);  // named UCS
  return recordBytes(w, 63, version);
}

struct ViewSpec {
  double height = 1;
  double width = 1;
  Point2 center;
  Point3 target;
  Point3 direction{0, 0, 1};
  double twist = 0;  // radians
  double lens = 50;
  double frontClip = 0;
  double backClip = 0;
  std::array<bool, 4> modeBits{};  // as stored
  std::uint8_t renderMode = 0;
  bool paperSpace = false;
  bool hasUcs = false;
  Point3 ucsOrigin;
  Point3 ucsXAxis{1, 0, 0};
  Point3 ucsYAxis{0, 1, 0};
  double ucsElevation = 0;
  std::int16_t ucsOrthoViewType = 0;
  bool cameraPlottable = false;
  std::uint64_t baseUcs = 0;
  std::vector<DwgEed> eed;
  bool omitTexts = false;  // no name, no colour name: from R2007 no string stream at all
};

inline Bytes viewRecord(std::uint64_t handle, const std::string& name, DwgVersion version, const ViewSpec& v = {}) {
  ObjectWriter w = writerFor(version);
  if (v.omitTexts) {
    writeCommonObjectWithEed(w, handle, version, 6, v.eed);
    writeTableEntryFlags(w.data, version);
  } else {
    writeTableEntryStart(w, handle, name, version, 6, v.eed);
  }
  BitWriter& d = w.data;
  d.writeBitDouble(v.height);
  d.writeBitDouble(v.width);
  d.writeRawDouble(v.center.x);
  d.writeRawDouble(v.center.y);
  writePoint3(d, v.target);
  writePoint3(d, v.direction);
  d.writeBitDouble(v.twist);
  d.writeBitDouble(v.lens);
  d.writeBitDouble(v.frontClip);
  d.writeBitDouble(v.backClip);
  for (bool bit : v.modeBits) d.writeBit(bit);
  d.writeBits(v.renderMode, 8);
  if (version >= DwgVersion::R2007) {
    d.writeBit(true);
    d.writeBits(1, 8);
    d.writeBitDouble(0.5);
    d.writeBitDouble(0.25);
    d.writeBitShort(0);
    d.writeBitLong(0xC2102030u);
    d.writeBits(v.omitTexts ? 0 : 1, 8);
    if (!v.omitTexts) writeObjectText(w, version, "Ambient");
  }
  d.writeBit(v.paperSpace);
  d.writeBit(v.hasUcs);
  if (v.hasUcs) {
    writePoint3(d, v.ucsOrigin);
    writePoint3(d, v.ucsXAxis);
    writePoint3(d, v.ucsYAxis);
    d.writeBitDouble(v.ucsElevation);
    d.writeBitShort(static_cast<std::uint16_t>(v.ucsOrthoViewType));
  }
  if (version >= DwgVersion::R2007) d.writeBit(v.cameraPlottable);
  w.handles.writeHandle(5, 0);  // xref block
  if (version >= DwgVersion::R2007)
    for (int i = 0; i < 3; ++i) w.handles.writeHandle(5, 0);  // background, visual style, sun
  if (v.hasUcs) {
    w.handles.writeHandle(5, v.baseUcs);
    w.handles.writeHandle(5, 0);  // named UCS
  }
  return recordBytes(w, 61, version);
}

struct ViewportSpec {
  Point3 center;
  double width = 1;
  double height = 1;
  Point3 target;
  Point3 direction{0, 0, 1};
  double twist = 0;  // radians
  double viewHeight = 1;
  double lens = 50;
  double snapAngle = 0;  // radians
  Point2 viewCenter;
  std::uint32_t frozenCount = 0;
  std::uint32_t status = 0;
  std::uint8_t renderMode = 0;  // R2007 and later from here on
  Point3 ucsOrigin;
  double elevation = 0;
  std::int16_t shadePlotMode = 0;
};

inline std::function<void(BitWriter&)> viewportFields(const ViewportSpec& v, DwgVersion version) {
  return [v, version](BitWriter& d) {
    writePoint3(d, v.center);
    d.writeBitDouble(v.width);
    d.writeBitDouble(v.height);
    writePoint3(d, v.target);
    writePoint3(d, v.direction);
    d.writeBitDouble(v.twist);
    d.writeBitDouble(v.viewHeight);
    d.writeBitDouble(v.lens);
    d.writeBitDouble(0);  // front clip
    d.writeBitDouble(0);  // back clip
    d.writeBitDouble(v.snapAngle);
    writeRawDoublePair(d, v.viewCenter.x, v.viewCenter.y);
    writeRawDoublePair(d, 0, 0);  // snap base
    writeRawDoublePair(d, 0.5, 0.5);  // snap spacing
    writeRawDoublePair(d, 2, 2);      // grid spacing
    d.writeBitShort(100);  // circle zoom
    if (version >= DwgVersion::R2007) d.writeBitShort(5);
    d.writeBitLong(v.frozenCount);
    d.writeBitLong(v.status);
    if (version < DwgVersion::R2007) {
      writeCodePageText(d, "monochrome.ctb");  // the plot style sheet, not read
      return;
    }
    d.writeBits(v.renderMode, 8);
    d.writeBit(true);   // UCS at origin
    d.writeBit(false);  // UCS per viewport
    writePoint3(d, v.ucsOrigin);
    writePoint3(d, {1, 0, 0});
    writePoint3(d, {0, 1, 0});
    d.writeBitDouble(v.elevation);
    d.writeBitShort(1);  // UCS ortho type
    d.writeBitShort(static_cast<std::uint16_t>(v.shadePlotMode));
  };
}

// The references after a viewport's layer: the frozen layers, then the
// tail of its release, whose third last is the visual style from R2007.
inline std::vector<std::uint64_t> viewportHandles(const std::vector<std::uint64_t>& frozen, DwgVersion version,
                                                  std::uint64_t visualStyle = 0) {
  std::vector<std::uint64_t> refs = frozen;
  const std::size_t tail = version >= DwgVersion::R2007 ? 7 : (version == DwgVersion::R2000 ? 4 : 3);
  for (std::size_t i = 0; i < tail; ++i) refs.push_back(version >= DwgVersion::R2007 && i == tail - 3 ? visualStyle : 0);
  return refs;
}

// Extended data of one application: items already encoded.
inline DwgEed eedOf(std::uint64_t app, std::vector<std::uint8_t> bytes) {
  DwgEed eed;
  eed.appHandle = app;
  eed.bytes = std::move(bytes);
  return eed;
}

// Builds a database straight from the records, as the R2000 and R2004
// family paths do after their container: the objects stream and the
// object map of the release.
inline bool buildFromRecords(const std::vector<DrawingObject>& objects, DwgVersion version, Database& db,
                             DwgReadResult& result, SymbolNames& names, const DwgClasses* classes = nullptr) {
  std::vector<MapEntry> map;
  const Bytes stream = objectsSection(objects, map);
  const Bytes handles = objectMapSection(map);
  return buildDatabase(db, stream, handles, classes, version, result, names);
}

}  // namespace kdraw::dwg::testing
