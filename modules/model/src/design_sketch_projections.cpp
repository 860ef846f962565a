/*
 * Brings outside geometry into a sketch as reference entities: named faces, edges or vertices of
 * bodies, an entity of an earlier sketch, or the section a sketch's plane cuts through a body.
 * Each entry point checks its input, works out the geometry in the coordinates of the target
 * feature's component, and builds SketchProjection records alongside the geometry for each.
 * addRecorded then adds all of it in one edit and fills each record's made list, and only after
 * that edit succeeds does appendRecords move the records into the feature and return the new
 * entity ids.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "design_internal.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/model/design.hpp"
#include "torv/model/sketch_projection.hpp"

namespace torv::kest::model {
namespace {

using core::refused;
using design_detail::sketchFeatureOf;
using EntityIds = std::vector<std::uint64_t>;

// The body's current shape in the coordinates of `component`. A body that
// cannot be moved there is refused: used unmoved, its geometry would land in
// the wrong place while the operation reported success.
core::Result<geom::Body> shapeSeenFrom(const Design& design, const DesignBody& body, ComponentId component,
                                       const std::string& prefix) {
  // A body already in the sketch's component is returned as is, with no transform.
  if (body.component == component) return body.shape;
  auto moved = body.shape.transformed(design.transformBetween(body.component, component));
  if (core::isError(moved)) return refused(prefix + core::errorOf(moved).message);
  return moved;
}

// The origin is moved as a point and the three axes as directions, so a translation shifts only
// the origin.
SketchFrame frameMoved(const SketchFrame& frame, const math::Matrix4& transform) {
  return {transform.transformPoint(frame.origin), transform.transformDirection(frame.x),
          transform.transformDirection(frame.y), transform.transformDirection(frame.normal)};
}

// Only subshape records are compared; entity and section records never count as a repeat.
bool projectedAlready(const Feature& f, const SubshapeName& name) {
  return std::any_of(f.projections.begin(), f.projections.end(), [&](const SketchProjection& p) {
    return p.kind == ProjectionKind::subshape && p.name == name;
  });
}

// What a face, edge or corner name stands for: a face's edges, each once.
core::Result<std::vector<SubshapeName>> namesToProject(const Design& design, const SubshapeName& what,
                                                       const std::vector<std::pair<BodyId, std::int32_t>>& hits,
                                                       const std::string& prefix) {
  // An edge or vertex name passes through alone; a face is replaced by the names of its edges on
  // every body it was found on, with an edge two faces share kept once.
  if (what.kind != static_cast<std::int32_t>(SubshapeKind::face)) return std::vector<SubshapeName>{what};
  std::vector<SubshapeName> names;
  for (const auto& [body, face] : hits)
    for (int edge : geom::faceEdges(design.findBody(body)->shape, face)) {
      auto name = design.nameSubshape(body, static_cast<std::int32_t>(SubshapeKind::edge), edge);
      if (core::isError(name)) return refused(prefix + core::errorOf(name).message);
      if (std::find(names.begin(), names.end(), core::valueOf(name)) == names.end())
        names.push_back(std::move(core::valueOf(name)));
    }
  return names;
}

// Stores the geometries as reference entities through the edit path, one
// record after another, filling each record's `made`.
core::Result<bool> addRecorded(Design& design, FeatureId id, std::vector<SketchProjection>& records,
                               const std::vector<std::vector<sketch::Entity>>& geometries) {
  // geometries must be index-aligned with records. The first failing add ends the callback with
  // that error; each made list is cleared first so it holds only ids from this edit.
  return design.editSketch(id, [&](sketch::Sketch& s) -> core::Result<bool> {
    for (std::size_t i = 0; i < records.size(); ++i) {
      records[i].made.clear();
      auto added = addReferenceEntities(s, geometries[i], records[i].made);
      if (core::isError(added)) return added;
    }
    return true;
  });
}

// The returned ids follow record order, each record's own ids in the order they were added.
EntityIds appendRecords(Feature& f, std::vector<SketchProjection>& records) {
  EntityIds made;
  for (SketchProjection& r : records) {
    made.insert(made.end(), r.made.begin(), r.made.end());
    f.projections.push_back(std::move(r));
  }
  return made;
}

}  // namespace

core::Result<EntityIds> Design::projectIntoSketch(FeatureId id, const SubshapeName& what) {
  auto found = sketchFeatureOf(*this, id);
  if (core::isError(found)) return core::errorOf(found);
  const Feature& f = *core::valueOf(found);
  const std::string prefix = core::quoted(f.name) + ": ";
  auto frame = sketchFrame(id);
  if (core::isError(frame)) return core::errorOf(frame);
  // These hits only serve to expand a face; each resulting name is looked up again below.
  const auto hits = findSubshapes(what);
  if (hits.empty()) return refused(prefix + "what was to be projected is not in the design");
  auto names = namesToProject(*this, what, hits, prefix);
  if (core::isError(names)) return core::errorOf(names);

  // A body that several names hit is transformed only once.
  std::map<BodyId, geom::Body> seen;  // each body moved once
  std::vector<SketchProjection> records;
  std::vector<std::vector<sketch::Entity>> geometries;
  for (const SubshapeName& name : core::valueOf(names)) {
    // Names already projected are skipped without error; if every name is skipped, the empty
    // result returns before any edit.
    if (projectedAlready(f, name)) continue;
    std::vector<sketch::Entity> made;
    for (const auto& [body, index] : findSubshapes(name)) {
      if (!seen.contains(body)) {
        auto shape = shapeSeenFrom(*this, *findBody(body), f.component, prefix);
        if (core::isError(shape)) return core::errorOf(shape);
        seen.emplace(body, std::move(core::valueOf(shape)));
      }
      const geom::Body& shape = seen.at(body);
      // A vertex becomes a point; every other kind goes through projectEdge.
      auto geometry = name.kind == static_cast<std::int32_t>(SubshapeKind::vertex)
                          ? projectVertex(shape, index, core::valueOf(frame))
                          : projectEdge(shape, index, core::valueOf(frame));
      if (core::isError(geometry)) return refused(prefix + core::errorOf(geometry).message);
      made.push_back(std::move(core::valueOf(geometry)));
    }
    // A name that matches nothing leaves no record.
    if (made.empty()) continue;
    // The fields are kind, name, body, source entity and made ids, so a subshape record carries
    // only its name.
    records.push_back(SketchProjection{ProjectionKind::subshape, name, {}, 0, {}});
    geometries.push_back(std::move(made));
  }
  if (records.empty()) return EntityIds{};
  if (auto edited = addRecorded(*this, id, records, geometries); core::isError(edited)) return core::errorOf(edited);
  return appendRecords(*feature(id), records);
}

core::Result<std::uint64_t> Design::projectEntityIntoSketch(FeatureId id, std::uint64_t entity) {
  auto found = sketchFeatureOf(*this, id);
  if (core::isError(found)) return core::errorOf(found);
  const Feature& target = *core::valueOf(found);
  const std::string prefix = core::quoted(target.name) + ": ";
  // Null when no sketch holds the entity; the entity is then refused below.
  const std::optional<FeatureId> holder = sketchHolding(entity);
  const Feature* source = holder ? feature(*holder) : nullptr;
  if (!source || !source->sketch->findEntity(entity))
    return refused(prefix + "what was to be projected is not a sketch entity of the design");
  if (source->id == id) return refused(prefix + "that is in the sketch itself");
  // Equal indexes cannot reach this test, because the same-sketch case was refused just above.
  if (featureIndex(source->id) > featureIndex(id))
    return refused(prefix + core::quoted(source->name) + " comes later in the timeline");
  // Projecting the same entity again adds nothing and returns 0 instead of an entity id.
  if (std::any_of(target.projections.begin(), target.projections.end(), [&](const SketchProjection& p) {
        return p.kind == ProjectionKind::entity && p.entity == entity;
      }))
    return std::uint64_t{0};

  auto from = sketchFrame(source->id);
  if (core::isError(from)) return core::errorOf(from);
  auto to = sketchFrame(id);
  if (core::isError(to)) return core::errorOf(to);
  SketchFrame sourceFrame = core::valueOf(from);
  // The source frame is carried into the target's component so projectedEntity compares two frames
  // in one coordinate system.
  if (source->component != target.component)
    sourceFrame = frameMoved(sourceFrame, transformBetween(source->component, target.component));
  auto geometry = projectedEntity(source->sketch->findEntity(entity)->geometry, sourceFrame, core::valueOf(to));
  if (core::isError(geometry)) return refused(prefix + core::errorOf(geometry).message);

  std::vector<SketchProjection> records{SketchProjection{ProjectionKind::entity, {}, {}, entity, {}}};
  if (auto edited = addRecorded(*this, id, records, {{core::valueOf(geometry)}}); core::isError(edited))
    return core::errorOf(edited);
  return appendRecords(*feature(id), records).front();
}

core::Result<EntityIds> Design::intersectIntoSketch(FeatureId id, BodyId body) {
  auto found = sketchFeatureOf(*this, id);
  if (core::isError(found)) return core::errorOf(found);
  const Feature& f = *core::valueOf(found);
  const std::string prefix = core::quoted(f.name) + ": ";
  const DesignBody* cut = findBody(body);
  // A missing body and a body with an empty shape get the same refusal.
  if (!cut || cut->shape.isEmpty()) return refused(prefix + "there is no such body to cut");
  auto frame = sketchFrame(id);
  if (core::isError(frame)) return core::errorOf(frame);
  auto shape = shapeSeenFrom(*this, *cut, f.component, prefix);
  if (core::isError(shape)) return core::errorOf(shape);
  auto curves = sectionCurves(core::valueOf(shape), core::valueOf(frame));
  if (core::isError(curves)) return refused(prefix + core::errorOf(curves).message);
  // No curves means the plane misses the body, which is refused rather than returning an empty
  // list.
  if (core::valueOf(curves).empty()) return refused(prefix + "the sketch's plane does not cut " + core::quoted(cut->name));

  // Unlike the other two entry points there is no check for an existing record, so cutting the
  // same body twice adds a second record.
  std::vector<SketchProjection> records{SketchProjection{ProjectionKind::section, {}, body, 0, {}}};
  if (auto edited = addRecorded(*this, id, records, {core::valueOf(curves)}); core::isError(edited))
    return core::errorOf(edited);
  return appendRecords(*feature(id), records);
}

}  // namespace torv::kest::model
