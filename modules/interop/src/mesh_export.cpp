/*
 * Writes a design's bodies as STL files and counts the triangles such an export would hold. plan
 * checks the unit and mesh options, then meshes each body at most once through a shared MeshCache
 * and scales its triangles into the chosen unit. Depending on the scope, it makes one Planned file
 * for the whole design, one per body or one per component. exportStl runs the plan, makes the
 * target folder unless the scope is whole, and writes the files in order; stlTriangleCount runs
 * the same plan and writes nothing. When a body cannot be meshed, the cache keeps the reason and
 * it becomes the refusal message.
 */
#include "torv/interop/mesh_export.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <set>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "torv/core/error_codes.hpp"
#include "torv/core/platform.hpp"
#include "torv/geom/tessellation.hpp"
#include "torv/interop/stl_file.hpp"
#include "torv/interop/unit_scale.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::interop {
namespace {

namespace fs = std::filesystem;
using core::refused;
using model::BodyId;
using model::ComponentId;
using model::Design;
using Corners = std::array<math::Vector3, 3>;

// Given both when no component holds a shaped body and when the whole-design walk reaches none of
// them.
constexpr const char* kNothingToMesh = "There is nothing to export: the design has no body.";

// One STL file to write; its triangles are already in the output unit, so the writer only encodes
// them.
struct Planned {
  std::string name;  // the file stem and solid name; empty for the whole design
  std::vector<StlTriangle> triangles;
};

// Right-hand rule over a, b, c: for a=(0,0,0), b=(1,0,0), c=(0,1,0) the cross product is (0,0,1),
// of length 1, so the normal is (0,0,1).
math::Vector3 triangleNormal(math::Vector3 a, math::Vector3 b, math::Vector3 c) {
  const math::Vector3 n = math::cross(b - a, c - a);
  const double length = n.length();
  // `length > 0` is false for NaN too: a degenerate facet gets no direction.
  if (!(length > 0)) return {};
  return n.divided(length);
}

// Each body meshed once per run, in its own coordinates; every placement
// transforms a copy of the triangles.
class MeshCache {
 public:
  // Keeps references, so the design and the options must outlive the cache; plan keeps it only for
  // one run.
  MeshCache(const Design& design, const StlExportOptions& options) : design_(design), options_(options) {}

  // Returns the kept triangles, or meshes the body now. It returns null for an unknown body or a
  // failed tessellation, and only the latter sets failure(). Failures are not kept, so a later
  // call tries again, and returned pointers stay valid after later insertions because
  // unordered_map elements do not move.
  const std::vector<Corners>* meshOf(BodyId id) {
    if (const auto kept = meshes_.find(id); kept != meshes_.end()) return &kept->second;
    const model::DesignBody* body = design_.findBody(id);
    if (body == nullptr) return nullptr;
    geom::TessellationOptions tessellation;
    // The option check in plan has already refused negatives, so this passes the deviation through
    // with 0 as the automatic case.
    tessellation.deflection = options_.deviation > 0 ? options_.deviation : 0;
    tessellation.relativeDeflection = 0.001;
    // The option is in degrees and the tessellator takes radians: 30 degrees becomes about 0.5236.
    tessellation.angle = options_.angle * std::numbers::pi / 180;
    tessellation.copyShape = true;
    tessellation.flatAngle = 0;
    auto mesh = geom::tessellateBody(body->shape, tessellation);
    if (core::isError(mesh)) {
      failure_ = core::quoted(body->name) + " cannot be meshed: " + core::errorOf(mesh).message;
      return nullptr;
    }
    std::vector<Corners> triangles;
    for (const geom::FaceTriangles& face : core::valueOf(mesh).faces) {
      // Triangles come as triples of indices into the face's points; at() throws on an index past
      // the points instead of reading beyond them.
      for (std::size_t i = 0; i + 2 < face.triangles.size(); i += 3) {
        triangles.push_back({face.points.at(std::size_t(face.triangles[i])),
                             face.points.at(std::size_t(face.triangles[i + 1])),
                             face.points.at(std::size_t(face.triangles[i + 2]))});
      }
    }
    // The mesh is stored in the body's own coordinates; placement and unit are applied by the
    // callers on copies.
    return &meshes_.emplace(id, std::move(triangles)).first->second;
  }

  [[nodiscard]] const std::string& failure() const { return failure_; }

 private:
  const Design& design_;
  const StlExportOptions& options_;
  std::unordered_map<BodyId, std::vector<Corners>> meshes_;
  std::string failure_;
};

// State shared by every level of one recursive collectTriangles walk; the output list and the set
// of reached bodies belong to the caller.
struct Walk {
  const Design& design;
  ComponentId context;  // the component the walk started from
  // Applied after the placement: it is 1 over the unit's millimetres, so 0.1 for cm.
  double scale;
  MeshCache& cache;
  std::vector<StlTriangle>& out;
  std::unordered_set<BodyId>& seen;
};

// Appends what `component` shows when placed by `transform` at `path`; false
// when a body cannot be meshed.
bool collectTriangles(Walk& walk, ComponentId component, const math::Matrix4& transform,
                      const std::vector<model::OccurrenceId>& path) {
  // Describes this placement to bodiesAt; path lists the occurrences from the walk's start down to
  // here.
  const model::PlacedOccurrence placed{path, component, transform, true};
  // A mirroring placement turns facets inside out; swapping two corners turns them back.
  const bool mirrored = transform.determinant() < 0;
  for (BodyId id : walk.design.bodiesAt(placed, walk.context)) {
    const std::vector<Corners>* mesh = walk.cache.meshOf(id);
    if (mesh == nullptr) return false;
    // Counts the body for the report; a body placed twice is counted once but its triangles are
    // written twice.
    walk.seen.insert(id);
    for (const Corners& triangle : *mesh) {
      Corners c;
      for (std::size_t k = 0; k < 3; ++k) {
        // Placement first, then unit: a corner at (10,0,0) mm, placed by an identity, becomes
        // (1,0,0) in cm.
        const math::Vector3 p = transform.transformPoint(triangle[k]);
        c[k] = {p.x * walk.scale, p.y * walk.scale, p.z * walk.scale};
      }
      if (mirrored) std::swap(c[1], c[2]);
      walk.out.push_back({triangleNormal(c[0], c[1], c[2]), c});
    }
  }
  // For an unknown component the bodies above are kept and there are no children to walk.
  const model::Component* holder = walk.design.findComponent(component);
  if (holder == nullptr) return true;
  for (model::OccurrenceId id : holder->occurrences) {
    const model::Occurrence* occurrence = walk.design.findOccurrence(id);
    if (occurrence == nullptr) continue;
    std::vector<model::OccurrenceId> deeper = path;
    deeper.push_back(id);
    // Composed as parent times occurrence, so a child's corner is moved by its own placement first
    // and then by every placement above it.
    if (!collectTriangles(walk, occurrence->component, transform * occurrence->transform, deeper)) return false;
  }
  return true;
}

// Reserved characters and control bytes become "_", trailing blanks and full
// stops go; bytes from 0x80 pass so UTF-8 names stay whole. Compared byte for
// byte, as on a file system that tells letter cases apart.
std::string uniqueStem(std::set<std::string>& used, const std::string& name) {
  // Example: "Bolt/2." becomes "Bolt_2", and a name of only blanks and full stops becomes "Body".
  std::string stem = name;
  for (char& c : stem) {
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) {
      c = '_';
    }
  }
  while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.pop_back();
  if (stem.empty()) stem = "Body";
  std::string candidate = stem;
  // Two bodies named "Bolt" get "Bolt" and "Bolt (2)"; the suffix holds no reserved character, so
  // it needs no second cleaning.
  for (int n = 2; used.count(candidate) != 0; ++n) candidate = stem + " (" + std::to_string(n) + ")";
  used.insert(candidate);
  return candidate;
}

// True only for a body that exists and has a non-empty shape; empty bodies are left out of every
// scope.
bool hasMeshShape(const Design& design, BodyId id) {
  const model::DesignBody* body = design.findBody(id);
  return body != nullptr && !body->shape.isEmpty();
}

// Looks at every component, placed or not, so a design whose shaped bodies lie only in unplaced
// components passes here and is caught later for the whole scope.
bool anyBodyWithShape(const Design& design) {
  for (ComponentId id : design.componentIds()) {
    const model::Component* component = design.findComponent(id);
    if (component == nullptr) continue;
    for (BodyId body : component->bodies) {
      if (hasMeshShape(design, body)) return true;
    }
  }
  return false;
}

// One file per shaped body, in component order and then body order. Corners are only scaled, never
// placed, so each body is written in its own coordinates. A body listed by two components is
// meshed once but planned twice.
core::Result<std::vector<Planned>> planBodies(const Design& design, double scale, MeshCache& cache,
                                              std::unordered_set<BodyId>& meshed) {
  std::vector<Planned> planned;
  std::set<std::string> stems;
  for (ComponentId id : design.componentIds()) {
    for (BodyId bodyId : design.findComponent(id)->bodies) {
      if (!hasMeshShape(design, bodyId)) continue;
      const std::vector<Corners>* mesh = cache.meshOf(bodyId);
      // The first body that cannot be meshed stops the whole plan, so no file is written.
      if (mesh == nullptr) return refused(cache.failure());
      meshed.insert(bodyId);
      Planned file{uniqueStem(stems, design.findBody(bodyId)->name), {}};
      file.triangles.reserve(mesh->size());
      for (const Corners& triangle : *mesh) {
        Corners c;
        for (std::size_t k = 0; k < 3; ++k) c[k] = {triangle[k].x * scale, triangle[k].y * scale, triangle[k].z * scale};
        file.triangles.push_back({triangleNormal(c[0], c[1], c[2]), c});
      }
      planned.push_back(std::move(file));
    }
  }
  return planned;
}

// Fills report.bodies with the distinct bodies meshed and report.triangles with the total over all
// planned files.
core::Result<std::vector<Planned>> plan(const Design& design, const StlExportOptions& options,
                                        MeshExportReport& report) {
  // Millimetres in one unit: "in" gives 25.4.
  const std::optional<double> millimetres = unitScale(options.unit);
  if (!millimetres) {
    return refused(core::quoted(options.unit) + " is not a unit a mesh is written in (mm, cm, m, in, ft).");
  }
  // Written so that NaN fails too: a NaN deviation would otherwise pass as automatic.
  if (!(options.deviation >= 0) || !std::isfinite(options.deviation) || !(options.angle > 0 && options.angle <= 90)) {
    return refused("A mesh's deviation is 0 (automatic) or more, and its angle more than 0 and at most 90 degrees.");
  }
  if (!anyBodyWithShape(design)) return refused(kNothingToMesh);
  // For inches, 1/25.4, so a 25.4 mm edge is written as 1.
  const double scale = 1 / *millimetres;
  MeshCache cache(design, options);
  std::unordered_set<BodyId> meshed;
  std::vector<Planned> planned;

  // Whole scope: one walk from the root, reaching every body placed at any depth.
  if (options.scope == StlScope::whole) {
    Planned file;
    Walk walk{design, ComponentId{}, scale, cache, file.triangles, meshed};
    if (!collectTriangles(walk, design.root, {}, {})) return refused(cache.failure());
    // Bodies only in components placed nowhere: the walk meets none of them.
    if (meshed.empty()) return refused(kNothingToMesh);
    planned.push_back(std::move(file));
  } else if (options.scope == StlScope::body) {
    auto bodies = planBodies(design, scale, cache, meshed);
    if (core::isError(bodies)) return core::errorOf(bodies);
    planned = std::move(core::valueOf(bodies));
  } else {
    std::set<std::string> stems;
    for (ComponentId id : design.componentIds()) {
      Planned file;
      std::unordered_set<BodyId> own;
      Walk walk{design, id, scale, cache, file.triangles, own};
      if (!collectTriangles(walk, id, {}, {})) return refused(cache.failure());
      // An empty result takes no stem, so it cannot push a later component to a numbered name.
      if (file.triangles.empty()) continue;
      meshed.insert(own.begin(), own.end());
      file.name = uniqueStem(stems, design.findComponent(id)->name);
      planned.push_back(std::move(file));
    }
  }
  // Distinct bodies meshed, counted once even when they appear in several files.
  report.bodies = static_cast<std::int32_t>(meshed.size());
  for (const Planned& file : planned) report.triangles += file.triangles.size();
  return planned;
}

}  // namespace

// Writes each planned file in turn. A write failure returns code writeFailed and leaves the files
// already written in place; the report is returned only when every file was written.
core::Result<MeshExportReport> exportStl(const Design& design, const fs::path& path,
                                         const StlExportOptions& options) {
  MeshExportReport report;
  auto planned = plan(design, options, report);
  if (core::isError(planned)) return core::errorOf(planned);
  // For the body and component scopes, path is a folder; for the whole scope, it is the file
  // itself.
  const bool inFolder = options.scope != StlScope::whole;
  if (inFolder) {
    std::error_code ignored;
    // Errors are ignored here because is_directory below decides; an existing folder passes.
    fs::create_directories(path, ignored);
    if (!fs::is_directory(path, ignored)) {
      return core::Error(core::code::writeFailed,
                         "The folder " + core::platform::pathText(path) + " cannot be made.");
    }
  }
  for (const Planned& file : core::valueOf(planned)) {
    const fs::path target = inFolder ? path / (file.name + ".stl") : path;
    // The whole-design file has an empty planned name, so its solid takes the root component's
    // name.
    const std::string solid = file.name.empty() ? design.findComponent(design.root)->name : file.name;
    // An empty string means success; otherwise it holds the reason.
    const std::string failed = writeStlFile(target, file.triangles, options.binary, solid);
    if (!failed.empty()) {
      return core::Error(core::code::writeFailed, "The STL file " + core::platform::pathText(target) +
                                                      " could not be written: " + failed);
    }
    report.files.push_back(target);
  }
  return report;
}

// Runs the full plan, meshing included, and returns its triangle total without writing anything.
core::Result<std::uint64_t> stlTriangleCount(const Design& design, const StlExportOptions& options) {
  MeshExportReport report;
  auto planned = plan(design, options, report);
  if (core::isError(planned)) return core::errorOf(planned);
  return report.triangles;
}

}  // namespace torv::kest::interop
