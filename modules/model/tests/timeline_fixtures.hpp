#pragma once

#include <map>
#include <sstream>
#include <string>

#include "fixtures.hpp"

// Feature types and designs for the tests of editing features and the
// timeline: a box with an input of each kind, a thread that draws marks, and
// the sketch.
namespace torv::kest::model::testing {

inline FeatureType boxType() {
  FeatureType box;
  box.key = "box";
  box.label = "Box";
  box.inputs = {
      choiceInput("operation", "Operation", {{"new_body", "New body"}, {"join", "Join"}}, "join"),
      objectInput("bodies", "Bodies", {ObjectKind::body, ObjectKind::feature, ObjectKind::sketchEntity})
          .asOptional()
          .asMany(),
      subshapeInput("edges", "Edges", {SubshapeKind::edge, SubshapeKind::face}).asOptional().asMany(),
      profileInput("profiles", "Profiles").asOptional().asMany(),
      valueInput("size", "Size", params::kLength, "10 mm"),
      valueInput("width", "Width", params::kLength, "5 mm"),
      valueInput("angle", "Angle", params::kAngle, "0 deg"),
  };
  return box;
}

// Marks on the first body its "bodies" input names: one that can be drawn
// and three that cannot (no pitch, no direction, no body).
inline FeatureType threadType() {
  FeatureType thread;
  thread.key = "thread";
  thread.label = "Thread";
  thread.inputs = {objectInput("bodies", "Bodies", {ObjectKind::body}).asOptional()};
  thread.cosmetics = [](const Design&, const Feature& f) {
    const auto* ids = std::get_if<2>(f.inputValue("bodies"));
    const BodyId body(ids && !ids->empty() ? ids->front() : 0);
    Cosmetic good{.body = body, .axis = {0, 0, 3}, .radius = 2, .length = 5, .pitch = 1, .label = "M4"};
    Cosmetic noPitch = good;
    noPitch.pitch = 0;
    Cosmetic noAxis = good;
    noAxis.axis = {1e-13, 0, 0};
    Cosmetic noBody = good;
    noBody.body = BodyId(987654);
    return std::vector<Cosmetic>{good, noPitch, noAxis, noBody};
  };
  return thread;
}

inline const FeatureRegistry& timelineRegistry() {
  static const FeatureRegistry registry = [] {
    FeatureRegistry r;
    EXPECT_FALSE(core::isError(r.add(boxType())));
    EXPECT_FALSE(core::isError(r.add(threadType())));
    EXPECT_FALSE(core::isError(r.add(sketchFeatureType())));
    return r;
  }();
  return registry;
}

// A stored result as regeneration leaves it: `made` are bodies the feature
// made (recorded with it as their maker), `changed` bodies it rewrote,
// `removed` bodies it used up.
inline void storeResult(Design& d, FeatureId f, const std::vector<BodyId>& changed, const std::vector<BodyId>& removed,
                        const std::vector<BodyId>& reads = {}) {
  FeatureResult& r = d.cache[f];
  r.computed = true;
  for (BodyId b : changed) r.writes.push_back(MadeBody{b, box(1), {}});
  for (BodyId b : removed) r.writes.push_back(MadeBody{b, geom::Body(), {}});
  r.reads = reads;
  d.feature(f)->health = FeatureHealth::ok;
}

// A body the feature made, in its component, with its stored result.
inline BodyId madeBody(Design& d, FeatureId f) {
  BodyId b = addBody(d, d.feature(f)->component, box(1), f);
  storeResult(d, f, {b}, {});
  d.cache[f].created.push_back(b);
  return b;
}

inline std::vector<std::uint64_t> idList(std::initializer_list<std::uint64_t> ids) { return ids; }

// Everything a refused edit must leave as it was, written out.
inline std::string designDump(const Design& d) {
  std::ostringstream out;
  out << "marker " << d.marker.value << '\n';
  for (const Feature& f : d.features) {
    out << "feature " << f.id.value << ' ' << f.name << ' ' << f.component.value << ' ' << static_cast<int>(f.health)
        << ' ' << f.suppressed << " inputs";
    for (const auto& [key, value] : f.inputs) out << ' ' << key << '=' << value.index();
    out << (d.cache.count(f.id) ? " result" : "") << '\n';
  }
  for (const params::Parameter& p : d.parameters.parameters())
    out << "parameter " << p.id << ' ' << p.name << ' ' << p.kind << " [" << p.expression.text() << "]\n";
  for (const Component& c : d.components) {
    out << "component " << c.id.value << ' ' << c.name << " bodies";
    for (BodyId b : c.bodies) out << ' ' << b.value;
    out << " occurrences " << c.occurrences.size() << '\n';
  }
  for (const DesignBody& b : d.bodies)
    out << "body " << b.id.value << ' ' << b.name << ' ' << b.component.value << '\n';
  for (const FeatureGroup& g : d.groups) out << "group " << g.id << ' ' << g.features.size() << '\n';
  std::map<std::uint64_t, int> kinds;
  for (const auto& [id, kind] : d.kinds) kinds.emplace(id, static_cast<int>(kind));
  for (const auto& [id, kind] : kinds) out << "kind " << id << ' ' << kind << '\n';
  out << "occurrences " << d.occurrences.size() << '\n';
  return out.str();
}

}  // namespace torv::kest::model::testing
