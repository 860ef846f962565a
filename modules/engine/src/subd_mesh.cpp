/*
 * Subdivides a polygon mesh by Catmull-Clark steps that honour creases, and turns the result into
 * quads for drawing. subdivide runs at most four steps, limited by the data's level and by
 * kMostSubdividedFaces. Each catmullClarkStep drops faces that name missing vertices and builds a
 * sorted table of distinct edges. From that table it computes face, edge and vertex points, then
 * splits each kept face of k corners into k quads. Each crease passes to both halves of its split
 * edge, reduced by one.
 */
#include "torv/engine/subd_mesh.hpp"

#include <algorithm>
#include <stdexcept>

// Catmull-Clark smoothing with sharp creases.
//
// Notation: V input vertices, E distinct edges, F kept faces. The output
// vertices are the V vertex points, then the E edge points in edge order
// (by smaller index, then larger), then the F face points in face order.
// An edge is sharp when it does not border exactly two faces or its crease
// is sharp (below 0, or from 0.999999999 up).
namespace torv::engine {
namespace {

using math::Vector3;
using EdgeKey = std::pair<std::int32_t, std::int32_t>;
using FaceIndices = std::vector<std::int32_t>;

constexpr double kSharpCrease = 0.999999999;

bool sharpCrease(double crease) noexcept { return crease < 0 || crease >= kSharpCrease; }

EdgeKey keyOf(std::int32_t a, std::int32_t b) noexcept { return a < b ? EdgeKey{a, b} : EdgeKey{b, a}; }

// A face is kept only if every index lies within the vertex list; every later step sees only kept
// faces.
bool namesHeldVertices(const FaceIndices& face, std::size_t count) noexcept {
  return std::all_of(face.begin(), face.end(),
                     [count](std::int32_t i) { return i >= 0 && static_cast<std::size_t>(i) < count; });
}

// The pointers refer into data.faces and stay valid only while data is alive and unchanged.
std::vector<const FaceIndices*> keptFaces(const SubDMeshData& data) {
  std::vector<const FaceIndices*> faces;
  faces.reserve(data.faces.size());
  for (const FaceIndices& f : data.faces)
    if (namesHeldVertices(f, data.vertices.size())) faces.push_back(&f);
  return faces;
}

struct EdgeRecord {
  EdgeKey key;
  std::size_t faceCount = 0;
  std::size_t firstFace = 0;  // the first two faces it borders, in face order
  std::size_t secondFace = 0;
  double crease = 0;
  std::size_t point = 0;  // its edge point among the output vertices

  [[nodiscard]] bool sharp() const noexcept { return faceCount != 2 || sharpCrease(crease); }
};

// The distinct edges ordered by key, each with the faces it borders.
std::vector<EdgeRecord> edgeTable(const std::vector<const FaceIndices*>& faces) {
  std::vector<std::pair<EdgeKey, std::size_t>> sides;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    const FaceIndices& face = *faces[f];
    // Each face adds each of its sides once, tagged with the face's position among the kept faces.
    for (std::size_t c = 0; c < face.size(); ++c) sides.push_back({keyOf(face[c], face[(c + 1) % face.size()]), f});
  }
  // Sorting by key and then by face gathers each edge's sides together in face order.
  std::sort(sides.begin(), sides.end());
  std::vector<EdgeRecord> table;
  for (const auto& [key, face] : sides) {
    if (table.empty() || table.back().key != key) table.push_back({key});
    EdgeRecord& r = table.back();
    // Only the first two faces are recorded; a third one just raises faceCount, which makes the
    // edge sharp.
    if (r.faceCount == 0) r.firstFace = face;
    if (r.faceCount == 1) r.secondFace = face;
    ++r.faceCount;
  }
  return table;
}

// Binary search, which relies on edgeTable having sorted the table by key.
EdgeRecord* findEdge(std::vector<EdgeRecord>& table, EdgeKey key) noexcept {
  auto at = std::lower_bound(table.begin(), table.end(), key,
                             [](const EdgeRecord& r, const EdgeKey& k) { return r.key < k; });
  return at != table.end() && at->key == key ? &*at : nullptr;
}

const EdgeRecord& edgeOf(std::vector<EdgeRecord>& table, std::int32_t a, std::int32_t b) {
  const EdgeRecord* r = findEdge(table, keyOf(a, b));
  if (!r) throw std::out_of_range("a face edge is missing from the subdivision edge table");
  return *r;
}

Vector3 average(const FaceIndices& face, const std::vector<Vector3>& vertices) noexcept {
  Vector3 sum;
  for (const std::int32_t i : face) sum = sum + vertices[static_cast<std::size_t>(i)];
  // A kept face may be empty, since all_of holds on no indices; it then gives the zero vector
  // instead of dividing by zero.
  return face.empty() ? sum : sum / static_cast<double>(face.size());
}

// What each input vertex gathers from its edges and faces.
struct VertexGather {
  std::size_t edges = 0;
  std::size_t sharpEdges = 0;
  Vector3 sharpEnds;  // the other ends of its sharp edges, summed
  Vector3 midpoints;  // of its edges, summed
  std::size_t faces = 0;  // once per occurrence in a face
  Vector3 facePoints;  // summed likewise
};

Vector3 vertexPoint(Vector3 v, const VertexGather& g) noexcept {
  // Stays in place: a vertex with more than two sharp edges, with no edges, or with a single face
  // occurrence.
  if (g.sharpEdges > 2 || g.edges == 0 || g.faces == 1) return v;
  // Two sharp edges apply the crease rule: 6/8 of the vertex plus 1/8 of each sharp neighbour.
  if (g.sharpEdges == 2) return (v * 6 + g.sharpEnds) / 8;
  const double n = static_cast<double>(g.edges);
  const Vector3 f = g.facePoints / static_cast<double>(g.faces);
  const Vector3 r = g.midpoints / n;
  // Applies the smooth rule (F + 2R + (n - 3)v) / n; for n = 4 this is F/4 + R/2 + v/4.
  return (f + r * 2 + v * (n - 3)) / n;
}

std::int32_t index32(std::size_t i) noexcept { return static_cast<std::int32_t>(i); }

}  // namespace

SubDMeshData catmullClarkStep(const SubDMeshData& in) {
  const std::size_t count = in.vertices.size();
  const std::vector<const FaceIndices*> faces = keptFaces(in);
  std::vector<EdgeRecord> table = edgeTable(faces);
  // Creases are matched by edge in either direction. An input edge that no kept face borders, or
  // any entry past the shorter of the two lists, is dropped.
  for (std::size_t i = 0; i < in.edges.size() && i < in.creases.size(); ++i)
    if (EdgeRecord* r = findEdge(table, keyOf(in.edges[i].first, in.edges[i].second))) r->crease = in.creases[i];

  std::vector<Vector3> facePoints;
  facePoints.reserve(faces.size());
  for (const FaceIndices* f : faces) facePoints.push_back(average(*f, in.vertices));

  SubDMeshData out;
  // The first count slots hold the vertex points, which are filled in only after all gathering;
  // the edge points follow them.
  out.vertices.resize(count);
  out.vertices.reserve(count + table.size() + faces.size());
  std::vector<VertexGather> gather(count);
  for (EdgeRecord& r : table) {
    const Vector3 p = in.vertices[static_cast<std::size_t>(r.key.first)];
    const Vector3 q = in.vertices[static_cast<std::size_t>(r.key.second)];
    const Vector3 mid = (p + q) / 2;
    // A smooth edge point averages its two ends with the two bordering face points; a sharp or
    // boundary edge uses the midpoint.
    const bool smooth = r.faceCount == 2 && !sharpCrease(r.crease);
    r.point = out.vertices.size();
    out.vertices.push_back(smooth ? (p + q + facePoints[r.firstFace] + facePoints[r.secondFace]) / 4 : mid);
    // Both ends gather from the edge, and the crease rule needs the opposite end of each.
    for (const auto& [end, other] : {std::pair{r.key.first, q}, std::pair{r.key.second, p}}) {
      VertexGather& g = gather[static_cast<std::size_t>(end)];
      ++g.edges;
      g.midpoints = g.midpoints + mid;
      if (r.sharp()) {
        ++g.sharpEdges;
        g.sharpEnds = g.sharpEnds + other;
      }
    }
  }
  // Face points follow the edge points, so face f's point sits at firstFacePoint + f.
  const std::size_t firstFacePoint = out.vertices.size();
  out.vertices.insert(out.vertices.end(), facePoints.begin(), facePoints.end());
  for (std::size_t f = 0; f < faces.size(); ++f)
    for (const std::int32_t i : *faces[f]) {
      VertexGather& g = gather[static_cast<std::size_t>(i)];
      ++g.faces;
      g.facePoints = g.facePoints + facePoints[f];
    }
  for (std::size_t v = 0; v < count; ++v) out.vertices[v] = vertexPoint(in.vertices[v], gather[v]);

  for (std::size_t f = 0; f < faces.size(); ++f) {
    const FaceIndices& face = *faces[f];
    const std::size_t k = face.size();
    for (std::size_t c = 0; c < k; ++c) {
      const std::int32_t w = face[c], next = face[(c + 1) % k], previous = face[(c + k - 1) % k];
      // Each corner w becomes a quad of w, its outgoing edge point, the face point and its
      // incoming edge point.
      out.faces.push_back({w, index32(edgeOf(table, w, next).point), index32(firstFacePoint + f),
                           index32(edgeOf(table, previous, w).point)});
    }
  }
  for (const EdgeRecord& r : table) {
    if (r.crease == 0) continue;
    // The halves get the crease minus one, floored at 0, and a negative crease stays -1. For
    // example, 2.5 gives 1.5, while 0.5 gives 0, so that edge is skipped in the next step.
    const double value = r.crease < 0 ? -1.0 : (r.crease - 1 > 0 ? r.crease - 1 : 0.0);
    out.edges.push_back({r.key.first, index32(r.point)});
    out.edges.push_back({index32(r.point), r.key.second});
    out.creases.push_back(value);
    out.creases.push_back(value);
  }
  // The level counts the steps still owed, one fewer after each step and never below 0.
  out.level = in.level > 1 ? in.level - 1 : 0;
  return out;
}

SubDMeshData subdivide(SubDMeshData data) {
  // At most four steps run, whatever the level; a level of 0 or less runs none.
  const std::int32_t steps = data.level < 5 ? data.level : 4;
  for (std::int32_t i = 0; i < steps; ++i) {
    // Each kept face of k corners becomes k faces.
    std::size_t next = 0;
    for (const FaceIndices& f : data.faces)
      if (namesHeldVertices(f, data.vertices.size())) next += f.size();
    // Stops before a step that would pass kMostSubdividedFaces. For example, a cube's 6 quads
    // become 24 and then 96.
    if (next > kMostSubdividedFaces) break;
    data = catmullClarkStep(data);
  }
  // Level 0 marks the data as done, whether all the steps ran or the cap stopped them.
  data.level = 0;
  return data;
}

std::vector<SubDQuad> facesToQuads(const SubDMeshData& data) {
  std::vector<SubDQuad> quads;
  const auto& v = data.vertices;
  const auto at = [&v](std::int32_t i) { return v[static_cast<std::size_t>(i)]; };
  for (const FaceIndices* face : keptFaces(data)) {
    const FaceIndices& f = *face;
    // A triangle repeats its last corner to fill a quad.
    if (f.size() == 3) quads.push_back({at(f[0]), at(f[1]), at(f[2]), at(f[2])});
    if (f.size() == 4) quads.push_back({at(f[0]), at(f[1]), at(f[2]), at(f[3])});
    // Faces of five or more corners fan out from the first corner into triangles, each stored as a
    // degenerate quad. Faces of fewer than three corners are skipped.
    if (f.size() >= 5)
      for (std::size_t j = 1; j + 1 < f.size(); ++j) quads.push_back({at(f[0]), at(f[j]), at(f[j + 1]), at(f[j + 1])});
  }
  return quads;
}

}  // namespace torv::engine
