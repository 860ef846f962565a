/*
 * Builds engine entities from a heavy polyline's header values and its vertex records, and reads
 * the subdivision lists out of a MESH entity's pairs. buildPolyline first drops frame control
 * points, and for a polyface also every vertex not marked as a face vertex. It then builds a
 * polyface, a polygon mesh, a 2D polyline or a 3D polyline, tested in that order by header flags.
 * readSubDMeshData walks the pairs after the AcDbSubDMesh marker, and each group 90 fills
 * whichever edge or face list the latest count group opened. readSubDMesh also reads the version
 * and blend-crease setting that come before group 92, and rejects meshes whose faces fail the
 * check.
 */
#include <charconv>
#include <cmath>
#include <optional>

#include "dxf_assembled.hpp"
#include "torv/engine/mesh_entities.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/polyline3d.hpp"
#include "torv/engine/subd_mesh.hpp"

// The heavy POLYLINE (with its VERTEX entities) and the MESH entity.
namespace torv::io::dxf {
namespace {

// Bits of the polyline header flags.
constexpr std::int32_t kClosed = 1, kCurveFit = 2, kSplineFit = 4, k3D = 8, kPolygonMesh = 16, kClosedN = 32,
                       kPolyface = 64, kLinetypeRuns = 128;
// Bits of a vertex's own flags.
constexpr std::int32_t kFrameControlPoint = 16, kFaceVertex = 64, kFaceRecord = 128;

math::Vector3 point3(const PolylineVertex& v) { return {v.x, v.y, v.z}; }

std::pair<double, double> chosenWidths(const PolylineVertex& v, double defaultStart, double defaultEnd) {
  // A vertex with both widths zero takes both defaults; a nonzero width on either end keeps the
  // vertex's own pair.
  if (v.startWidth != 0 || v.endWidth != 0) return {v.startWidth, v.endWidth};
  return {defaultStart, defaultEnd};
}

std::unique_ptr<engine::Entity> build2D(std::int32_t flags, std::int32_t surfaceType, double defaultStart,
                                        double defaultEnd, const std::vector<PolylineVertex>& all,
                                        const std::vector<const PolylineVertex*>& working) {
  std::vector<math::Vector2> points;
  std::vector<double> bulges, starts, ends;
  bool anyWidth = false;
  for (const PolylineVertex* v : working) {
    points.push_back({v->x, v->y});
    bulges.push_back(v->bulge);
    const auto [start, end] = chosenWidths(*v, defaultStart, defaultEnd);
    starts.push_back(start);
    ends.push_back(end);
    anyWidth = anyWidth || start != 0 || end != 0;
  }
  const std::size_t count = points.size();
  auto polyline = std::make_unique<engine::PolylineEntity>(std::move(points), std::move(bulges), (flags & kClosed) != 0);
  // When every chosen width is zero, both width lists are zero-filled to the point count instead.
  polyline->setStartWidths(anyWidth ? std::move(starts) : std::vector<double>(count, 0.0));
  polyline->setEndWidths(anyWidth ? std::move(ends) : std::vector<double>(count, 0.0));
  polyline->ltgen = (flags & kLinetypeRuns) != 0;
  if ((flags & (kCurveFit | kSplineFit)) != 0) {
    engine::PolylineFit fit;
    fit.spline = (flags & kSplineFit) != 0;
    fit.curveType = surfaceType;
    // The fit data walks every vertex, including the frame control points left out of the points,
    // and keeps each one's flags.
    for (const PolylineVertex& v : all) {
      const auto [start, end] = chosenWidths(v, defaultStart, defaultEnd);
      fit.records.push_back({v.x, v.y, v.bulge, start, end, v.flags});
    }
    polyline->fit = std::move(fit);
  }
  return polyline;
}

// Every face of at least three indices, each naming a vertex.
bool facesValid(const engine::SubDMeshData& data) {
  // No vertices means invalid. A mesh with vertices and no faces passes, while any face under
  // three indices or with an index outside the vertex list fails.
  if (data.vertices.empty()) return false;
  const auto count = static_cast<std::int64_t>(data.vertices.size());
  for (const auto& face : data.faces) {
    if (face.size() < 3) return false;
    for (std::int32_t index : face) {
      if (index < 0 || index >= count) return false;
    }
  }
  return true;
}

// The whole text, blanks aside, is a 32-bit integer.
std::optional<std::int32_t> wholeInteger(const std::string& text) {
  // Only spaces and tabs count as blanks, and one leading '+' is skipped. " 12 " gives 12, while
  // "12x" gives nothing because the parse must reach the last non-blank.
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  if (text[first] == '+') ++first;
  const std::size_t last = text.find_last_not_of(" \t") + 1;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data() + first, text.data() + last, value);
  if (error != std::errc() || end != text.data() + last) return std::nullopt;
  return value;
}

std::size_t subDMarker(const std::vector<GroupCodePair>& pairs) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // Returns the index of the AcDbSubDMesh subclass marker, or pairs.size() when there is none.
    if (pairs[i].code == 100 && pairs[i].value == "AcDbSubDMesh") return i;
  }
  return pairs.size();
}

// The countdowns of the lists that group 90 fills, in order of preference.
struct MeshListState {
  // Counts single values, twice the number of edges.
  std::int64_t edgeCountdown = 0;
  // Counts every value of the face list, face sizes included.
  std::int64_t faceCountdown = 0;
  std::int64_t creaseCountdown = 0;
  std::optional<std::int64_t> faceSize;  // set while a face is open
};

void takeIndex(engine::SubDMeshData& data, MeshListState& s, std::int32_t value) {
  // The edge list takes priority over the face list; group 90 never feeds creases.
  if (s.edgeCountdown > 0) {
    // An even countdown opens a new edge. With countdown 4, the values 1, 2, 3, 4 give edges (1,2)
    // and (3,4).
    if (s.edgeCountdown % 2 == 0) {
      data.edges.emplace_back(value, 0);
    } else if (!data.edges.empty()) {
      data.edges.back().second = value;
    }
    --s.edgeCountdown;
  } else if (s.faceCountdown > 0) {
    --s.faceCountdown;
    // The first value of each face is its size and the following values are its indices. A
    // countdown of 8 with values 3,0,1,2,3,2,3,0 gives faces {0,1,2} and {2,3,0}.
    if (!s.faceSize) {
      data.faces.emplace_back();
      s.faceSize = value;
    } else {
      data.faces.back().push_back(value);
      if (static_cast<std::int64_t>(data.faces.back().size()) >= *s.faceSize) s.faceSize.reset();
    }
  }
}

}  // namespace

void buildPolyline(std::vector<std::unique_ptr<engine::Entity>>& out, std::int32_t flags, std::int32_t surfaceType,
                   std::int32_t mCount, std::int32_t nCount, double defaultStartWidth, double defaultEndWidth,
                   const std::vector<PolylineVertex>& vertices) {
  const bool polyface = (flags & kPolyface) != 0;
  std::vector<const PolylineVertex*> working;
  for (const PolylineVertex& v : vertices) {
    // Frame control points never become points.
    if ((v.flags & kFrameControlPoint) != 0) continue;
    if (polyface && (v.flags & kFaceVertex) == 0) continue;
    working.push_back(&v);
  }
  std::vector<math::Vector3> points;
  for (const PolylineVertex* v : working) points.push_back(point3(*v));
  if (polyface) {
    std::vector<engine::PolyfaceFace> faces;
    for (const PolylineVertex& v : vertices) {
      // A face record carries the face-record bit without the face-vertex bit; its four indices
      // are kept as stored.
      if ((v.flags & kFaceRecord) != 0 && (v.flags & kFaceVertex) == 0) {
        faces.push_back({v.index71, v.index72, v.index73, v.index74});
      }
    }
    out.push_back(std::make_unique<engine::PolyfaceEntity>(std::move(points), std::move(faces)));
  } else if ((flags & kPolygonMesh) != 0) {
    // Counts below 1 become 1.
    const auto rows = static_cast<std::uint64_t>(mCount > 0 ? mCount : 1);
    const auto cols = static_cast<std::uint64_t>(nCount > 0 ? nCount : 1);
    out.push_back(std::make_unique<engine::MeshEntity>(rows, cols, std::move(points), (flags & kClosed) != 0,
                                                       (flags & kClosedN) != 0));
  } else if ((flags & k3D) == 0) {
    out.push_back(build2D(flags, surfaceType, defaultStartWidth, defaultEndWidth, vertices, working));
  } else {
    out.push_back(std::make_unique<engine::Polyline3DEntity>(std::move(points), (flags & kClosed) != 0));
  }
}

void readSubDMeshData(const std::vector<GroupCodePair>& pairs, engine::SubDMeshData& target) {
  const std::size_t marker = subDMarker(pairs);
  // Without the marker, target is left untouched.
  if (marker == pairs.size()) return;
  engine::SubDMeshData data;
  MeshListState state;
  double savedX = 0, savedY = 0;
  for (std::size_t i = marker; i < pairs.size(); ++i) {
    const double value = toReal(pairs[i].value);
    switch (pairs[i].code) {
      // Group 10 resets y, so a point with no 20 has y 0. A vertex is added only on group 30, so a
      // point with no 30 is dropped.
      case 10: savedX = value; savedY = 0; break;
      case 20: savedY = value; break;
      case 30: data.vertices.push_back({savedX, savedY, value}); break;
      case 91: data.level = truncatedInt(value); break;
      case 93: state.faceCountdown = truncatedInt(value); break;
      case 94:
        // Group 94 opens the edge list, whose countdown covers both ends of each edge, and closes
        // any face list still counting.
        state.edgeCountdown = 2 * static_cast<std::int64_t>(truncatedInt(value));
        state.faceCountdown = 0;
        break;
      case 95:
        // Group 95 opens the crease list and closes any edge list still counting.
        state.creaseCountdown = truncatedInt(value);
        state.edgeCountdown = 0;
        break;
      case 140:
        // Crease values beyond the announced count are ignored.
        if (state.creaseCountdown > 0) {
          data.creases.push_back(value);
          --state.creaseCountdown;
        }
        break;
      case 90: takeIndex(data, state, truncatedInt(value)); break;
      default: break;
    }
  }
  // All or nothing: invalid faces leave target exactly as it was.
  if (!facesValid(data)) return;
  target.vertices = std::move(data.vertices);
  target.faces = std::move(data.faces);
  target.edges = std::move(data.edges);
  target.creases = std::move(data.creases);
  target.level = data.level;
}

std::unique_ptr<engine::SubDMeshEntity> readSubDMesh(const std::vector<GroupCodePair>& pairs) {
  const std::size_t marker = subDMarker(pairs);
  if (marker == pairs.size()) return nullptr;
  std::int32_t version = 2;
  bool blendCrease = false;
  // The scan for version and blend crease stops at the first group 92.
  for (std::size_t i = marker; i < pairs.size() && pairs[i].code != 92; ++i) {
    // A version that is not a whole integer keeps the previous value, starting from 2.
    if (pairs[i].code == 71) version = wholeInteger(pairs[i].value).value_or(version);
    // Any '1' in the text turns blend crease on, so "1", "10" and "21" all do.
    if (pairs[i].code == 72) blendCrease = pairs[i].value.find('1') != std::string::npos;
  }
  engine::SubDMeshData data;
  readSubDMeshData(pairs, data);
  // When the faces were invalid, data stays empty and fails again here, giving null.
  if (!facesValid(data)) return nullptr;
  // Creases are padded with zeros, or cut, to one per edge.
  data.creases.resize(data.edges.size(), 0.0);
  auto mesh = std::make_unique<engine::SubDMeshEntity>(std::move(data));
  mesh->version = version;
  mesh->blendCrease = blendCrease;
  return mesh;
}

}  // namespace torv::io::dxf
