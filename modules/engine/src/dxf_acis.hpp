#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dxf_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_pairs.hpp"
#include "torv/engine/entity.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/engine/surface_data.hpp"

// Solids, bodies, regions and surfaces whose geometry is an ACIS model, and
// the ACDSDATA section that holds the models of newer files.
namespace torv::io::dxf {

// A body reader's entity (none when the record builds nothing) and the
// handle by which something read later is attached to it (empty: nothing).
struct EntityAndHandle {
  std::unique_ptr<engine::Entity> entity;
  std::string handle;
};

// The ACIS text coding: characters 33 to 126 become 159 minus their code,
// all others pass. Its own inverse.
[[nodiscard]] std::string decodeAcisLine(std::string_view text);

// A solid of the kind from the entity's pairs in file order. Model lines
// come from groups 3 (pieces of the next line) and 1; a record with a 290
// and no model text returns its handle so the ACDSDATA model can follow.
[[nodiscard]] EntityAndHandle readAcisEntity(const std::vector<GroupCodePair>& pairs, engine::SolidKind kind);

// The procedural data of a surface class from all the entity's pairs.
// Rejects the load when a binary item claims more bytes than the input
// holds.
[[nodiscard]] engine::SurfaceData readSurfaceData(const std::vector<GroupCodePair>& pairs,
                                                  std::string_view className);

// Matches pairs forward against the fields of a surface class layout.
class SurfaceFieldReader {
 public:
  SurfaceFieldReader(engine::SurfaceData& data, const std::vector<engine::SurfaceFieldSpec>& layout)
      : data_(data), layout_(layout) {}
  void feed(const GroupCodePair& pair);

 private:
  // True when the pair was taken or dropped, false to try the next entry.
  bool feedEntry(const GroupCodePair& pair);
  void advance();

  engine::SurfaceData& data_;
  const std::vector<engine::SurfaceFieldSpec>& layout_;
  std::size_t cursor_ = 0;
  std::size_t component_ = 0;
  double first_ = 0;
  double second_ = 0;
  bool sizePending_ = false;
};

// 0 to 15 for a hexadecimal digit, 0 for any other character.
[[nodiscard]] int hexDigitValue(char c) noexcept;

// Attaches the ACDSDATA models to the solids waiting for them, keeping each
// solid's GUID as the file gave it, and empties both lists.
void attachAcisModels(engine::Drawing& drawing);

// The last numeric code-48 value before the modeller data; 1 without one.
[[nodiscard]] double surfaceLinetypeScale(const std::vector<GroupCodePair>& pairs);

// The entity builder's rows for 3DSOLID, BODY, the surface kinds and a
// REGION without loops of its own.
[[nodiscard]] std::unique_ptr<engine::Entity> buildAcisKind(PendingEntity& record, bool inBlocks);

}  // namespace torv::io::dxf
