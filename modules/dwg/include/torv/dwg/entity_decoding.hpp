#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/bit_reader.hpp"
#include "torv/dwg/entity.hpp"
#include "torv/dwg/object_reader.hpp"
#include "torv/dwg/version.hpp"

// The entity dispatch: whether an object is an entity the reader knows, its
// common entity data, and the entity its class decoder builds, with what
// the building step needs to name its references and place it.
namespace kdraw::dwg {

struct DwgClasses;

// The release tests of the entity decoders, derived once from the version.
struct ReleaseFlags {
  bool r2004Plus = false;    // every release but R2000
  bool r2007Plus = false;    // texts live in the string stream
  bool r2010Plus = false;
  bool r2013Plus = false;
  bool r2018 = false;
  bool beforeR2007 = false;  // R2000 and R2004
};

[[nodiscard]] ReleaseFlags releaseFlagsOf(DwgVersion version) noexcept;

// The fields every entity record starts with. The defaults are those of an
// entity before its record is read.
struct CommonEntityData {
  std::int32_t reactorCount = 0;
  bool xdictionaryMissing = true;  // R2000 always has the reference
  bool noLinks = true;             // R2000: the previous and next entity references are absent
  std::vector<DwgEed> extendedData;  // at most 256 blocks
  std::uint8_t colourEncoding = 0;   // the two-bit code of the colour's BS; 0 for R2000
  double linetypeScale = 1.0;
  std::uint8_t linetypeFlags = 0;   // 0 by layer, 1 by block, 2 continuous, 3 a reference follows
  std::uint8_t plotStyleFlags = 0;  // 3: a reference follows
  std::uint8_t materialFlags = 0;   // R2007+: 0 by layer, 1 by block, 2 global, 3 a reference follows
  std::uint8_t visualStyleFlags = 0;  // R2010+: bit 2 full, bit 1 face, bit 0 edge style present
  std::uint8_t lineweightIndex = 0;
  bool colourRead = false;
  std::int32_t colourIndex = 256;
  bool isTrueColour = false;   // the value's top byte is 0xC2
  std::uint32_t trueColour = 0;  // as stored
};

// What the dispatch hands the building step for one object.
struct DecodedEntity {
  bool isEntity = false;  // an entity type the reader handles; false: a non-graphical object
  bool decoded = false;   // an entity or a vertex record came out
  std::uint64_t handle = 0;
  std::int32_t type = 0;
  std::unique_ptr<Entity> entity;  // empty for vertices and failures
  std::uint8_t entityMode = 0;     // 0 owned by the first reference, 1 paper space, 2 model space
  std::uint64_t ownerHandle = 0;   // entity mode 0 only
  CommonEntityData common;
  std::vector<HandleRef> handleRefs;  // absolute, in stream order
  std::uint64_t layerRefIndex = 0;    // position of the layer reference in handleRefs
  std::uint64_t nextEntityHandle = 0;  // R2000: the next entity of the owner's chain; 0 unknown
  bool isVertex = false;
  Point3 vertexPoint;
  double vertexBulge = 0;
  double vertexStartWidth = 0;
  double vertexEndWidth = 0;
  std::int32_t vertexFlags = 0;
  std::int32_t vertexDxfFlags = 0;  // the flags, or 128 for a polyface face record
  bool isFaceRecord = false;
  std::array<std::int32_t, 4> faceIndices{};
  // References the entity owns at the end of handleRefs: an R2004+
  // polyline's vertex count (-1 for R2000 polylines), a viewport's
  // frozen-layer count; else 0.
  std::int32_t trailingHandleCount = 0;
  double polylineElevation = 0;
  std::uint64_t multileaderBlockHandle = 0;
  std::vector<std::int32_t> tableStringOrder;  // filled by the data-stream table decoder
  std::vector<std::int32_t> tableHandleOrder;
};

// Never throws for bad data; the flags of the result say what happened.
[[nodiscard]] DecodedEntity decodeEntity(const std::uint8_t* objects, std::uint64_t size, std::uint64_t offset,
                                         DwgVersion version, const DwgClasses* classes);

// Reads from the own handle up to the lineweight index. False only when the
// graphics block claims more than 64 MiB. `common` may be null.
bool readCommonEntityData(BitReader& data, const ReleaseFlags& flags, std::uint64_t& handle,
                          std::uint8_t& entityMode, std::uint8_t& colourEncoding, CommonEntityData* common);

// The entity kind of a custom class marked as an entity whose DXF name the
// dispatch knows; false for anything else.
[[nodiscard]] bool entityKindOfClass(std::uint32_t type, const DwgClasses* classes, std::int32_t& kind);

// Hundredths of a millimetre for indexes 0 to 23, -2 by block for 30, -3
// the default for 31, -1 by layer for any other.
[[nodiscard]] std::int32_t lineweightFromIndex(std::uint8_t index) noexcept;

}  // namespace kdraw::dwg
