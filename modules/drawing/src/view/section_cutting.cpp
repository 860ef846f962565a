/*
 * Builds the cutting solids for section views and applies boolean cuts to the shown bodies. For
 * every resulting body it records which source edge and face each sub-shape came from and which
 * faces lie on a cutting surface. cutterFor flattens the section line across the depth direction.
 * It then builds either one tool prism that is subtracted from each body, or, for aligned
 * sections, two quarter prisms plus a rotation: each quarter is intersected, the second is turned
 * into line, and the two are united. sectionPieces runs the cutter over the shown solids that
 * staysWhole does not exempt. cutPieces applies later tools and chains origins through the earlier
 * piece's maps. hatchPatternFor picks a pattern name from the material.
 */
#include <algorithm>
#include <cctype>
#include <cmath>

#include "torv/drawing/derived_views.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/extrude.hpp"
#include "torv/geom/profile.hpp"
#include "torv/model/design.hpp"
#include "view/section_cuts.hpp"

namespace torv::kest::drawing::detail {
namespace {

using geom::History;
using math::Matrix4;
using math::Vector3;

// These are the history kind codes that separate face origins from edge origins.
constexpr std::int32_t kFaceKind = 0;
constexpr std::int32_t kEdgeKind = 1;

const std::string kCannotCutView = "the view cannot be cut: ";
const std::string kCannotCutSection = "the section cannot be cut: ";

// cutFaces may be shorter than the face count, so out-of-range and negative indices read as not
// cut.
bool isCutFace(const Piece& piece, int face) {
  return face >= 0 && static_cast<std::size_t>(face) < piece.cutFaces.size() &&
         piece.cutFaces[static_cast<std::size_t>(face)];
}

// Generated entries are new geometry with no source sub-shape, so they never provide an origin.
bool carried(const History::Origin& origin) { return origin.relation != History::Relation::Generated; }

// A negative index casts to a huge value and, like any index past the end, gets the shared empty
// list.
const std::vector<History::Origin>& entriesOf(const std::vector<std::vector<History::Origin>>& list, int index) {
  static const std::vector<History::Origin> none;
  return static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)] : none;
}

// The index in input 0 of the first carried entry of that kind; -1 for none.
int firstOrigin(const std::vector<History::Origin>& entries, std::int32_t kind) {
  for (const History::Origin& o : entries) {
    if (o.input == 0 && o.kind == kind && carried(o)) return o.index;
  }
  return -1;
}

Vector3 directionPart(const Matrix4& m, Vector3 v) { return m.transformDirection(v); }

// Moves the apex to the origin, rotates, then moves back, which gives a rotation about the axis
// through the apex.
Matrix4 turnAbout(Vector3 apex, Vector3 axis, double angle) {
  return Matrix4::translation(apex) * Matrix4::rotation(axis, angle) * Matrix4::translation(-apex);
}

// Needs at least two points. For the line (0,0,0)-(10,0,0) with l=(0,1,0) and x=5, the polygon is
// (-5,-5),(-5,0),(0,0),(10,0),(15,0),(15,-5). prismBetween drops the collinear middle points,
// leaving a rectangle that covers the side the view looks from, extended 5 past each end.
core::Result<SectionCutter> straightCutter(SectionCutter cutter, const std::vector<Vector3>& p, Vector3 d, Vector3 l,
                                           double x) {
  const Vector3 u = (p[1] - p[0]).normalized();
  const Vector3 w = (p.back() - p[p.size() - 2]).normalized();
  const Vector3 s = p.front() - u * x;
  const Vector3 e = p.back() + w * x;
  std::vector<Vector3> polygon{s - l * x, s};
  polygon.insert(polygon.end(), p.begin(), p.end());
  polygon.push_back(e);
  polygon.push_back(e - l * x);
  auto tool = prismBetween(polygon, p.front(), d, u, x, x);
  if (core::isError(tool)) return core::errorOf(tool);
  cutter.tool = std::move(core::valueOf(tool));
  return cutter;
}

// Needs exactly the apex as the middle point, with one arm on each side. The turn carries the
// second arm onto the first arm's straight continuation.
core::Result<SectionCutter> alignedCutter(SectionCutter cutter, const std::vector<Vector3>& p, Vector3 d, Vector3 l,
                                          double x) {
  const Vector3 apex = p[1];
  const Vector3 a1 = (p[0] - apex).normalized();
  const Vector3 a2 = (p[2] - apex).normalized();
  // With a1=(-1,0,0), a2=(0,1,0) and d=z, the angle is atan2(-1,0) = -π/2. The check below flips
  // the sign if the rotation does not land a2 on -a1.
  const double angle = std::atan2(math::dot(d, math::cross(a2, -a1)), math::dot(a2, -a1));
  cutter.turn = turnAbout(apex, d, angle);
  if ((directionPart(cutter.turn, a2) + a1).length() > 1e-6) cutter.turn = turnAbout(apex, d, -angle);
  auto first = prismBetween({apex, apex + a1 * x, apex + (a1 + l) * x, apex + l * x}, apex, d, a1, x, x);
  if (core::isError(first)) return core::errorOf(first);
  Matrix4 back;
  cutter.turn.inverted(back);
  // Carrying the look direction back through the inverse turn puts the second quarter on the side
  // that ends up matching the first quarter once it is turned.
  const Vector3 t = directionPart(back, l).normalized();
  const Vector3 b = directionPart(back, a1).normalized();
  Vector3 r = math::cross(d, b).normalized();
  if (math::dot(t, r) < 0) r = -r;
  auto second = prismBetween({apex, apex + a2 * x, apex + (a2 + r) * x, apex + r * x}, apex, d, a1, x, x);
  if (core::isError(second)) return core::errorOf(second);
  cutter.firstHalf = std::move(core::valueOf(first));
  cutter.secondHalf = std::move(core::valueOf(second));
  return cutter;
}

// A zero-length incoming edge drops a repeated point. The tolerance scales with the edge lengths,
// and a point where the edge continues forward in a straight line also drops.
bool dropsOut(Vector3 previous, Vector3 point, Vector3 next) {
  const Vector3 in = point - previous;
  const Vector3 out = next - point;
  if (in.length() < 1e-9) return true;
  // Straight on; a point where the polygon turns back on itself stays.
  return math::cross(in, out).length() < 1e-9 * in.length() * std::max(out.length(), 1.0) && math::dot(in, out) > 0;
}

// The piece is left uncut with empty origin maps.
Piece wholePiece(const geom::Body& body, std::size_t index) {
  Piece piece;
  piece.body = body;
  piece.shownIndex = index;
  return piece;
}

// The union of an aligned section's two quarter pieces; each sub-shape's
// origin goes through the quarter it came from.
Piece unitedPiece(const geom::TracedBody& united, const Piece (&halves)[2], std::size_t index) {
  Piece piece;
  piece.body = united.body;
  piece.shownIndex = index;
  piece.cut = true;
  // The union's inputs 0 and 1 are the two halves in order, so o.input indexes halves directly.
  const auto fromHalf = [](const History::Origin& o, std::int32_t kind) {
    return (o.input == 0 || o.input == 1) && o.kind == kind && carried(o);
  };
  for (int e = 0; e < united.body.edgeCount(); ++e) {
    int origin = -1;
    for (const History::Origin& o : entriesOf(united.history.edges, e)) {
      if (!fromHalf(o, kEdgeKind)) continue;
      // For edges the first matching entry wins. For faces, below, the first match gives the
      // origin and the cut flag is ORed over all matches.
      origin = originOf(halves[o.input].edgeOrigins, o.index);
      break;
    }
    piece.edgeOrigins.push_back(origin);
  }
  for (int f = 0; f < united.body.faceCount(); ++f) {
    int origin = -1;
    bool cutFace = false;
    for (const History::Origin& o : entriesOf(united.history.faces, f)) {
      if (!fromHalf(o, kFaceKind)) continue;
      if (origin == -1) origin = originOf(halves[o.input].faceOrigins, o.index);
      cutFace = cutFace || isCutFace(halves[o.input], o.index);
    }
    piece.faceOrigins.push_back(origin);
    piece.cutFaces.push_back(cutFace);
  }
  return piece;
}

// Appends zero or one piece. An empty intersection with a quarter is skipped, and success always
// returns true.
core::Result<bool> cutAligned(const geom::Body& body, std::size_t index, const SectionCutter& cutter,
                              std::vector<Piece>& out) {
  Piece halves[2];
  bool made[2] = {false, false};
  const geom::Body* quarters[2] = {&cutter.firstHalf, &cutter.secondHalf};
  for (int k = 0; k < 2; ++k) {
    auto kept = geom::intersect({body, *quarters[k]}, {});
    if (core::isError(kept)) return core::refused(kCannotCutSection + core::errorOf(kept).message);
    const auto& traced = core::valueOf(kept);
    if (traced.body.isEmpty()) continue;
    halves[k] = sectionPieceOf(traced.body, traced.history, index);
    made[k] = true;
  }
  // The second quarter is turned into line before the union, so both arms appear in a single
  // plane.
  if (made[1]) {
    auto turned = halves[1].body.transformed(cutter.turn);
    if (core::isError(turned)) return core::refused(kCannotCutSection + core::errorOf(turned).message);
    halves[1].body = std::move(core::valueOf(turned));
  }
  if (made[0] && made[1]) {
    auto united = geom::unite({halves[0].body, halves[1].body}, {});
    if (core::isError(united)) return core::refused(kCannotCutSection + core::errorOf(united).message);
    out.push_back(unitedPiece(core::valueOf(united), halves, index));
  } else if (made[0] || made[1]) {
    // When only one quarter holds material, its piece is used as is, with no union.
    out.push_back(std::move(halves[made[0] ? 0 : 1]));
  }
  return true;
}

bool holdsAny(const std::vector<std::uint64_t>& listed, const std::vector<std::uint64_t>& ids) {
  return std::any_of(ids.begin(), ids.end(),
                     [&](std::uint64_t id) { return std::find(listed.begin(), listed.end(), id) != listed.end(); });
}

}  // namespace

// Projects each point along the depth onto the plane through the first point. For depth z,
// (10,0,3) after (0,0,0) becomes (10,0,0). An empty line gives no points.
std::vector<Vector3> flattenedLine(const SectionCut& cut) {
  std::vector<Vector3> points;
  if (cut.line.empty()) return points;
  const Vector3 n = cut.depth.normalized();
  const Vector3 p0 = cut.line.front();
  for (const Vector3& p : cut.line) points.push_back(p - n * math::dot(p - p0, n));
  return points;
}

core::Result<SectionCutter> cutterFor(const SectionCut& cut, double reach) {
  const auto kind = sectionKindOf(cut);
  if (core::isError(kind)) return core::errorOf(kind);
  SectionCutter cutter;
  cutter.kind = core::valueOf(kind);
  const std::vector<Vector3> points = flattenedLine(cut);
  const Vector3 d = cut.depth.normalized();
  const Vector3 l = cut.look.normalized();
  // The reach is used as every prism's extent: past the line's ends, toward the look side, and
  // both ways along the depth.
  if (cutter.kind == SectionKind::aligned) return alignedCutter(std::move(cutter), points, d, l, reach);
  return straightCutter(std::move(cutter), points, d, l, reach);
}

core::Result<geom::Body> prismBetween(const std::vector<Vector3>& points, Vector3 origin, Vector3 normal,
                                      Vector3 xAxis, double below, double above) {
  // The loop is measured from o, which differs from origin only along the normal. The extrusion of
  // below+above therefore spans from origin-below to origin+above.
  const Vector3 o = origin - normal * below;
  const Vector3 y = math::cross(normal, xAxis);
  geom::ProfileLoop loop;
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3 p = points[i];
    // Indices wrap, so the first point's previous neighbour is the last point.
    if (dropsOut(points[(i + n - 1) % n], p, points[(i + 1) % n])) continue;
    loop.points.push_back({math::dot(p - o, xAxis), math::dot(p - o, y)});
  }
  auto prism = geom::makeExtrudedProfile(geom::Frame{o, normal, xAxis}, {loop}, below + above);
  if (core::isError(prism)) return core::refused(kCannotCutView + core::errorOf(prism).message);
  return std::move(core::valueOf(prism));
}

core::Result<std::vector<Piece>> cutPieces(std::vector<Piece> pieces, const geom::Body& tool, Keep keep,
                                           bool markCut, const std::function<bool(const Piece&)>& skip) {
  std::vector<Piece> out;
  out.reserve(pieces.size());
  for (Piece& piece : pieces) {
    // Non-solids and pieces the skip test accepts pass through unchanged.
    if (piece.body.kind() != geom::Body::Kind::solid || (skip && skip(piece))) {
      out.push_back(std::move(piece));
      continue;
    }
    // Inside keeps the overlap with the tool, outside removes it. A piece the cut empties is
    // dropped.
    auto result = keep == Keep::inside ? geom::intersect({piece.body, tool}, {})
                                       : geom::subtract(piece.body, {tool}, {});
    if (core::isError(result)) return core::refused(kCannotCutView + core::errorOf(result).message);
    const auto& traced = core::valueOf(result);
    if (traced.body.isEmpty()) continue;
    out.push_back(cutPieceOf(piece, traced.body, traced.history, markCut));
  }
  return out;
}

// Input 0 is the shown body and input 1 is the cutting tool, so origins index straight into the
// shown body.
Piece sectionPieceOf(const geom::Body& body, const History& history, std::size_t shownIndex) {
  Piece piece;
  piece.body = body;
  piece.shownIndex = shownIndex;
  piece.cut = true;
  for (int e = 0; e < body.edgeCount(); ++e) piece.edgeOrigins.push_back(firstOrigin(entriesOf(history.edges, e), kEdgeKind));
  for (int f = 0; f < body.faceCount(); ++f) {
    const auto& entries = entriesOf(history.faces, f);
    piece.faceOrigins.push_back(firstOrigin(entries, kFaceKind));
    // A face the cutting tool left behind lies on the cutting surface.
    piece.cutFaces.push_back(
        std::any_of(entries.begin(), entries.end(), [](const History::Origin& o) { return o.input == 1; }));
  }
  return piece;
}

// Origins are chained: the history gives an index into the old piece's body, and originOf maps it
// through the old piece's map back to the shown body.
Piece cutPieceOf(const Piece& old, const geom::Body& body, const History& history, bool markCut) {
  Piece piece;
  piece.body = body;
  piece.shownIndex = old.shownIndex;
  piece.cut = markCut || old.cut;
  for (int e = 0; e < body.edgeCount(); ++e) {
    const int origin = firstOrigin(entriesOf(history.edges, e), kEdgeKind);
    piece.edgeOrigins.push_back(origin < 0 ? -1 : originOf(old.edgeOrigins, origin));
  }
  for (int f = 0; f < body.faceCount(); ++f) {
    int origin = -1;
    bool found = false;
    bool cutFace = false;
    for (const History::Origin& o : entriesOf(history.faces, f)) {
      if (o.kind != kFaceKind) continue;
      // Tool faces count as cut only when markCut is set; otherwise only faces already cut stay
      // marked.
      if (o.input == 1 && markCut) cutFace = true;
      if (o.input != 0 || !carried(o)) continue;
      if (!found) origin = originOf(old.faceOrigins, o.index);
      found = true;
      cutFace = cutFace || isCutFace(old, o.index);
    }
    piece.faceOrigins.push_back(origin);
    piece.cutFaces.push_back(cutFace);
  }
  return piece;
}

// index must be valid in shown.paths and shown.bodyIds. Components come from each occurrence on
// the path plus the body's owner. A notSectioned listing beats a sectioned one, which beats the
// purchased rule.
bool staysWhole(const model::Design& design, const Shown& shown, std::size_t index, const SectionCut& cut) {
  std::vector<std::uint64_t> components;
  for (const std::uint64_t id : shown.paths[index]) {
    if (const model::Occurrence* occurrence = design.findOccurrence(model::OccurrenceId{id})) {
      components.push_back(occurrence->component.value);
    }
  }
  if (const model::DesignBody* body = design.findBody(model::BodyId{shown.bodyIds[index]})) {
    components.push_back(body->component.value);
  }
  if (holdsAny(cut.notSectioned, components)) return true;
  if (holdsAny(cut.sectioned, components)) return false;
  return std::any_of(components.begin(), components.end(), [&](std::uint64_t id) {
    const model::Component* component = design.findComponent(model::ComponentId{id});
    return component != nullptr && component->bom == model::BomKind::purchased;
  });
}

core::Result<std::vector<Piece>> sectionPieces(const model::Design& design, const Shown& shown, const SectionCut& cut,
                                               double size) {
  // For a size of 50 the reach is 300, so the prisms extend well beyond the bodies in every
  // direction.
  const double reach = 4 * size + 100;
  auto made = cutterFor(cut, reach);
  if (core::isError(made)) return core::errorOf(made);
  const SectionCutter& cutter = core::valueOf(made);
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i < shown.bodies.size(); ++i) {
    const geom::Body& body = shown.bodies[i];
    if (body.kind() != geom::Body::Kind::solid || staysWhole(design, shown, i, cut)) {
      pieces.push_back(wholePiece(body, i));
      continue;
    }
    if (cutter.kind == SectionKind::aligned) {
      auto cutOne = cutAligned(body, i, cutter, pieces);
      if (core::isError(cutOne)) return core::errorOf(cutOne);
      continue;
    }
    auto result = geom::subtract(body, {cutter.tool}, {});
    if (core::isError(result)) return core::refused(kCannotCutSection + core::errorOf(result).message);
    const auto& traced = core::valueOf(result);
    // A body the tool removes entirely leaves no piece.
    if (!traced.body.isEmpty()) pieces.push_back(sectionPieceOf(traced.body, traced.history, i));
  }
  return pieces;
}

std::string hatchPatternFor(const model::Material* material) {
  if (material == nullptr) return "ANSI31";
  std::string name = material->name;
  // Lowercasing makes the substring tests case-insensitive, while the category test below stays
  // exact.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
  // Order decides overlaps: "leaded brass" matches brass first and gets ANSI33, and a name
  // containing both "iron" and "steel" gets ANSI31.
  if (has("iron")) return "ANSI31";
  if (has("steel")) return "ANSI32";
  if (has("bronze") || has("brass") || has("copper")) return "ANSI33";
  if (has("alumin")) return "ANSI38";
  if (has("lead") || has("zinc")) return "ANSI37";
  if (material->category == "Plastic" || has("rubber")) return "ANSI34";
  return "ANSI31";
}

}  // namespace torv::kest::drawing::detail
