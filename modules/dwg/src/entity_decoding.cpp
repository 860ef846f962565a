/*
 * Decodes one entity object from DWG object data. decodeEntity reads the object frame and accepts
 * built-in entity types and custom classes that the class table maps to an entity kind.
 * readCommonEntityData then reads the handle, extended data, a skipped graphics block, entity
 * mode, reactor count, release-dependent colour and style fields and the lineweight index. From
 * the handle list come the layer reference position, the owner and, before R2004, the next entity.
 * A type decoder reads the rest, custom classes without one become an empty entity of their kind,
 * and applyCommonProperties copies the common data onto it.
 */
#include "torv/dwg/entity_decoding.hpp"

#include <string>
#include <string_view>

#include "decode_fields.hpp"
#include "torv/dwg/acis_entities.hpp"
#include "torv/dwg/entity_references.hpp"
#include "torv/dwg/file_sections.hpp"
#include "torv/dwg/hatch_entity.hpp"
#include "torv/dwg/mesh_entity.hpp"
#include "torv/dwg/object_frame.hpp"
#include "torv/dwg/simple_entities.hpp"
#include "torv/dwg/simple_entity_decoders.hpp"
#include "torv/dwg/viewport_decoder.hpp"

namespace kdraw::dwg {
namespace {

using detail::kDegreesPerRadian;

constexpr std::uint32_t kViewportEntityType = 34;

// Larger graphics blocks make the entity undecoded.
constexpr std::uint64_t kMaxGraphicsBytes = 0x4000000;

// The types 1, 2, 3, 7, 8, 10 to 41, 44 to 47, 77 and 78.
bool isEntityType(std::uint32_t type) {
  // Any other built-in type number makes the object a non-entity unless the class table names it
  // as a custom entity.
  return (type >= 1 && type <= 3) || type == 7 || type == 8 || (type >= 10 && type <= 41) ||
         (type >= 44 && type <= 47) || type == 77 || type == 78;
}

// BS, also giving the two-bit code that introduced it.
std::uint16_t readCodedBitShort(BitReader& data, std::uint8_t& code) {
  // Code 0: two raw bytes, low first, so 0x34 then 0x12 gives 0x1234; code 1: one byte; code 2: 0;
  // code 3: 256. The caller keeps the code as the colour encoding.
  code = data.readBitPair();
  switch (code) {
    case 0: {
      const unsigned low = data.readRawChar();
      return static_cast<std::uint16_t>(low | data.readRawChar() << 8);
    }
    case 1: return data.readRawChar();
    case 2: return 0;
    default: return 256;
  }
}

// The graphics block's size: R2010+ a 3-bit byte count and that many bytes,
// lowest first; before R2010 an RL.
std::uint64_t readGraphicsSize(BitReader& data, bool r2010Plus) {
  if (!r2010Plus) return data.readRawLong();
  // Three bits, the single bit highest, so 1 then 01 gives 5 bytes; a count of 0 gives size 0.
  const unsigned count = static_cast<unsigned>(data.readBit()) << 2 | data.readBitPair();
  std::uint64_t size = 0;
  for (unsigned i = 0; i < count; ++i) size |= std::uint64_t{data.readRawChar()} << (8 * i);
  return size;
}

void skipBits(BitReader& data, std::uint64_t bits) {
  // The skip is clamped to the end of the data, and a position already past it stays put.
  const std::uint64_t left = data.position < data.size ? data.size - data.position : 0;
  data.position += bits < left ? bits : left;
}

void readLaterReleaseFields(BitReader& data, const ReleaseFlags& flags, CommonEntityData& common) {
  common.xdictionaryMissing = data.readBit() != 0;
  if (flags.r2013Plus) data.readBit();  // has data-store data
  const std::uint16_t colour = readCodedBitShort(data, common.colourEncoding);
  // The low 13 bits hold the index; flag 0x8000 brings a true colour and 0x2000 a transparency,
  // each a BL that must be read to stay in step.
  common.colourIndex = colour & 0x1FFF;
  if (colour & 0x8000) {
    common.trueColour = data.readBitLong();
    // Only a value whose top byte is 0xC2 counts as a true colour; otherwise the index stays in
    // use.
    common.isTrueColour = (common.trueColour >> 24) == 0xC2;
  }
  if (colour & 0x2000) data.readBitLong();  // transparency
  // Tells applyCommonProperties to overwrite the entity's colour.
  common.colourRead = true;
  common.linetypeScale = data.readBitDouble();
  common.linetypeFlags = data.readBitPair();
  common.plotStyleFlags = data.readBitPair();
  if (flags.r2007Plus) {
    common.materialFlags = data.readBitPair();
    data.readRawChar();  // shadow flags
  }
  if (flags.r2010Plus) {
    const unsigned full = data.readBit();
    const unsigned face = data.readBit();
    const unsigned edge = data.readBit();
    // The three bits are packed as 4, 2 and 1: full 1, face 0, edge 1 give 5.
    common.visualStyleFlags = static_cast<std::uint8_t>(full << 2 | face << 1 | edge);
  }
  data.readBitShort();  // invisibility
}

void readR2000Fields(BitReader& data, CommonEntityData& common) {
  // This release has no bit for it, so an extension dictionary reference is always counted.
  common.xdictionaryMissing = false;
  common.noLinks = data.readBit() != 0;
  // Only 9 bits of index here, with no true colour and no encoding code.
  common.colourIndex = data.readBitShort() & 0x1FF;
  common.colourRead = true;
  common.linetypeScale = data.readBitDouble();
  common.linetypeFlags = data.readBitPair();
  common.plotStyleFlags = data.readBitPair();
  data.readBitShort();  // invisibility
  common.colourEncoding = 0;
}

// ---- LINE, POINT, CIRCLE, ARC, ELLIPSE, RAY and XLINE, read in place ----

std::unique_ptr<Entity> readLineFields(BitReader& data) {
  auto line = std::make_unique<LineEntity>();
  // When set, no z values are stored and both z stay at their defaults.
  const bool zIsZero = data.readBit() != 0;
  line->start.x = data.readRawDouble();
  // Each end coordinate is a BD with the start coordinate as its default, so it must be read after
  // that start value.
  line->end.x = data.readBitDoubleDefault(line->start.x);
  line->start.y = data.readRawDouble();
  line->end.y = data.readBitDoubleDefault(line->start.y);
  if (!zIsZero) {
    line->start.z = data.readRawDouble();
    line->end.z = data.readBitDoubleDefault(line->start.z);
  }
  line->thickness = data.readBitThickness();
  return line;  // the line keeps no extrusion: the BE after it is not read
}

std::unique_ptr<Entity> readPointFields(BitReader& data) {
  auto point = std::make_unique<PointEntity>();
  point->position = data.read3BitDouble();
  point->thickness = data.readBitThickness();
  return point;
}

std::unique_ptr<Entity> readCircleFields(BitReader& data) {
  auto circle = std::make_unique<CircleEntity>();
  circle->center = data.read3BitDouble();
  circle->radius = data.readBitDouble();
  circle->thickness = data.readBitThickness();
  circle->normal = data.readBitExtrusion();
  return circle;
}

std::unique_ptr<Entity> readArcFields(BitReader& data) {
  auto arc = std::make_unique<ArcEntity>();
  arc->center = data.read3BitDouble();
  arc->radius = data.readBitDouble();
  arc->thickness = data.readBitThickness();
  arc->normal = data.readBitExtrusion();
  // Stored in radians; the entity keeps degrees.
  arc->startAngle = data.readBitDouble() * kDegreesPerRadian;
  arc->endAngle = data.readBitDouble() * kDegreesPerRadian;
  return arc;
}

std::unique_ptr<Entity> readEllipseFields(BitReader& data) {
  auto ellipse = std::make_unique<EllipseEntity>();
  ellipse->center = data.read3BitDouble();
  ellipse->majorAxis = data.read3BitDouble();
  ellipse->normal = data.read3BitDouble();  // a full 3BD, not BE
  ellipse->ratio = data.readBitDouble();
  ellipse->startParameter = data.readBitDouble();  // parameters stay in radians
  ellipse->endParameter = data.readBitDouble();
  return ellipse;
}

template <class T>
std::unique_ptr<Entity> readRayFields(BitReader& data) {
  auto ray = std::make_unique<T>();
  ray->basePoint = data.read3BitDouble();
  ray->direction = data.read3BitDouble();
  return ray;
}

// The class decoder of a fixed type number; empty for types whose decoder
// this reader does not have, which the building step counts as failed.
std::unique_ptr<Entity> decodeByType(std::uint32_t type, BitReader& data) {
  // Types 31 and 32 share one decoder, told apart by the flag.
  switch (type) {
    case 17: return readArcFields(data);
    case 18: return readCircleFields(data);
    case 19: return readLineFields(data);
    case 27: return readPointFields(data);
    case 28: return decodeFace3D(data);
    case 31: return decodeSolidOrTrace(data, false);
    case 32: return decodeSolidOrTrace(data, true);
    case 33: return decodeShape(data);
    case 35: return readEllipseFields(data);
    case 40: return readRayFields<RayEntity>(data);
    case 41: return readRayFields<XlineEntity>(data);
    default: return nullptr;
  }
}

// Custom classes by their entity kind: the kinds whose entity is complete
// with the common entity data alone.
std::unique_ptr<Entity> decodeByKind(std::int32_t kind, std::string_view dxfName) {
  switch (kind) {
    case entitykind::hatch: return std::make_unique<HatchEntity>();
    case entitykind::region: return std::make_unique<RegionEntity>();
    case entitykind::mesh: return std::make_unique<MeshEntity>();
    case entitykind::surface: {
      auto surface = std::make_unique<SurfaceEntity>();
      // The class name is kept because all seven surface names map to one kind.
      surface->surfaceClass = std::string(dxfName);
      return surface;
    }
    default: return nullptr;
  }
}

void applyCommonProperties(Entity& entity, const CommonEntityData& common, std::uint64_t handle) {
  // Without colour data the entity keeps its default colour.
  if (common.colourRead) {
    if (common.isTrueColour) {
      entity.colorIndex = 0;
      // Each cast keeps the low byte of its shift, so the top byte is dropped: 0xC2FF8000 gives
      // 255, 128, 0.
      entity.trueColor = {1, static_cast<std::uint8_t>(common.trueColour >> 16),
                          static_cast<std::uint8_t>(common.trueColour >> 8),
                          static_cast<std::uint8_t>(common.trueColour)};
    } else {
      entity.colorIndex = common.colourIndex;
      entity.trueColor = {};
    }
  }
  entity.lineweight = lineweightFromIndex(common.lineweightIndex);
  entity.linetypeScale = common.linetypeScale;
  entity.handle = handle;
}

}  // namespace

// Each flag relies on DwgVersion values being ordered by release.
ReleaseFlags releaseFlagsOf(DwgVersion version) noexcept {
  ReleaseFlags flags;
  flags.r2004Plus = version >= DwgVersion::R2004;
  flags.r2007Plus = version >= DwgVersion::R2007;
  flags.r2010Plus = version >= DwgVersion::R2010;
  flags.r2013Plus = version >= DwgVersion::R2013;
  flags.r2018 = version == DwgVersion::R2018;
  flags.beforeR2007 = !flags.r2007Plus;
  return flags;
}

std::int32_t lineweightFromIndex(std::uint8_t index) noexcept {
  static constexpr std::int32_t kWeights[24] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                                53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  // Indexes 0 to 23 go through the table, so 7 gives 25; 30 and 31 give -2 and -3, and every other
  // index -1.
  if (index < 24) return kWeights[index];
  if (index == 30) return -2;
  if (index == 31) return -3;
  return -1;
}

bool entityKindOfClass(std::uint32_t type, const DwgClasses* classes, std::int32_t& kind) {
  // Custom classes are numbered from 500, so type 500 is the first record in the class list.
  if (classes == nullptr || !classes->ok || type < 500) return false;
  const std::uint64_t index = type - 500;
  if (index >= classes->classes.size()) return false;
  const DwgClass& record = classes->classes[index];
  if (!record.isEntity || record.dxfName.empty()) return false;
  static constexpr struct {
    const char* name;
    std::int32_t kind;
  } kCaseFree[] = {
      {"HATCH", entitykind::hatch},         {"MULTILEADER", entitykind::multiLeader},
      {"ACAD_TABLE", entitykind::table},    {"WIPEOUT", entitykind::wipeout},
      {"IMAGE", entitykind::image},         {"REGION", entitykind::region},
      {"MESH", entitykind::mesh},           {"ARC_DIMENSION", entitykind::dimension},
      {"LARGE_RADIAL_DIMENSION", entitykind::dimension}, {"HELIX", entitykind::spline},
      {"ACDBMESH", entitykind::mesh},
  };
  static constexpr const char* kSurfaces[] = {"SURFACE",         "PLANESURFACE", "NURBSURFACE",  "EXTRUDEDSURFACE",
                                              "REVOLVEDSURFACE", "SWEPTSURFACE", "LOFTEDSURFACE"};
  const std::string& name = record.dxfName;
  // The first list and the last two names match in any case; surface names must match exactly, so
  // "Surface" is not one.
  for (const auto& entry : kCaseFree) {
    if (equalsIgnoreCase(name, entry.name)) {
      kind = entry.kind;
      return true;
    }
  }
  for (const char* surface : kSurfaces) {
    if (name == surface) {
      kind = entitykind::surface;
      return true;
    }
  }
  if (equalsIgnoreCase(name, "LIGHT")) {
    kind = entitykind::light;
    return true;
  }
  if (equalsIgnoreCase(name, "SECTIONOBJECT")) {
    kind = entitykind::section;
    return true;
  }
  return false;
}

bool readCommonEntityData(BitReader& data, const ReleaseFlags& flags, std::uint64_t& handle,
                          std::uint8_t& entityMode, std::uint8_t& colourEncoding, CommonEntityData* common) {
  CommonEntityData scratch;
  // With no output given, the fields go to a scratch copy and are discarded, keeping the stream in
  // step.
  CommonEntityData& out = common ? *common : scratch;
  handle = data.readHandle().value;
  readEedBlocks(data, &out.extendedData);
  if (data.readBit()) {
    const std::uint64_t graphicsBytes = readGraphicsSize(data, flags.r2010Plus);
    // An oversized block fails the read with the handle already set and the reader left inside the
    // data.
    if (graphicsBytes > kMaxGraphicsBytes) return false;
    skipBits(data, graphicsBytes * 8);
  }
  entityMode = data.readBitPair();
  out.reactorCount = static_cast<std::int32_t>(data.readBitLong());
  if (flags.r2004Plus)
    readLaterReleaseFields(data, flags, out);
  else
    readR2000Fields(data, out);
  colourEncoding = out.colourEncoding;
  // The raw lineweight byte is the last common field, after the release-dependent block.
  out.lineweightIndex = data.readRawChar();
  return true;
}

DecodedEntity decodeEntity(const std::uint8_t* objects, std::uint64_t size, std::uint64_t offset,
                           DwgVersion version, const DwgClasses* classes) {
  DecodedEntity d;
  const ObjectFrame frame = readObjectFrame(objects, size, offset, version);
  // A bad frame leaves every field at its default, including isEntity false.
  if (!frame.ok) return d;
  // The type is kept even for non-entities so the caller can count unsupported ones by name.
  d.type = static_cast<std::int32_t>(frame.type);
  std::int32_t kind = -1;
  const bool customEntity = entityKindOfClass(frame.type, classes, kind);
  if (!isEntityType(frame.type) && !customEntity) return d;
  d.isEntity = true;

  const ReleaseFlags flags = releaseFlagsOf(version);
  BitReader data = objectDataReader(objects, offset, frame);
  std::uint64_t handle = 0;
  std::uint8_t colourEncoding = 0;
  // A failure here leaves isEntity true and decoded false, which the caller counts as an undecoded
  // entity.
  if (!readCommonEntityData(data, flags, handle, d.entityMode, colourEncoding, &d.common)) return d;

  d.handleRefs = readHandleList(objects, size, offset, frame, handle);
  const std::uint64_t n = d.handleRefs.size();
  // Sums the owner (entity mode 0), the reactors, the extension dictionary and the two link
  // references; for example mode 0, two reactors, links and a dictionary give 6.
  d.layerRefIndex = static_cast<std::uint64_t>(d.common.reactorCount > 0 ? d.common.reactorCount : 0) +
                    (d.common.noLinks ? 0 : 2) + (d.common.xdictionaryMissing ? 0 : 1) +
                    (d.entityMode == 0 ? 1 : 0);
  if (!flags.r2004Plus) {
    // Before R2004, with no links the next entity is the next handle; otherwise it is the
    // reference just before the layer's, refs[5] in the example above.
    if (d.common.noLinks)
      d.nextEntityHandle = handle + 1;
    else if (d.layerRefIndex >= 1 && d.layerRefIndex - 1 < n)
      d.nextEntityHandle = d.handleRefs[d.layerRefIndex - 1].value;
  }
  // The first reference, already made absolute against the own handle.
  if (d.entityMode == 0 && n > 0) d.ownerHandle = d.handleRefs.front().value;

  // A viewport also tells how many frozen layers end its handle stream.
  std::unique_ptr<Entity> entity = frame.type == kViewportEntityType
                                       ? decodeViewport(data, flags.r2007Plus, d.trailingHandleCount)
                                       : decodeByType(frame.type, data);
  // customEntity true means entityKindOfClass already checked classes and the index type - 500.
  if (!entity && customEntity) entity = decodeByKind(kind, classes->classes[frame.type - 500].dxfName);
  // No decoder and no fallback leave decoded false with isEntity true.
  if (!entity) return d;

  // Applied after the type decoder, so handle, colour and lineweight come from the common data
  // whichever decoder made the entity.
  applyCommonProperties(*entity, d.common, handle);
  d.handle = handle;
  d.entity = std::move(entity);
  d.decoded = true;
  return d;
}

}  // namespace kdraw::dwg
