/*
 * Hatches the cut faces of section and break-out views. For each cut piece, it keeps the planar
 * faces square to the line of sight and projects their edges into 2D pieces. A piece is a straight
 * segment, an arc with a bulge, or a sampled polyline. The pieces are chained end to end into
 * loops, and each face becomes one HatchEntity with a matching HatchTag. Bodies are numbered in
 * order of first appearance, and the number sets the pattern's angle and scale so that neighbours
 * differ.
 */
#include <cmath>
#include <map>
#include <numbers>

#include "torv/geom/subshape.hpp"
#include "torv/model/design.hpp"
#include "view/section_cuts.hpp"

namespace torv::kest::drawing::detail {
namespace {

using math::Vector2;

// The projected form of one bounding edge of a face.
struct EdgePiece {
  // Has one more entry than bulges; bulge k belongs to the segment from vertex k to vertex k+1.
  std::vector<Vector2> vertices;
  std::vector<double> bulges;  // one per segment
  Vector2 start;
  Vector2 end;
};

// Gives steps+1 evenly spaced points joined by straight segments.
EdgePiece sampledPiece(const std::function<Vector2(double)>& at, std::size_t steps) {
  EdgePiece piece;
  for (std::size_t j = 0; j <= steps; ++j) piece.vertices.push_back(at(static_cast<double>(j) / static_cast<double>(steps)));
  piece.bulges.assign(steps, 0.0);
  return piece;
}

// A line becomes two points. A circle becomes one arc, or two half arcs when closed. Anything else
// becomes 48 straight segments. The start is passed in as `first`, so a failed lookup of any later
// point falls back to it.
EdgePiece edgePieceOf(const geom::Body& body, int edge, Vector2 first,
                      const std::function<Vector2(math::Vector3)>& projector, double tolerance) {
  const auto at = [&](double s) {
    auto point = geom::pointOnEdge(body, edge, s);
    // A failed point becomes the start point, which makes a short or degenerate segment rather
    // than an error.
    return core::isError(point) ? first : projector(core::valueOf(point).point);
  };
  const auto geometry = geom::edgeGeometry(body, edge);
  EdgePiece piece;
  const geom::CurveKind kind = core::isError(geometry) ? geom::CurveKind::other : core::valueOf(geometry).curve;
  if (kind == geom::CurveKind::line) {
    piece.vertices = {first, at(1)};
    piece.bulges = {0};
  } else if (kind == geom::CurveKind::circle) {
    const Vector2 a = first, b = at(1), middle = at(0.5);
    // The ends coincide, and one bulge cannot describe a full circle, so it is split at the
    // middle.
    if (math::distance(a, b) < tolerance) {  // a whole circle: two halves
      piece.vertices = {a, middle, b};
      piece.bulges = {bulgeThrough(a, at(0.25), middle), bulgeThrough(middle, at(0.75), b)};
    } else {
      piece.vertices = {a, b};
      piece.bulges = {bulgeThrough(a, middle, b)};
    }
  } else {
    piece = sampledPiece(at, 48);
  }
  piece.start = piece.vertices.front();
  piece.end = piece.vertices.back();
  return piece;
}

void appendForward(engine::HatchLoop& loop, const EdgePiece& piece) {
  // The last vertex is dropped because the next piece starts there. All bulges are kept, so the
  // loop has as many bulges as vertices.
  loop.vertices.insert(loop.vertices.end(), piece.vertices.begin(), piece.vertices.end() - 1);
  loop.bulges.insert(loop.bulges.end(), piece.bulges.begin(), piece.bulges.end());
}

void appendBackward(engine::HatchLoop& loop, const EdgePiece& piece) {
  // In reverse, the vertices run end to start, again without the final one. The bulges are
  // reversed and negated because the arcs are traversed the other way.
  loop.vertices.insert(loop.vertices.end(), piece.vertices.rbegin(), piece.vertices.rend() - 1);
  for (auto b = piece.bulges.rbegin(); b != piece.bulges.rend(); ++b) loop.bulges.push_back(-*b);
}

// Chains the pieces end to end, each loop from the first free piece until it
// closes or no free piece meets its end.
std::vector<engine::HatchLoop> chained(const std::vector<EdgePiece>& pieces, double tolerance) {
  std::vector<bool> taken(pieces.size(), false);
  std::vector<engine::HatchLoop> loops;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (taken[i]) continue;
    taken[i] = true;
    engine::HatchLoop loop;
    appendForward(loop, pieces[i]);
    const Vector2 first = pieces[i].start;
    Vector2 current = pieces[i].end;
    // Closes when the end comes back within tolerance of the start. Each step takes the
    // lowest-index free piece whose start or end meets the current end; if none does, the chain is
    // left open.
    while (math::distance(current, first) > tolerance) {
      bool extended = false;
      for (std::size_t m = 0; m < pieces.size() && !extended; ++m) {
        if (taken[m]) continue;
        if (math::distance(pieces[m].start, current) <= tolerance) {
          appendForward(loop, pieces[m]);
          current = pieces[m].end;
        } else if (math::distance(pieces[m].end, current) <= tolerance) {
          appendBackward(loop, pieces[m]);
          current = pieces[m].start;
        } else {
          continue;
        }
        taken[m] = true;
        extended = true;
      }
      if (!extended) break;
    }
    // A single straight piece that found no partner adds only one vertex, so it is dropped here.
    // Open chains of two or more vertices are kept.
    if (loop.vertices.size() >= 2) loops.push_back(std::move(loop));
  }
  return loops;
}

std::string pathTextOf(const std::vector<std::uint64_t>& path) {
  std::string text;
  for (const std::uint64_t occurrence : path) {
    if (!text.empty()) text += '/';
    text += std::to_string(occurrence);
  }
  return text;
}

bool hatchable(const geom::Body& body, int face, math::Vector3 dir) {
  const auto geometry = geom::faceGeometry(body, face);
  if (core::isError(geometry) || core::valueOf(geometry).surface != geom::SurfaceKind::plane) return false;
  // An absolute dot product of at least 0.999 accepts a plane facing either way within about 2.6
  // degrees of the view direction.
  return std::abs(math::dot(core::valueOf(geometry).axis, dir)) >= 0.999;
}

}  // namespace

// Bulge is the sagitta over half the chord, signed by which side of the chord the middle point
// lies on. For example, a=(0,0), b=(2,0) and m=(1,−1) give h=1, sagitta 1 and a negative cross
// product, so the bulge is 1, a half circle.
double bulgeThrough(Vector2 a, Vector2 m, Vector2 b) {
  const double h = math::distance(a, b) / 2;
  // A chord under 1e-12 gives 0, avoiding a division by nearly nothing.
  if (h < 1e-12) return 0;
  const double sagitta = math::distance(m, (a + b) * 0.5);
  const double sign = math::cross(b - a, m - a) < 0 ? 1.0 : -1.0;
  return sign * sagitta / h;
}

std::vector<engine::HatchLoop> cutFaceLoops(const geom::Body& body, int face,
                                            const std::function<Vector2(math::Vector3)>& projector,
                                            double tolerance) {
  std::vector<EdgePiece> pieces;
  for (const int edge : geom::faceEdges(body, face)) {
    const auto start = geom::pointOnEdge(body, edge, 0);
    // Edges whose start cannot be evaluated are left out of the loops.
    if (core::isError(start)) continue;
    pieces.push_back(edgePieceOf(body, edge, projector(core::valueOf(start).point), projector, tolerance));
  }
  return chained(pieces, tolerance);
}

void hatchCutFaces(const model::Design& design, const ViewDefinition& definition, const ViewPieces& pieces,
                   const ProjectionFrame& frame, double diag, ViewCurves& curves) {
  if (!definition.section && definition.breakOuts.empty()) return;
  // The tolerance scales with the diagonal but never drops below 1e-6. For example, a diagonal of
  // 100 gives 1e-5.
  const double tolerance = std::max(diag * 0.0000001, 0.000001);
  const auto projector = [&frame](math::Vector3 p) {
    return Vector2{math::dot(p - frame.target, frame.x), math::dot(p - frame.target, frame.y)};
  };
  // Break-outs without a section are patterned by material as well.
  const bool byMaterial = !definition.section || definition.section->byMaterial;
  // Neighbouring bodies alternate in angle, and every second pair in scale.
  std::map<std::size_t, int> numbers;
  for (const Piece& piece : pieces.pieces) {
    if (!piece.cut) continue;
    // emplace keeps the first number given, so each shown body's number is its order of first
    // appearance among cut pieces.
    const int n = numbers.emplace(piece.shownIndex, static_cast<int>(numbers.size())).first->second;
    const std::uint64_t id = pieces.shown.bodyIds[piece.shownIndex];
    const std::string material = design.materialOfBody(model::BodyId{id});
    // A section not patterned by material uses ANSI31 for every body.
    const std::string pattern = byMaterial ? hatchPatternFor(design.findMaterial(material)) : "ANSI31";
    for (int f = 0; f < piece.body.faceCount(); ++f) {
      // Faces past the end of cutFaces, or not flagged in it, are not hatched.
      if (static_cast<std::size_t>(f) >= piece.cutFaces.size() || !piece.cutFaces[static_cast<std::size_t>(f)]) continue;
      if (!hatchable(piece.body, f, frame.dir)) continue;
      auto loops = cutFaceLoops(piece.body, f, projector, tolerance);
      if (loops.empty()) continue;
      auto hatch = std::make_unique<engine::HatchEntity>(std::move(loops), 1, pattern);
      // For n = 0, 1, 2, 3 the angles are 0, 90°, 0, 90° and the scale factors 1, 1, 1.5, 1.5,
      // each divided by the view scale. For example, n=2 at view scale 2 gives 0.75.
      hatch->patternAngle = n % 2 == 0 ? 0.0 : std::numbers::pi / 2;
      hatch->patternScale = (1 + 0.5 * ((n / 2) % 2)) / definition.scale;
      curves.hatches.push_back(std::move(hatch));
      // hatchTags is kept parallel to hatches: one tag is pushed for each hatch.
      curves.hatchTags.push_back(HatchTag{id, pathTextOf(pieces.shown.paths[piece.shownIndex]), material, pattern});
    }
  }
}

}  // namespace torv::kest::drawing::detail
