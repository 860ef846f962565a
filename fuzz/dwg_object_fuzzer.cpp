// Feeds arbitrary bytes to the DWG object-map reader and the entity
// dispatch, names and places every entity that comes out, decodes the same
// objects as symbol-table records, views and UCSs and files them, then
// builds a database from the map and the objects, and checks what must hold
// for any input.
//
// Input: byte 0 picks the release (modulo 6: R2000 to R2018), bit 0 of
// byte 1 hands the dispatch a class list of entity classes, bytes 2 and 3
// (lowest first) give the length of the object map that follows; the rest
// is the objects stream. Every offset of the map that lies inside the
// stream, and the first 64 bytes of it, are decoded as objects.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "torv/dwg/database.hpp"
#include "torv/dwg/database_building.hpp"
#include "torv/dwg/dim_style_decoder.hpp"
#include "torv/dwg/entity_decoding.hpp"
#include "torv/dwg/entity_references.hpp"
#include "torv/dwg/file_sections.hpp"
#include "torv/dwg/object_frame.hpp"
#include "torv/dwg/object_map.hpp"
#include "torv/dwg/read_result.hpp"
#include "torv/dwg/read_steps.hpp"
#include "torv/dwg/table_record_decoders.hpp"
#include "torv/dwg/table_record_filing.hpp"
#include "torv/dwg/view_records.hpp"

namespace {

using namespace kdraw;
using namespace kdraw::dwg;

constexpr std::uint64_t kLeadingOffsets = 64;

void require(bool holds) {
  if (!holds) __builtin_trap();
}

DwgClasses entityClasses() {
  DwgClasses classes;
  classes.ok = true;
  for (const char* name : {"HATCH", "REGION", "MESH", "PLANESURFACE", "LIGHT", "ARC_DIMENSION", "ACAD_PROXY_ENTITY"}) {
    DwgClass c;
    c.dxfName = name;
    c.isEntity = true;
    c.itemClassId = 0x1F2;
    classes.classes.push_back(c);
  }
  return classes;
}

// What the dispatch hands back is consistent with the frame it read.
void checkDecoded(const DecodedEntity& d, const std::uint8_t* objects, std::uint64_t size, std::uint64_t offset,
                  DwgVersion version) {
  if (!d.isEntity) require(!d.decoded && !d.entity);
  if (d.decoded && !d.isVertex) require(d.entity != nullptr && d.entity->handle == d.handle);
  const ObjectFrame frame = readObjectFrame(objects, size, offset, version);
  if (!frame.ok) require(!d.isEntity);
  if (frame.ok) require(d.handleRefs.size() <= frame.handleBits / 8);
  require(d.common.extendedData.size() <= 256);
}

// Names and places the entity as the object pass would, with names made
// from the handles the object map lists.
void place(Database& db, DecodedEntity& d, const SymbolNames& names, DwgReadResult& result, bool unicode) {
  if (!d.decoded || !d.entity) return;
  nameEntityReferences(*d.entity, d, names, result);
  trueColorFromAcadEed(*d.entity, d.common.extendedData, 0x12);
  for (XdataApp& app : xdataAppsFromEed(d.common.extendedData, names.layers, unicode, &names.layers))
    d.entity->xdata.push_back(std::move(app));
  require(placeEntity(db, names, d) != nullptr);
}

// A decoded record is consistent with what it claims, and files into the
// database without harm.
void checkTableRecord(Database& db, const DecodedTableRecord& r) {
  if (!r.ok) return;
  require(r.dataEnd == r.expectedEnd);
  require(r.kind != tablekind::none);
  require(!r.name.empty() || (r.kind == tablekind::textStyle && r.isShapeFile));
  require(r.dashes.size() == r.dashLengths.size() && r.dashes.size() <= 255);
  require(r.stringsArea.size() == 0 || r.stringsArea.size() == 256 || r.stringsArea.size() == 512);
  require(r.shapeStyleHandles.empty() || r.shapeStyleHandles.size() == r.dashes.size());
  for (const LinetypeDash& dash : r.dashes) (void)linetypeDashText(r.stringsArea, dash.shapeCode);
  addTableRecord(db, r);
}

void decodeRecordsAt(Database& db, const std::uint8_t* objects, std::uint64_t size, std::uint64_t offset,
                     DwgVersion version) {
  checkTableRecord(db, decodeTableRecord(objects, size, offset, version));
  require(readLayerHandles(objects, size, offset, version).eed.size() <= 256);
  const DimStyleRefs refs = readDimStyleHandles(objects, size, offset, version);
  require(refs.eed.size() <= 256);
  const DecodedView view = decodeView(objects, size, offset, version);
  require(!view.ok || (!view.name.empty() && view.eed.size() <= 256));
  const DecodedUcs ucs = decodeUcs(objects, size, offset, version);
  require(!ucs.ok || !ucs.name.empty());
  std::uint64_t handle = 0;
  std::string name;
  require(!decodeAppId(objects, size, offset, version, handle, name) || !name.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  static const DwgVersion kVersions[] = {DwgVersion::R2000, DwgVersion::R2004, DwgVersion::R2007,
                                         DwgVersion::R2010, DwgVersion::R2013, DwgVersion::R2018};
  static const DwgClasses kClasses = entityClasses();
  const DwgVersion version = kVersions[data[0] % 6];
  const DwgClasses* classes = (data[1] & 1) ? &kClasses : nullptr;
  const std::size_t rest = size - 4;
  std::size_t mapLength = static_cast<std::size_t>(data[2]) | static_cast<std::size_t>(data[3]) << 8;
  if (mapLength > rest) mapLength = rest;
  const std::uint8_t* mapBytes = data + 4;
  const std::uint8_t* objects = mapBytes + mapLength;
  const std::uint64_t objectsSize = rest - mapLength;

  const ObjectMap map = readObjectMap(mapBytes, mapLength);
  require(!map.ok || !map.entries.empty());
  require(map.entries.size() <= mapLength / 2);

  SymbolNames names;
  for (const ObjectMapEntry& e : map.entries) {
    const std::string name = std::to_string(e.handle);
    names.layers.emplace(e.handle, name);
    names.blocks.emplace(e.handle + 1, e.handle % 3 == 0 ? "*Paper_Space" : name);
    names.textStyles.emplace(e.handle, name);
    names.linetypes.emplace(e.handle + 2, name);
  }
  std::vector<std::uint64_t> offsets;
  for (std::uint64_t o = 0; o < kLeadingOffsets && o < objectsSize; ++o) offsets.push_back(o);
  for (const ObjectMapEntry& e : map.entries)
    if (e.offset < objectsSize) offsets.push_back(e.offset);

  Database db;
  Block block;
  block.name = "7";
  db.blocks.put(std::move(block));
  DwgReadResult result;
  const bool unicode = version >= DwgVersion::R2007;
  for (const std::uint64_t offset : offsets) {
    DecodedEntity d = decodeEntity(objects, objectsSize, offset, version, classes);
    checkDecoded(d, objects, objectsSize, offset, version);
    place(db, d, names, result, unicode);
  }
  HandleTableNames tableNames;
  for (const auto& [handle, name] : names.layers) tableNames.emplace(handle, std::make_pair("LAYER", name));
  nameXdataHandles(db, tableNames);

  for (const std::uint64_t offset : offsets) decodeRecordsAt(db, objects, objectsSize, offset, version);

  // The whole object pass, both walks and every fix-up step.
  Database built;
  DwgReadResult builtResult;
  SymbolNames builtNames;
  const bool walked = buildDatabase(built, {objects, objectsSize}, {mapBytes, mapLength}, classes, version,
                                    builtResult, builtNames);
  require(walked == builtResult.ok);
  require(walked == (objectsSize > 0 && map.ok));
  return 0;
}
