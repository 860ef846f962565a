/*
 * Reads bodies, regions and 3D solids, which carry ACIS text, and images and wipeouts from DXF
 * group pairs. Each reader takes pairs until the next group 0, which it hands back to the reader,
 * sending the shared entity groups to readDxfCommonGroup and the rest to the applier of its kind.
 * ACIS text comes as group 1 lines, each possibly led by group 3 pieces, with every printable
 * character mapped through decodeDxfSatText. A 3D solid's history handle goes into a per-thread
 * table keyed by the solid's handle.
 */
#include "torv/dwg/dxf_acis_entities.hpp"

#include "torv/dwg/dxf_entity_groups.hpp"

namespace kdraw {
namespace {

// What an ACIS entity's groups leave behind besides its fields.
struct AcisReadState {
  std::string pending;  // group 3 pieces waiting for their group 1
  // Set by group 290; only while it is true is a group 2 taken as the GUID.
  bool guidFollows = false;
  // From group 350; 0 means none was read.
  std::uint64_t historyHandle = 0;
};

template <class T, std::int32_t K>
void applyAcisGroup(AcisEntityBase<T, K>& e, AcisReadState& state, const DxfPair& pair) {
  switch (pair.code) {
    case 1:
      // A group 1 closes a line with the pending pieces in front: 3 "ab", 3 "cd" and 1 "ef" make
      // one line from "abcdef", each piece mapped on its own.
      e.satLines.push_back(state.pending + decodeDxfSatText(pair.value));
      state.pending.clear();
      break;
    case 3: state.pending += decodeDxfSatText(pair.value); break;
    case 70: e.modelerVersion = parseDxfInt(pair.value); break;
    case 290: state.guidFollows = parseDxfInt(pair.value) != 0; break;
    case 2:
      // A group 2 that comes before any 290, or after a 290 of 0, is ignored.
      if (state.guidFollows) e.guid = pair.value;
      break;
    case 350: state.historyHandle = parseDxfHandle(pair.value); break;
    default: break;
  }
}

template <class Acis>
std::unique_ptr<Acis> readAcisEntity(DxfPairReader& reader, AcisReadState& state) {
  auto entity = std::make_unique<Acis>();
  DxfPair pair;
  while (reader.next(pair)) {
    if (pair.code == 0) {
      // The 0 starts the next entity, so it goes back to the reader for the caller.
      reader.pushBack(pair);
      break;
    }
    if (!readDxfCommonGroup(*entity, pair)) applyAcisGroup(*entity, state, pair);
  }
  // Pieces that no group 1 closed still become a last line instead of being lost.
  if (!state.pending.empty()) entity->satLines.push_back(std::move(state.pending));
  return entity;
}

// The groups images and wipeouts share; a 14 starts a boundary vertex and
// the following 24 completes it.
template <class Raster>
void applyRasterGroup(Raster& e, double& pendingX, const DxfPair& pair) {
  const std::string& v = pair.value;
  switch (pair.code) {
    case 10: e.insertionPoint.x = parseDxfReal(v); break;
    case 20: e.insertionPoint.y = parseDxfReal(v); break;
    case 30: e.insertionPoint.z = parseDxfReal(v); break;
    case 11: e.uVector.x = parseDxfReal(v); break;
    case 21: e.uVector.y = parseDxfReal(v); break;
    case 31: e.uVector.z = parseDxfReal(v); break;
    case 12: e.vVector.x = parseDxfReal(v); break;
    case 22: e.vVector.y = parseDxfReal(v); break;
    case 32: e.vVector.z = parseDxfReal(v); break;
    case 13: e.imageSize.x = parseDxfReal(v); break;
    case 23: e.imageSize.y = parseDxfReal(v); break;
    case 14: pendingX = parseDxfReal(v); break;
    // pendingX is never reset, so a 24 with no 14 before it takes 0 or the x of the last 14.
    case 24: e.clipBoundary.push_back({pendingX, parseDxfReal(v)}); break;
    case 70: e.displayFlags = parseDxfInt(v); break;
    case 71: e.clipBoundaryType = parseDxfInt(v); break;
    case 280: e.clipping = parseDxfInt(v) != 0; break;
    case 281: e.brightness = parseDxfInt(v); break;
    case 282: e.contrast = parseDxfInt(v); break;
    case 283: e.fade = parseDxfInt(v); break;
    case 290: e.clipInverted = parseDxfInt(v) != 0; break;
    case 340:
      // For a type without imageDefHandle the 340 is dropped at compile time.
      if constexpr (requires { e.imageDefHandle; }) e.imageDefHandle = parseDxfHandle(v);
      break;
    default: break;
  }
}

template <class Raster>
std::unique_ptr<Raster> readRasterEntity(DxfPairReader& reader) {
  auto entity = std::make_unique<Raster>();
  double pendingX = 0;
  DxfPair pair;
  while (reader.next(pair)) {
    if (pair.code == 0) {
      reader.pushBack(pair);
      break;
    }
    if (!readDxfCommonGroup(*entity, pair)) applyRasterGroup(*entity, pendingX, pair);
  }
  // A polygonal boundary is held open: a closing copy of the first vertex goes.
  auto& boundary = entity->clipBoundary;
  // Type 2 is a polygon. Example: (0,0), (1,0), (1,1), (0,0) loses the last vertex and keeps
  // three; with fewer than four vertices a repeated first vertex stays.
  if (entity->clipBoundaryType == 2 && boundary.size() >= 4 && boundary.back().x == boundary.front().x &&
      boundary.back().y == boundary.front().y) {
    boundary.pop_back();
  }
  return entity;
}

}  // namespace

std::unordered_map<std::uint64_t, std::uint64_t>& historyHandles() {
  // thread_local gives each thread its own table, and entries from earlier reads on the same
  // thread remain in it.
  thread_local std::unordered_map<std::uint64_t, std::uint64_t> table;
  return table;
}

std::string decodeDxfSatText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto code = static_cast<unsigned char>(c);
    // Maps each character c from 33 to 126 to 159 - c, a mapping that undoes itself: 'A' (65)
    // becomes '^' (94) and '^' becomes 'A'; spaces and control characters pass through.
    if (code >= 33 && code <= 126) c = static_cast<char>(159 - code);
  }
  return out;
}

std::unique_ptr<BodyEntity> readDxfBody(DxfPairReader& reader) {
  AcisReadState state;
  return readAcisEntity<BodyEntity>(reader, state);
}

std::unique_ptr<RegionEntity> readDxfRegion(DxfPairReader& reader) {
  AcisReadState state;
  return readAcisEntity<RegionEntity>(reader, state);
}

std::unique_ptr<Solid3DEntity> readDxfSolid3d(DxfPairReader& reader) {
  AcisReadState state;
  auto solid = readAcisEntity<Solid3DEntity>(reader, state);
  // An entry is made only when both the 350 handle and the solid's handle are nonzero; a later
  // solid with the same handle overwrites it.
  if (state.historyHandle != 0 && solid->handle != 0) historyHandles()[solid->handle] = state.historyHandle;
  return solid;
}

std::unique_ptr<ImageEntity> readDxfImage(DxfPairReader& reader) { return readRasterEntity<ImageEntity>(reader); }

std::unique_ptr<WipeoutEntity> readDxfWipeout(DxfPairReader& reader) {
  return readRasterEntity<WipeoutEntity>(reader);
}

}  // namespace kdraw
