#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "regen_fixtures.hpp"
#include "torv/model/input_resolution.hpp"

namespace torv::kest::model::testing {

// "probe" (label "Probe"): its compute is whatever the test sets. Every
// input but "size" is optional, so any may be left unset. A compute that
// collects what it resolves starts afresh each time: a regeneration split
// into work items runs again as one when a work item reaches into another
// component.
inline FeatureType probeType(Compute compute) {
  FeatureType t;
  t.key = "probe";
  t.label = "Probe";
  t.inputs = {
      objectInput("bodies", "Bodies", {ObjectKind::body}).asOptional().asMany(),
      subshapeInput("face", "Face", {SubshapeKind::face}).asOptional(),
      subshapeInput("faces", "Faces", {SubshapeKind::face}).asOptional().asMany(),
      valueInput("size", "Size", params::kLength, "10 mm"),
      valueInput("gap", "Gap", params::kLength, "").asOptional(),
      profileInput("profiles", "Profiles").asOptional().asMany(),
      objectInput("source", "Source", {ObjectKind::feature}).asOptional(),
      objectInput("plane", "Plane", {ObjectKind::originPlane, ObjectKind::planeFeature}).asOptional(),
      objectInput("axis", "Axis", {ObjectKind::originAxis, ObjectKind::axisFeature, ObjectKind::sketchEntity})
          .asOptional(),
      objectInput("point", "Point", {ObjectKind::originPoint, ObjectKind::pointFeature, ObjectKind::sketchEntity})
          .asOptional(),
      objectInput("sketch", "Sketch", {ObjectKind::feature}).asOptional(),
  };
  t.compute = std::move(compute);
  return t;
}

// A work feature of the kind (plane, axis or point making) labelled "Work":
// the plane z = "offset" (an axis along z through (0, 0, offset), a point
// there); refused with "Work: broken" while the flag "broken" is set.
inline FeatureType workType(std::string key, ObjectKind kind) {
  FeatureType t;
  t.key = std::move(key);
  t.label = "Work";
  t.objectKind = kind;
  t.inputs = {valueInput("offset", "Offset", params::kLength, "0 mm"), flagInput("broken", "Broken", false)};
  t.compute = [kind](RegenContext& c) -> core::Result<bool> {
    if (c.flag("broken")) return core::refused("Work: broken");
    const math::Vector3 at{0, 0, core::valueOf(c.value("offset")).value};
    if (kind == ObjectKind::planeFeature) c.setWorkPlane({at, {0, 0, 1}, {1, 0, 0}});
    if (kind == ObjectKind::axisFeature) c.setWorkAxis({at, {0, 0, 1}});
    if (kind == ObjectKind::pointFeature) c.setWorkPoint(at);
    return true;
  };
  return t;
}

// A design on a registry with the probe, the sketch, the three work types,
// "maker" (adds a cube, regenType) and "remover" (removes its "bodies").
struct InputsBench {
  Compute probe = [](RegenContext&) -> core::Result<bool> { return true; };
  RegenBench bench;

  InputsBench() : bench(types(*this)) {}
  InputsBench(const InputsBench&) = delete;
  InputsBench& operator=(const InputsBench&) = delete;

  Design& d() { return bench.d(); }
  ComponentId root() { return bench.d().root; }
  std::uint64_t origin(ComponentId c, int index) { return d().findComponent(c)->origin[index]; }
  FeatureId add(std::string_view type, const FeatureArguments& inputs = {}, ComponentId c = {}) {
    return bench.add(type, c, inputs);
  }
  const Feature& feature(FeatureId id) { return *d().feature(id); }
  // Regenerates and gives the feature as it ended.
  const Feature& run(FeatureId id, RegenOptions options = {}) {
    regenerate(d(), options);
    return feature(id);
  }

 private:
  static std::vector<FeatureType> types(InputsBench& self) {
    std::vector<FeatureType> all;
    all.push_back(probeType([&self](RegenContext& c) { return self.probe(c); }));
    all.push_back(sketchFeatureType());
    all.push_back(workType("work_plane", ObjectKind::planeFeature));
    all.push_back(workType("work_axis", ObjectKind::axisFeature));
    all.push_back(workType("work_point", ObjectKind::pointFeature));
    all.push_back(regenType("maker", "Maker", addCube));
    all.push_back(regenType("remover", "Remover", [](RegenContext& c) -> core::Result<bool> {
      for (std::uint64_t id : c.ids("bodies"))
        if (auto removed = c.removeBody(BodyId(id)); core::isError(removed)) return removed;
      return true;
    }));
    return all;
  }
};

// A sketch on the component's XY plane holding what `draw` adds; the ids
// `draw` returns, in order.
inline std::pair<FeatureId, std::vector<std::uint64_t>> sketchWith(
    InputsBench& b, ComponentId c, const std::function<std::vector<std::uint64_t>(sketch::Sketch&)>& draw) {
  const FeatureId id = ok(b.d().addSketch(c, b.origin(c, 0), ""));
  std::vector<std::uint64_t> made;
  (void)ok(b.d().editSketch(id, [&](sketch::Sketch& s) -> core::Result<bool> {
    made = draw(s);
    return true;
  }));
  return {id, made};
}

}  // namespace torv::kest::model::testing
