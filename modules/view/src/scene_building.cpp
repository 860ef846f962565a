/*
 * Builds the 3D scene for a design. Bodies are tessellated, optionally cut by a section plane,
 * placed by their occurrence transforms and coloured; then analysis colouring, sketch curves, work
 * geometry, thread helices and explosion trails follow as further pieces. buildScene drives this
 * in a fixed order. addBodies keeps a per-call cache of BodyEntry values, so a body shared by
 * several occurrences is usually tessellated once, and placedGeometry copies that shared geometry
 * into each occurrence's position. A SceneReport collects counts of bodies, triangles, sketches
 * and pieces along the way.
 */
#include "torv/view/scene_building.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

#include "torv/geom/body_edit.hpp"
#include "torv/sketch/freedom.hpp"
#include "torv/view/analysis_colouring.hpp"
#include "torv/view/work_geometry.hpp"

namespace torv::kest::view {
namespace {

using math::Matrix4;
using math::Vector3;
using render::SceneGeometry;
using render::SceneMesh;
using render::ScenePiece;

constexpr std::uint32_t kBodyColour = 0xAEB8C6;
constexpr std::uint32_t kFreeCurve = 0x1565C0;
constexpr std::uint32_t kFixedCurve = 0x1B1F24;
constexpr std::uint32_t kConstructionCurve = 0xE08A1E;
constexpr std::uint32_t kTrailColour = 0x8A8F99;

// One body as this call has met it.
struct BodyEntry {
  std::shared_ptr<const SceneGeometry> geometry;  // null: nothing to show
  std::int32_t triangles = 0;
  std::vector<int> faceNumbers;  // in tessellation order; only without a section
};

geom::TessellationOptions sceneTessellation() {
  geom::TessellationOptions o;
  o.deflection = 0;
  o.relativeDeflection = 0.001;
  o.angle = 0.35;
  o.copyShape = false;
  o.flatAngle = 0;
  return o;
}

// The cut's faces are the meshes lying wholly in the cutting plane.
bool liesInPlane(const SceneMesh& mesh, Vector3 point, Vector3 normal, double tolerance) {
  // A mesh with no positions passes all_of and so counts as lying in the plane.
  return std::all_of(mesh.positions.begin(), mesh.positions.end(),
                     [&](Vector3 p) { return std::fabs(math::dot(p - point, normal)) <= tolerance; });
}

// Removes the meshes lying wholly in the cutting plane, or keeps them recoloured with the cap
// colour when the section is capped. The tolerance grows with the kept body's size: a diagonal of
// 200 gives 2e-4, while an empty or small body uses 1e-6.
void treatCutFaces(SceneGeometry& geometry, const Section& section, Vector3 point, Vector3 normal,
                   const math::Bounds3& keptBounds) {
  const double diagonal = keptBounds.isEmpty() ? 0 : keptBounds.size().length();
  const double tolerance = std::max(diagonal, 1.0) * 1e-6;
  std::vector<SceneMesh> kept;
  for (SceneMesh& mesh : geometry.meshes) {
    if (!liesInPlane(mesh, point, normal, tolerance)) {
      kept.push_back(std::move(mesh));
    } else if (section.capped) {
      mesh.color = section.capColor;
      mesh.hasColor = true;
      kept.push_back(std::move(mesh));
    }
  }
  geometry.meshes = std::move(kept);
}

BodyEntry makeEntry(const model::DesignBody& body, const std::optional<Section>& section,
                    const model::PlacedOccurrence& placed) {
  BodyEntry entry;
  geom::Body shape = body.shape;
  bool capCut = false;
  Vector3 cutPoint, cutNormal;
  if (section) {
    cutPoint = section->point;
    cutNormal = section->normal;
    // A placed occurrence carries the section back into the body's own coordinates with the
    // inverse placement, so the body is cut where it appears in the scene. A body at the root
    // (empty path) is cut as given.
    if (!placed.path.empty()) {
      const Matrix4 back = math::inverse(placed.transform);
      cutPoint = back.transformPoint(cutPoint);
      cutNormal = back.transformDirection(cutNormal);
    }
    const double length = cutNormal.length();
    // The inverse may scale the normal, so it is renormalised. A near-zero normal leaves the body
    // uncut, and so does a failed slice.
    if (length > 1e-12) {
      cutNormal = cutNormal / length;
      const core::Result<geom::SliceResult> cut = geom::sliceByPlane(shape, cutPoint, cutNormal, nullptr);
      if (!core::isError(cut)) {
        const geom::SliceResult& sides = core::valueOf(cut);
        // Nothing is left on the kept side, so the entry keeps a null geometry and addBodies skips
        // the body.
        if (sides.back.isEmpty()) return entry;
        // Cut faces are treated only for solid bodies that were actually split, with material on
        // both sides of the plane.
        capCut = !sides.front.isEmpty() && body.shape.kind() == geom::Body::Kind::solid;
        shape = sides.back;
      }
    }
  }
  const core::Result<geom::Tessellation> mesh = geom::tessellateBody(shape, sceneTessellation());
  // A failed tessellation also leaves the geometry null, so the body is not shown.
  if (core::isError(mesh)) return entry;
  const geom::Tessellation& t = core::valueOf(mesh);
  std::shared_ptr<SceneGeometry> geometry = geometryFromTessellation(t);
  for (const geom::FaceTriangles& face : t.faces) {
    // Triangle indices come in threes, so an index list of 36 counts as 12 triangles.
    entry.triangles += std::int32_t(face.triangles.size() / 3);
    // Face numbers line up one-to-one with the meshes geometryFromTessellation makes. With a
    // section they stay empty, which turns off per-face colours in bodyPiece.
    if (!section) entry.faceNumbers.push_back(face.face);
  }
  // The cut faces are found in the body's own frame, the one in which cutPoint and cutNormal were
  // expressed.
  if (capCut) treatCutFaces(*geometry, *section, cutPoint, cutNormal, shape.bounds());
  entry.geometry = std::move(geometry);
  return entry;
}

bool setsSomething(const model::Appearance& look) {
  return look.rgb || look.opacity != 1 || look.metalness || look.roughness || !look.appearance.empty();
}

// The body's own colour comes first, then its material's colour, then kBodyColour.
std::uint32_t bodyColour(const model::Design& design, const model::DesignBody& body) {
  if (body.look.rgb) return *body.look.rgb;
  if (const model::Material* material = design.findMaterial(design.materialOfBody(body.id)))
    return material->colour;
  return kBodyColour;
}

bool inFocus(const model::Design& design, const SceneOptions& options, const model::PlacedOccurrence& placed) {
  const model::ComponentId focus = options.focusComponent;
  // With no focus component, or with the root as focus, every body is in focus. Otherwise the
  // body's own component, or the component of some occurrence on its path, must be the focus.
  if (!focus || focus == design.root || focus == placed.component) return true;
  for (model::OccurrenceId id : placed.path)
    if (const model::Occurrence* o = design.findOccurrence(id); o && o->component == focus) return true;
  return false;
}

ScenePiece bodyPiece(const model::Design& design, const SceneOptions& options, const model::DesignBody& body,
                     const model::PlacedOccurrence& placed, const BodyEntry& entry) {
  std::uint32_t colour = bodyColour(design, body);
  double opacity = body.look.opacity;
  // The first occurrence on the path, in path order, that sets any appearance decides alone. Its
  // colour replaces the body's only if it has one, but its opacity always replaces the body's, and
  // later occurrences are not consulted.
  for (model::OccurrenceId id : placed.path) {
    const model::Occurrence* o = design.findOccurrence(id);
    if (!o || !setsSomething(o->look)) continue;
    if (o->look.rgb) colour = *o->look.rgb;
    opacity = o->look.opacity;
    break;
  }
  // Out-of-focus bodies are ghosted by scaling their opacity: 0.8 with a ghostOpacity of 0.25
  // gives 0.2.
  if (!inFocus(design, options, placed)) opacity *= options.ghostOpacity;

  std::shared_ptr<const SceneGeometry> geometry = entry.geometry;
  const std::vector<model::FaceAppearance> faceLooks = design.faceAppearances(body.id);
  // Face colours are skipped while an analysis is shown, since analysePieces recolours the meshes.
  // They are also skipped for sectioned bodies, which carry no face numbers.
  if (!faceLooks.empty() && !entry.faceNumbers.empty() && options.analysis.kind == Analysis::none) {
    // The cached geometry is shared by every placement of the body, so face colours go on a copy.
    auto coloured = std::make_shared<SceneGeometry>(*geometry);
    // Mesh i belongs to faceNumbers[i]. For each face, the first face appearance with a colour
    // wins.
    const std::size_t n = std::min(entry.faceNumbers.size(), coloured->meshes.size());
    for (std::size_t i = 0; i < n; ++i)
      for (const model::FaceAppearance& f : faceLooks)
        if (f.face == entry.faceNumbers[i] && f.look.rgb) {
          coloured->meshes[i].color = *f.look.rgb;
          coloured->meshes[i].hasColor = true;
          break;
        }
    geometry = std::move(coloured);
  }
  // Root-level bodies (empty path) keep their own coordinates; placed ones get a transformed copy.
  if (!placed.path.empty()) geometry = placedGeometry(*geometry, placed.transform);
  return ScenePiece{body.id.value, colour, colour, opacity, 1, std::move(geometry)};
}

void addBodies(const model::Design& design, const SceneOptions& options,
               const std::vector<model::PlacedOccurrence>& placements, render::Scene3D& scene, SceneReport& report) {
  // Keyed by body id value and living for one call only.
  std::unordered_map<std::uint64_t, BodyEntry> cache;
  for (const model::PlacedOccurrence& placed : placements) {
    if (!placed.visible || !design.findComponent(placed.component)) continue;
    for (model::BodyId id : design.bodiesAt(placed)) {
      const model::DesignBody* body = design.findBody(id);
      if (!body || !body->visible || body->shape.isEmpty()) continue;
      auto found = cache.find(id.value);
      // A cut depends on where the occurrence lies, so a placed one is cut anew.
      if (found == cache.end() || (options.section && !placed.path.empty()))
        found = cache.insert_or_assign(id.value, makeEntry(*body, options.section, placed)).first;
      const BodyEntry& entry = found->second;
      // Bodies that were cut away entirely or failed to tessellate have no geometry and are not
      // counted.
      if (!entry.geometry) continue;
      scene.pieces.push_back(bodyPiece(design, options, *body, placed, entry));
      // Counts are per shown placement, so a body in three occurrences adds three bodies and three
      // times its triangles.
      ++report.bodies;
      report.triangles += entry.triangles;
    }
  }
}

void analysePieces(const AnalysisOptions& analysis, render::Scene3D& scene) {
  if (analysis.kind == Analysis::none) return;
  // Curvature uses one scale for the whole scene: the largest vertex curvature of any mesh without
  // its own colour. Equal curvature therefore gets the same colour on every body; other analyses
  // get a scale of 0.
  double scale = 0;
  if (analysis.kind == Analysis::curvature)
    for (const ScenePiece& piece : scene.pieces)
      for (const SceneMesh& mesh : piece.geometry->meshes)
        if (!mesh.hasColor)
          for (double k : vertexCurvature(mesh)) scale = std::max(scale, k);
  // Each piece is pointed at new geometry instead of changing the geometry it holds, which other
  // pieces or the cache may share.
  for (ScenePiece& piece : scene.pieces)
    piece.geometry = std::make_shared<SceneGeometry>(applyAnalysis(*piece.geometry, analysis, scale));
}

bool drawsSketch(const model::Feature& f, const model::PlacedOccurrence& placed) {
  // A sketch is drawn only in placements of its own component, and only if it is visible, not
  // suppressed and not in error.
  return f.sketch && f.component == placed.component && f.visible && !f.suppressed &&
         f.health != model::FeatureHealth::error;
}

// Free, fully constrained and construction curves of one sketch at one placement.
void addSketch(const model::Design& design, const model::Feature& feature, const model::PlacedOccurrence& placed,
               std::map<std::uint64_t, sketch::Freedom>& freedoms, render::Scene3D& scene, SceneReport& report) {
  // A sketch without a frame or without bounds draws nothing and is not counted.
  const core::Result<model::SketchFrame> frame = design.sketchFrame(feature.id);
  if (core::isError(frame)) return;
  const std::optional<math::Bounds2> bounds = feature.sketch->bounds();
  if (!bounds) return;
  const math::Vector2 size = bounds->max - bounds->min;
  // Curves are flattened with a tolerance of 2e-4 of the sketch's diagonal, but not below 1e-6; a
  // 100 by 0 sketch gives 0.02.
  const double tolerance = std::max(1e-6, std::hypot(size.x, size.y) * 2e-4);
  // Freedom results are kept per feature across placements, so a sketch shown in several
  // occurrences is analysed once.
  auto freedom = freedoms.find(feature.id.value);
  if (freedom == freedoms.end())
    freedom = freedoms.emplace(feature.id.value, sketch::analyseFreedom(*feature.sketch)).first;

  const model::SketchFrame& f = core::valueOf(frame);
  SceneGeometry sorted[3];  // free, fully constrained, construction
  for (const sketch::EntityRecord& e : feature.sketch->entities) {
    if (std::holds_alternative<sketch::Point>(e.geometry)) continue;
    render::Polyline line;
    for (math::Vector2 p : feature.sketch->polyline(e.id, tolerance))
      line.push_back(placed.transform.transformPoint(f.origin + p.x * f.x + p.y * f.y));
    // Construction curves are sorted out first, whatever their freedom. The rest split into free
    // (0) and fully constrained (1).
    const int which = e.construction ? 2 : freedom->second.isFree(e.id) ? 0 : 1;
    sorted[which].curves.push_back(std::move(line));
  }
  constexpr std::uint32_t colours[3] = {kFreeCurve, kFixedCurve, kConstructionCurve};
  bool any = false;
  for (int i = 0; i < 3; ++i) {
    if (sorted[i].curves.empty()) continue;
    // Up to three pieces per sketch placement, all tagged with the feature id; an empty group adds
    // no piece.
    scene.pieces.push_back(ScenePiece{feature.id.value, colours[i], colours[i], 1, 1,
                                      std::make_shared<SceneGeometry>(std::move(sorted[i]))});
    any = true;
  }
  // report.sketches counts the sketch placements that drew at least one curve.
  if (any) ++report.sketches;
}

void addTrails(const model::Design& design, std::uint64_t view, render::Scene3D& scene) {
  auto trails = std::make_shared<SceneGeometry>();
  // Each trail is a two-point segment, and the whole piece carries the exploded view's id.
  for (const model::ExplosionTrail& t : design.explosionTrails(view)) trails->curves.push_back({t.from, t.to});
  if (trails->curves.empty()) return;
  scene.pieces.push_back(ScenePiece{view, kTrailColour, kTrailColour, 1, 1, std::move(trails)});
}

// The inverse transpose of the linear part, applied to a normal.
Vector3 turnedNormal(const Matrix4& inverse, Vector3 n) {
  // Reading at(c, r) for row r applies the transpose, so normals stay perpendicular to surfaces
  // under non-uniform scaling.
  const Vector3 turned{inverse.at(0, 0) * n.x + inverse.at(1, 0) * n.y + inverse.at(2, 0) * n.z,
                       inverse.at(0, 1) * n.x + inverse.at(1, 1) * n.y + inverse.at(2, 1) * n.z,
                       inverse.at(0, 2) * n.x + inverse.at(1, 2) * n.y + inverse.at(2, 2) * n.z};
  const double length = turned.length();
  // A zero or non-finite result, as from a singular transform, falls back to the unturned normal.
  return length > 0 && std::isfinite(length) ? turned / length : n;
}

}  // namespace

std::shared_ptr<SceneGeometry> geometryFromTessellation(const geom::Tessellation& mesh) {
  auto geometry = std::make_shared<SceneGeometry>();
  // Makes one SceneMesh per tessellated face, in the tessellation's face order; bodyPiece relies
  // on this order to match face numbers with meshes.
  for (const geom::FaceTriangles& face : mesh.faces) {
    SceneMesh m;
    m.positions = face.points;
    m.normals = face.normals;
    m.indices.assign(face.triangles.begin(), face.triangles.end());
    geometry->meshes.push_back(std::move(m));
  }
  for (const geom::EdgePolyline& edge : mesh.edges)
    if (!edge.seam) geometry->edges.push_back(edge.points);
  return geometry;
}

std::shared_ptr<SceneGeometry> placedGeometry(const SceneGeometry& geometry, const Matrix4& transform) {
  auto out = std::make_shared<SceneGeometry>(geometry);
  const Matrix4 inverse = math::inverse(transform);
  // A negative determinant mirrors the geometry and reverses triangle orientation. Swapping the
  // last two indices of each triangle keeps the winding in step with the turned normals.
  const bool mirror = transform.determinant() < 0;
  const auto move = [&](render::Polyline& line) {
    for (Vector3& p : line) p = transform.transformPoint(p);
  };
  for (SceneMesh& mesh : out->meshes) {
    move(mesh.positions);
    for (Vector3& n : mesh.normals) n = turnedNormal(inverse, n);
    if (mirror)
      for (std::size_t t = 0; t + 3 <= mesh.indices.size(); t += 3) std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
  }
  for (render::PolygonFace& face : out->faces)
    for (render::Polyline& loop : face) move(loop);
  for (render::Polyline& edge : out->edges) move(edge);
  for (render::Polyline& curve : out->curves) move(curve);
  return out;
}

render::Scene3D buildScene(const model::Design& design, const SceneOptions& options, SceneReport* report) {
  render::Scene3D scene;
  SceneReport counts;
  // Bodies, sketches and thread marks all follow the placements of options.explodedView.
  const std::vector<model::PlacedOccurrence> placements = design.explodedPlacements(options.explodedView);
  addBodies(design, options, placements, scene, counts);
  // Analysis runs before sketches and other pieces are appended, so only body pieces are
  // recoloured.
  analysePieces(options.analysis, scene);

  std::map<std::uint64_t, sketch::Freedom> freedoms;
  for (const model::PlacedOccurrence& placed : placements) {
    if (!placed.visible) continue;
    for (const model::Feature& feature : design.features)
      if (drawsSketch(feature, placed)) addSketch(design, feature, placed, freedoms, scene, counts);
  }
  // The reported piece count is taken here, so work geometry, thread marks and trails are not
  // included.
  counts.pieces = std::int32_t(scene.pieces.size());
  // Work geometry is sized from the bounds of the bodies and sketches already in the scene.
  if (options.showWorkGeometry) addWorkGeometry(design, scene);
  if (options.showThreads) addThreadMarks(design, scene, options.explodedView);
  if (options.explodedView != 0) addTrails(design, options.explodedView, scene);
  // report may be null; it is written once, at the end.
  if (report) *report = counts;
  return scene;
}

}  // namespace torv::kest::view
