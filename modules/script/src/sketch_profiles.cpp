/*
 * Exposes the closed regions, chains and open ends that the design computes for a sketch's curves.
 * Each call asks the design for the sketch's profiles afresh. A PyProfile stores only the sketch
 * id and the region key. Its readers re-find the region through `p.region()`, while profileRepr
 * works from the key alone. Lengths and areas come back divided by the design's length factor, or
 * by its square.
 */
#include "sketch_profiles.hpp"

#include <algorithm>

#include "conversions.hpp"
#include "torv/core/result.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

sketch::Profiles profilesOf(const PySketch& s) {
  (void)s.sketch();
  // The profiles are recomputed by the design on every call; nothing is cached here.
  return script::valueOf(designOf(s.ref).sketchProfiles(s.id));
}

// The entities of a loop in walking order, each once at its first place.
py::list loopEntities(const PyProfile& p, const sketch::Loop& loop) {
  std::vector<std::uint64_t> ids;
  // A linear search keeps only the first occurrence, so an entity that gives several pieces to the
  // loop is listed once, at its earliest place.
  for (const auto& piece : loop.pieces)
    if (std::find(ids.begin(), ids.end(), piece.entity) == ids.end()) ids.push_back(piece.entity);
  return entityList(PySketch{p.ref, p.profile.sketch}, ids);
}

}  // namespace

py::list sketchProfiles(const PySketch& s) {
  py::list profiles;
  for (const auto& region : profilesOf(s).regions)
    profiles.append(py::cast(PyProfile{s.ref, model::ProfileRef{s.id, region.key()}}));
  return profiles;
}

py::list sketchChains(const PySketch& s) {
  py::list chains;
  for (const auto& chain : profilesOf(s).chains)
    chains.append(py::make_tuple(entityList(s, chain.entities), chain.closed));
  return chains;
}

py::list sketchOpenEnds(const PySketch& s) {
  const auto profiles = profilesOf(s);
  const double factor = lengthFactor(designOf(s.ref));
  py::list ends;
  for (const auto& end : profiles.openEnds) {
    // Role 1 maps to the start point and any other value to the end point.
    const auto role = end.role == 1 ? sketch::PointRole::start : sketch::PointRole::end;
    const py::object point = py::cast(PyPoint{s.ref, s.id, sketch::PointRef{.entity = end.entity, .role = role}});
    // The model marks "no other open end" with a negative distance.
    const py::object gap = end.gap < 0 ? py::object(py::none()) : py::float_(params::roundTo15Digits(end.gap / factor));
    ends.append(py::make_tuple(point, gap));
  }
  return ends;
}

double profileArea(const PyProfile& p) {
  const auto region = p.region();
  const double factor = lengthFactor(designOf(p.ref));
  // Area scales by the square of the length factor. For example, with a factor of 10, 100 mm²
  // reads as 1.
  return params::roundTo15Digits(region.area / (factor * factor));
}

// Only the outer loop is listed; the holes come from profileHoles.
py::list profileEntities(const PyProfile& p) { return loopEntities(p, p.region().outer); }

py::list profileHoles(const PyProfile& p) {
  const auto region = p.region();
  py::list holes;
  for (const auto& hole : region.holes) holes.append(loopEntities(p, hole));
  return holes;
}

// True while the key still finds a region in the current sketch.
bool profileExists(const PyProfile& p) { return !core::isError(designOf(p.ref).findProfile(p.profile)); }

bool profileContains(const PyProfile& p, const py::object& point) {
  const auto region = p.region();
  // The point is taken in design units and tested against the region as it is found now.
  return region.contains(pointArg(designOf(p.ref), point, "A point"));
}

// From the key alone, so it prints even when the region is gone.
std::string profileRepr(const PyProfile& p) {
  // Sides print by entity id. For example, a region of sketch 4 bounded by entities 7, 8 and 9
  // prints "<SketchProfile of 4 bounded by 7, 8, 9>".
  std::string text = "<SketchProfile of " + std::to_string(p.profile.sketch.value) + " bounded by ";
  for (std::size_t i = 0; i < p.profile.key.sides.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(p.profile.key.sides[i].entity);
  }
  return text + ">";
}

}  // namespace torv::kest::script
