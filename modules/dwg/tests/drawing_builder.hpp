#pragma once

// Writes object records, object maps and whole drawings for the reader's
// tests: records in the framing of each release (R2000 to R2007: MS, BS
// type, RL data bits; R2010 on: MS, MC handle bits, the object type form)
// with their CRC, entities with their common entity data, symbol-table
// records, object-map pages, and R2000 and R2004 files holding them.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dwg_file_builder.hpp"
#include "torv/dwg/bit_writer.hpp"
#include "torv/dwg/field_writers.hpp"
#include "torv/dwg/object_reader.hpp"
#include "torv/dwg/object_record.hpp"
#include "torv/dwg/version.hpp"

namespace kdraw::dwg::testing {

// ---- Records ----

inline void putModularShort(Bytes& out, std::uint64_t size) {
  while (size > 0x7FFF) {
    out.push_back(static_cast<std::uint8_t>(size & 0xFF));
    out.push_back(static_cast<std::uint8_t>(((size >> 8) & 0x7F) | 0x80));
    size >>= 15;
  }
  out.push_back(static_cast<std::uint8_t>(size & 0xFF));
  out.push_back(static_cast<std::uint8_t>(size >> 8));
}

inline void putCrc(Bytes& out) {
  const std::uint16_t crc = crc16(out.data(), out.size(), 0xC0C1);
  out.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  out.push_back(static_cast<std::uint8_t>(crc >> 8));
}

// R2000 to R2007 framing: MS size, then BS type, RL data bits (counted from
// the type), the data (for R2007 with its string stream and flag bit) and
// the handle stream, padded with zeros to a byte, and the CRC.
inline Bytes earlierRecordBytes(const BitWriter& data, const BitWriter& handles, std::int32_t type) {
  BitWriter body;
  body.writeBitShort(static_cast<std::uint16_t>(type));
  const std::uint64_t dataBits = body.bitCount + 32 + data.bitCount;
  body.writeBits(__builtin_bswap32(static_cast<std::uint32_t>(dataBits)), 32);
  body.appendBits(data);
  body.appendBits(handles);
  while (body.bitCount % 8 != 0) body.writeBit(false);
  Bytes out;
  putModularShort(out, body.bytes.size());
  out.insert(out.end(), body.bytes.begin(), body.bytes.end());
  putCrc(out);
  return out;
}

// The record of an object writer's streams in the framing of the release.
inline Bytes recordBytes(const ObjectWriter& w, std::int32_t type, DwgVersion version) {
  const std::uint8_t form = type >= 0x1F0 && type < 0x2F0 ? 1 : (type > 255 ? 2 : 0);
  if (version >= DwgVersion::R2010) return serializeObjectRecord(finishObjectRecord(w, type, form, true));
  if (version == DwgVersion::R2007) {
    const ObjectRecord record = finishObjectRecord(w, type, form, true);
    return earlierRecordBytes(record.data, record.handles, type);
  }
  return earlierRecordBytes(w.data, w.handles, type);
}

// An object writer for the release: texts go to the string stream from R2007.
inline ObjectWriter writerFor(DwgVersion version) {
  ObjectWriter w;
  w.isR2013OrLater = version >= DwgVersion::R2013;
  return w;
}

// A text of an object: TV in the data stream before R2007, TU in the string
// stream from R2007.
inline void writeObjectText(ObjectWriter& w, DwgVersion version, const std::string& ascii) {
  if (version >= DwgVersion::R2007) {
    writeText(w, std::vector<std::uint16_t>(ascii.begin(), ascii.end()));
  } else {
    writeCodePageText(w.data, ascii);
  }
}

// ---- Entities ----

struct EntitySpec {
  std::uint64_t handle = 0x100;
  std::uint8_t entityMode = 2;  // 0 owned by `owner`, 1 paper space, 2 model space
  std::uint64_t owner = 0;
  std::vector<std::uint64_t> reactors;
  std::uint64_t xdictionary = 0;  // 0: none (R2000 always writes the reference)
  bool noLinks = true;            // R2000
  std::uint64_t previous = 0;     // R2000 without no-links
  std::uint64_t next = 0;
  std::uint16_t color = 256;    // the colour BS as written
  std::uint32_t trueColor = 0;  // follows when the BS has bit 15
  double linetypeScale = 1.0;
  std::uint8_t linetypeFlags = 0;
  std::uint8_t materialFlags = 0;  // R2007+
  std::uint8_t lineweightIndex = 29;
  std::vector<DwgEed> eed;
  // A graphics block that claims this many bytes; at most 16 of them are
  // written, so that a claim beyond them reads into the fields after it.
  std::optional<std::uint64_t> graphicsBytes;
  std::uint64_t layer = 0x10;
  std::uint64_t linetype = 0;  // written with linetype flags 3
  std::uint64_t material = 0;  // written with material flags 3
  std::vector<std::uint64_t> moreHandles;  // the entity's own references after those
};

inline void writeGraphics(BitWriter& out, std::uint64_t bytes, DwgVersion version) {
  out.writeBit(true);
  if (version >= DwgVersion::R2010) {
    unsigned count = 0;
    for (std::uint64_t rest = bytes; rest != 0; rest >>= 8) ++count;
    out.writeBits(count, 3);
    for (unsigned i = 0; i < count; ++i) out.writeBits((bytes >> (8 * i)) & 0xFF, 8);
  } else {
    out.writeBits(__builtin_bswap32(static_cast<std::uint32_t>(bytes)), 32);
  }
  for (std::uint64_t i = 0; i < bytes && i < 16; ++i) out.writeBits(0xA5, 8);
}

// The common entity data, from the own handle to the lineweight index.
inline void writeCommonEntityData(ObjectWriter& w, const EntitySpec& e, DwgVersion version) {
  BitWriter& d = w.data;
  d.writeHandle(0, e.handle);
  writeEed(d, e.eed);
  if (e.graphicsBytes)
    writeGraphics(d, *e.graphicsBytes, version);
  else
    d.writeBit(false);
  d.writeBits(e.entityMode, 2);
  d.writeBitLong(static_cast<std::uint32_t>(e.reactors.size()));
  if (version >= DwgVersion::R2004) {
    d.writeBit(e.xdictionary == 0);
    if (version >= DwgVersion::R2013) d.writeBit(false);
    d.writeBitShort(e.color);
    if (e.color & 0x8000) d.writeBitLong(e.trueColor);
    if (e.color & 0x2000) d.writeBitLong(0);
    d.writeBitDouble(e.linetypeScale);
    d.writeBits(e.linetypeFlags, 2);
    d.writeBits(0, 2);  // plot style by layer
    if (version >= DwgVersion::R2007) {
      d.writeBits(e.materialFlags, 2);
      d.writeBits(0, 8);  // shadow flags
    }
    if (version >= DwgVersion::R2010) d.writeBits(0, 3);
  } else {
    d.writeBit(e.noLinks);
    d.writeBitShort(e.color);
    d.writeBitDouble(e.linetypeScale);
    d.writeBits(e.linetypeFlags, 2);
    d.writeBits(0, 2);
  }
  d.writeBitShort(0);  // visible
  d.writeBits(e.lineweightIndex, 8);
}

inline void writeEntityHandles(ObjectWriter& w, const EntitySpec& e, DwgVersion version) {
  BitWriter& h = w.handles;
  if (e.entityMode == 0) h.writeHandle(4, e.owner);
  for (std::uint64_t reactor : e.reactors) h.writeHandle(4, reactor);
  if (e.xdictionary != 0 || version == DwgVersion::R2000) h.writeHandle(3, e.xdictionary);
  if (version == DwgVersion::R2000 && !e.noLinks) {
    h.writeHandle(4, e.previous);
    h.writeHandle(4, e.next);
  }
  h.writeHandle(5, e.layer);
  if (e.linetypeFlags == 3) h.writeHandle(5, e.linetype);
  if (e.materialFlags == 3 && version >= DwgVersion::R2007) h.writeHandle(5, e.material);
  for (std::uint64_t more : e.moreHandles) h.writeHandle(5, more);
}

// A whole entity record: common data, the class's fields, the references.
inline Bytes entityRecord(const EntitySpec& e, std::int32_t type, DwgVersion version,
                          const std::function<void(BitWriter&)>& fields) {
  ObjectWriter w = writerFor(version);
  writeCommonEntityData(w, e, version);
  if (fields) fields(w.data);
  writeEntityHandles(w, e, version);
  return recordBytes(w, type, version);
}

inline std::function<void(BitWriter&)> lineFields(Point3 start, Point3 end) {
  return [start, end](BitWriter& d) {
    d.writeBit(start.z == 0 && end.z == 0);
    d.writeRawDouble(start.x);
    writeDefaultedDouble(d, end.x, start.x);
    d.writeRawDouble(start.y);
    writeDefaultedDouble(d, end.y, start.y);
    if (start.z != 0 || end.z != 0) {
      d.writeRawDouble(start.z);
      writeDefaultedDouble(d, end.z, start.z);
    }
    writeThickness(d, 0.0);
    writeExtrusion(d, 0, 0, 1);
  };
}

inline std::function<void(BitWriter&)> circleFields(Point3 center, double radius) {
  return [center, radius](BitWriter& d) {
    writePoint3(d, center);
    d.writeBitDouble(radius);
    writeThickness(d, 0.0);
    writeExtrusion(d, 0, 0, 1);
  };
}

// ---- Non-graphical objects ----

// The common object data of `writeObjectStart` for any release, then owner
// and reactors in the handle stream.
inline void writeCommonObject(ObjectWriter& w, std::uint64_t handle, DwgVersion version, std::uint64_t owner = 0) {
  w.data.writeHandle(0, handle);
  w.data.writeBitShort(0);  // no extended data
  w.data.writeBitLong(0);   // no reactors
  if (version >= DwgVersion::R2004) w.data.writeBit(true);  // no extension dictionary
  if (version >= DwgVersion::R2013) w.data.writeBit(false);
  w.handles.writeHandle(4, owner);
}

// An object of the type with the common object data and nothing else.
inline Bytes plainObjectRecord(std::uint64_t handle, std::int32_t type, DwgVersion version) {
  ObjectWriter w = writerFor(version);
  writeCommonObject(w, handle, version);
  return recordBytes(w, type, version);
}

inline void writeTableEntryFlags(BitWriter& d, DwgVersion version) {
  d.writeBit(false);
  if (version < DwgVersion::R2007) d.writeBitShort(0);
  d.writeBit(false);
}

// A LAYER record: thawed, on, plottable, default lineweight, the colour.
inline Bytes layerRecord(std::uint64_t handle, const std::string& name, std::int16_t color, DwgVersion version,
                         std::uint64_t control = 2, std::uint64_t linetype = 0x15) {
  ObjectWriter w = writerFor(version);
  writeCommonObject(w, handle, version, control);
  writeObjectText(w, version, name);
  writeTableEntryFlags(w.data, version);
  w.data.writeBitShort(static_cast<std::uint16_t>(0x10 | 31 << 5));
  if (version == DwgVersion::R2000) {
    w.data.writeBitShort(static_cast<std::uint16_t>(color));
  } else {
    w.data.writeBitShort(0);
    w.data.writeBitLong(0xC3000000u | static_cast<std::uint8_t>(color));
    w.data.writeBits(0, 8);
  }
  w.handles.writeHandle(5, 0);  // xref block
  w.handles.writeHandle(5, 0);  // plot style
  if (version >= DwgVersion::R2007) w.handles.writeHandle(5, 0);  // material
  w.handles.writeHandle(5, linetype);
  return recordBytes(w, 51, version);
}

// A BLOCK_HEADER record of a block that owns no entity through the record.
inline Bytes blockHeaderRecord(std::uint64_t handle, const std::string& name, DwgVersion version,
                               std::uint64_t control = 1) {
  ObjectWriter w = writerFor(version);
  writeCommonObject(w, handle, version, control);
  writeObjectText(w, version, name);
  writeTableEntryFlags(w.data, version);
  for (int i = 0; i < 5; ++i) w.data.writeBit(false);  // anonymous, attributes, xref, overlaid, loaded
  if (version >= DwgVersion::R2004) w.data.writeBitLong(0);  // owned objects
  writePoint3(w.data, {0, 0, 0});
  writeObjectText(w, version, "");  // xref path
  w.data.writeBits(0, 8);           // no insert counts
  writeObjectText(w, version, "");  // description
  w.data.writeBitLong(0);           // no preview
  if (version >= DwgVersion::R2007) {
    w.data.writeBitShort(0);
    w.data.writeBit(true);
    w.data.writeBits(0, 8);
  }
  w.handles.writeHandle(5, 0);  // xref block
  w.handles.writeHandle(3, 0);  // BLOCK
  w.handles.writeHandle(3, 0);  // ENDBLK
  w.handles.writeHandle(5, 0);  // layout
  return recordBytes(w, 49, version);
}

// A MATERIAL object of R2010 and later with every colour and map at its
// plainest: methods 0, procedural maps.
inline Bytes materialRecord(std::uint64_t handle, const std::string& name, std::int32_t type, DwgVersion version) {
  ObjectWriter w = writerFor(version);
  writeCommonObject(w, handle, version, 0x0C);
  writeText(w, std::vector<std::uint16_t>(name.begin(), name.end()));
  writeText(w, {});
  const auto colour = [&w] {
    w.data.writeBits(0, 8);
    w.data.writeBitDouble(1.0);
  };
  const auto map = [&w] {
    w.data.writeBitDouble(1.0);
    w.data.writeBits(0, 24);  // projection, tiling, auto transform
    for (int i = 0; i < 16; ++i) w.data.writeBitDouble(i % 5 == 0 ? 1.0 : 0.0);
    w.data.writeBits(0, 8);  // procedural: no file name
  };
  colour();
  colour();
  map();
  colour();
  map();
  w.data.writeBitDouble(0.5);
  map();
  w.data.writeBitDouble(1.0);
  map();
  map();
  w.data.writeBitDouble(1.0);
  map();
  for (int i = 0; i < 3; ++i) w.data.writeBitDouble(0.0);
  w.data.writeBitLong(0);
  w.data.writeBitLong(127);
  w.data.writeBitShort(0);
  return recordBytes(w, type, version);
}

// ---- Object map and drawings ----

struct MapEntry {
  std::uint64_t handle = 0;
  std::uint64_t offset = 0;
};

inline void putMapModularChar(Bytes& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

inline void putMapSignedModularChar(Bytes& out, std::int64_t value) {
  std::uint64_t magnitude = value < 0 ? static_cast<std::uint64_t>(-value) : static_cast<std::uint64_t>(value);
  while (magnitude >= 0x40) {
    out.push_back(static_cast<std::uint8_t>(0x80 | (magnitude & 0x7F)));
    magnitude >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(magnitude | (value < 0 ? 0x40 : 0)));
}

inline void putMapPage(Bytes& out, const Bytes& entries) {
  const std::size_t start = out.size();
  const std::uint64_t size = entries.size() + 2;
  out.push_back(static_cast<std::uint8_t>(size >> 8));
  out.push_back(static_cast<std::uint8_t>(size & 0xFF));
  out.insert(out.end(), entries.begin(), entries.end());
  const std::uint16_t crc = crc16(out.data() + start, out.size() - start, 0xC0C1);
  out.push_back(static_cast<std::uint8_t>(crc >> 8));
  out.push_back(static_cast<std::uint8_t>(crc & 0xFF));
}

// Pages in the given order, each started again from handle 0 and offset 0
// and ended once its entries pass `pageBytes`; then the empty page.
inline Bytes objectMapSection(const std::vector<MapEntry>& entries, std::size_t pageBytes = 2000) {
  Bytes out;
  Bytes page;
  std::uint64_t handle = 0;
  std::int64_t offset = 0;
  for (const MapEntry& e : entries) {
    if (page.size() >= pageBytes) {
      putMapPage(out, page);
      page.clear();
      handle = 0;
      offset = 0;
    }
    putMapModularChar(page, e.handle - handle);
    putMapSignedModularChar(page, static_cast<std::int64_t>(e.offset) - offset);
    handle = e.handle;
    offset = static_cast<std::int64_t>(e.offset);
  }
  if (!page.empty()) putMapPage(out, page);
  putMapPage(out, {});
  return out;
}

struct DrawingObject {
  std::uint64_t handle = 0;
  Bytes record;
};

// The records back to back after `prefix` bytes; their map entries by
// handle.
inline std::vector<MapEntry> layOutObjects(const std::vector<DrawingObject>& objects, std::uint64_t prefix,
                                           Bytes& stream) {
  std::vector<MapEntry> map;
  for (const DrawingObject& o : objects) {
    map.push_back({o.handle, prefix + stream.size()});
    stream.insert(stream.end(), o.record.begin(), o.record.end());
  }
  std::sort(map.begin(), map.end(), [](const MapEntry& a, const MapEntry& b) { return a.handle < b.handle; });
  return map;
}

// An R2000 file: the locators, the objects (the map holds file offsets), a
// header-variables section, the CLASSES section and the object map.
inline Bytes r2000Drawing(const std::vector<DrawingObject>& objects, const std::vector<ClassSpec>& classes = {}) {
  const std::uint64_t prefix = 25 + 9 * 3;
  Bytes stream;
  const std::vector<MapEntry> map = layOutObjects(objects, prefix, stream);
  const Bytes header(32, 0);
  const Bytes classBytes = classesSection(r2000ClassRecords(classes), 0, 8);
  const Bytes mapBytes = objectMapSection(map);
  std::uint32_t address = static_cast<std::uint32_t>(prefix + stream.size());
  std::vector<Locator> locators;
  for (const auto& [number, bytes] : {std::pair<std::uint8_t, const Bytes*>{0, &header}, {1, &classBytes}, {2, &mapBytes}}) {
    locators.push_back({number, address, static_cast<std::uint32_t>(bytes->size())});
    address += static_cast<std::uint32_t>(bytes->size());
  }
  Bytes out = r2000Header(locators, 3);
  out.insert(out.end(), stream.begin(), stream.end());
  for (const Bytes* part : {&header, &classBytes, &mapBytes}) out.insert(out.end(), part->begin(), part->end());
  return out;
}

// The objects stream of the R2004 family: its four-byte start, then the records.
inline Bytes objectsSection(const std::vector<DrawingObject>& objects, std::vector<MapEntry>& map) {
  Bytes stream = {0xCA, 0x0D, 0x00, 0x00};
  Bytes records;
  map = layOutObjects(objects, 4, records);
  stream.insert(stream.end(), records.begin(), records.end());
  return stream;
}

// A file of the R2004 family with the objects, the object map and, when
// there are classes, the CLASSES section, in stored (not compressed) pages
// unless asked otherwise.
inline Bytes r2004Drawing(const std::vector<DrawingObject>& objects, const std::vector<ClassSpec>& classes = {},
                          const std::string& magic = "AC1018", bool compressed = false) {
  std::vector<MapEntry> map;
  std::vector<SectionSpec> sections = {{"AcDb:AcDbObjects", objectsSection(objects, map), compressed},
                                       {"AcDb:Handles", objectMapSection(map), compressed}};
  if (!classes.empty()) {
    const auto maximum = static_cast<std::int16_t>(classes.back().number);
    const bool inlineNames = magic == "AC1018";
    BitWriter records = laterClassRecords(classes, maximum, inlineNames);
    if (!inlineNames) {
      for (const ClassSpec& c : classes) {  // from R2007 the names follow the records
        writeUnicodeText(records, "ObjectDBX Classes");
        writeUnicodeText(records, "AcDb" + c.dxfName);
        writeUnicodeText(records, c.dxfName);
      }
    }
    sections.push_back(
        {"AcDb:Classes", classesSection(records, inlineNames ? 4 : 0, inlineNames ? 8 : 26), compressed});
  }
  R2004FileBuilder builder;
  builder.magic = magic;
  return builder.build(sections);
}

}  // namespace kdraw::dwg::testing
