/*
 * Turns the design's assembly-wide records into Python lists, dicts and tuples, and runs the few
 * edits made over them. Each reader reaches the design through designOf(ref), divides lengths by
 * lengthFactor (volumes by its cube), rounds to 15 digits, and wraps every id with the same Ref so
 * that each wrapper leads back to that design. Edits go through edited, which takes a label and a
 * lambda over a model::Design and passes on what the lambda returns. Where an edit takes Python
 * arguments, they are read before edited is called. The helpers in the anonymous namespace build
 * the occurrence, body and clash values that the members share.
 */
#include "assembly_members.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "conversions.hpp"
#include "edit_step.hpp"
#include "torv/assembly/interference.hpp"
#include "torv/assembly/joint_tools.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// Builds a PyOccurrence from the Ref and the id alone, without looking the id up in the design.
py::object occurrenceObject(const Ref& ref, model::OccurrenceId id) { return py::cast(PyOccurrence{ref, id}); }

// Keeps the order of ids; an empty vector gives an empty list.
py::list occurrenceList(const Ref& ref, const std::vector<model::OccurrenceId>& ids) {
  py::list out;
  for (auto id : ids) out.append(occurrenceObject(ref, id));
  return out;
}

// The occurrence that holds a body directly: the last of its path, or None
// for a body of the root component.
py::object holderOf(const Ref& ref, const assembly::OccurrencePath& path) {
  return path.empty() ? py::none() : occurrenceObject(ref, path.back());
}

// An id that finds no parameter gives an empty string rather than an error, so such a pattern
// field reads as "".
std::string parameterName(const model::Design& design, std::uint64_t id) {
  const auto* parameter = design.parameters.findById(id);
  return parameter ? parameter->name : std::string();
}

// The clash volume comes in internal units and is divided by u cubed to give the design's unit:
// with u = 10, a volume of 2000 reads as 2. The keys a and b hold the clashing bodies;
// a_occurrence and b_occurrence hold the occurrences that contain them.
py::dict clashDict(const Ref& ref, const assembly::Clash& clash, double u) {
  py::dict out;
  out["what"] = clash.what;
  out["volume"] = params::roundTo15Digits(clash.volume / (u * u * u));
  out["a"] = py::cast(PyBody{ref, clash.a});
  out["b"] = py::cast(PyBody{ref, clash.b});
  out["a_occurrence"] = holderOf(ref, clash.a_occurrence);
  out["b_occurrence"] = holderOf(ref, clash.b_occurrence);
  return out;
}

}  // namespace

// Checks the whole design, returns one dict per clash, warns about any pairs left unmeasured and,
// if makeBodies is set, adds bodies built from the clashes in one edit. The returned list is made
// from the clashes as found, before that edit runs.
py::list designInterference(const PyDesign& d, bool skipThreads, bool makeBodies) {
  auto& design = designOf(d.ref);
  assembly::InterferenceOptions options;
  options.skipThreads = skipThreads;
  // This threshold is a fixed 1e-6 and is not scaled by lengthFactor, so it does not follow the
  // design's unit.
  options.minVolume = 1e-6;
  // Set whatever makeBodies is; the same clashes are later handed to makeInterferenceBodies.
  options.keepBodies = true;
  // interference writes the count of pairs it could not intersect through this pointer.
  std::size_t unmeasured = 0;
  const auto clashes = assembly::interference(design, options, &unmeasured);
  const double u = lengthFactor(design);
  py::list found;
  for (const auto& clash : clashes) found.append(clashDict(d.ref, clash, u));
  // A pair the kernel could not intersect may hide a clash: say so.
  if (unmeasured > 0)
    py::module_::import("warnings").attr("warn")(std::to_string(unmeasured) +
                                                 " pair(s) of bodies could not be checked for interference.");
  // edited is not called when nothing clashed, so makeBodies then leaves the design as it is.
  if (makeBodies && !clashes.empty())
    (void)edited(d.ref, "Interference bodies", [&](model::Design& edit) {
      return script::valueOf(assembly::makeInterferenceBodies(edit, clashes));
    });
  return found;
}

// The occurrences in contactSet, in stored order.
py::list designContactSet(const PyDesign& d) { return occurrenceList(d.ref, designOf(d.ref).contactSet); }

void setDesignContactSet(const PyDesign& d, const py::object& occurrences) {
  // Every item is read before the design changes, so a wrong one changes nothing.
  std::vector<model::OccurrenceId> ids;
  // None leaves ids empty, so setContactSet gets an empty vector and the set is cleared.
  if (!occurrences.is_none())
    for (const auto item : py::iter(occurrences)) ids.push_back(item.cast<const PyOccurrence&>().id);
  (void)edited(d.ref, "Contact set", [&](model::Design& design) {
    design.setContactSet(ids);
    // The lambda reports success whatever setContactSet did.
    return true;
  });
}

// Each view becomes {id, name, component, steps}, and each step a tuple of (occurrence, (x, y, z)
// move in the design's unit, trail flag).
py::list designExplodedViews(const PyDesign& d) {
  const auto& design = designOf(d.ref);
  const double u = lengthFactor(design);
  py::list views;
  for (const auto& view : design.explodedViews) {
    py::list steps;
    for (const auto& step : view.steps) {
      // Stored moves are divided by u: with u = 25.4, a stored x of 50.8 reads as 2.
      const auto move = py::make_tuple(params::roundTo15Digits(step.move.x / u),
                                       params::roundTo15Digits(step.move.y / u),
                                       params::roundTo15Digits(step.move.z / u));
      steps.append(py::make_tuple(occurrenceObject(d.ref, step.occurrence), move, step.trail));
    }
    py::dict out;
    out["id"] = view.id;
    out["name"] = view.name;
    out["component"] = py::cast(PyComponent{d.ref, view.component});
    out["steps"] = steps;
    views.append(out);
  }
  return views;
}

void addExplodeStep(const PyDesign& d, std::uint64_t view, const PyOccurrence& occurrence, const py::object& move,
                    bool trail) {
  // The move is read first, even before a closed design is noticed.
  const auto given = vectorArg(move, "A move");
  (void)edited(d.ref, "Explode", [&](model::Design& design) {
    // u is read from the design being edited, and the given move is multiplied by it: (2, 0, 0) at
    // u = 25.4 is stored as (50.8, 0, 0), the reverse of designExplodedViews.
    const double u = lengthFactor(design);
    return script::valueOf(
        design.addExplodeStep(view, occurrence.id, {given[0] * u, given[1] * u, given[2] * u}, trail));
  });
}

// Returns the 4x4 transform the occurrence is shown with, flattened row by row into 16 numbers. An
// exploded id of 0 skips the check that the view exists and is passed as it is to
// explodedPlacements.
py::list shownTransform(const PyDesign& d, const PyOccurrence& occurrence, std::uint64_t exploded) {
  const auto& design = designOf(d.ref);
  if (exploded != 0 && !design.explodedView(exploded)) raiseScriptError("There is no such exploded view.");
  const auto placements = design.explodedPlacements(exploded);
  const model::PlacedOccurrence* shown = nullptr;
  // Matches on the last id of each path, so when an occurrence appears along several paths, only
  // the first placement found is used.
  for (const auto& placed : placements)
    if (!placed.path.empty() && placed.path.back() == occurrence.id) {
      shown = &placed;
      break;
    }
  if (!shown) raiseScriptError("That occurrence is not shown.");
  const double u = lengthFactor(design);
  py::list out;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) {
      const double x = shown->transform.at(row, column);
      // Only the translation (column 3 of rows 0 to 2) is a length and is divided by u; the
      // rotation and the bottom row pass through. With u = 10, a stored translation of 30 reads as
      // 3.
      out.append(params::roundTo15Digits(column == 3 && row < 3 ? x / u : x));
    }
  return out;
}

// Each trail becomes a pair of points (from, to), scaled to the design's unit.
py::list explodeTrails(const PyDesign& d, std::uint64_t exploded) {
  const auto& design = designOf(d.ref);
  const double u = lengthFactor(design);
  const auto shown = [u](const math::Vector3& p) {
    return py::make_tuple(params::snapTo15Digits(p.x / u), params::snapTo15Digits(p.y / u),
                          params::snapTo15Digits(p.z / u));
  };
  py::list out;
  for (const auto& trail : design.explosionTrails(exploded))
    out.append(py::make_tuple(shown(trail.from), shown(trail.to)));
  return out;
}

// Each position lists (joint, key, value) triples; key and value are passed through as stored,
// with no unit conversion.
py::list designPositions(const PyDesign& d) {
  const auto& design = designOf(d.ref);
  py::list positions;
  for (const auto& position : design.positions) {
    py::list values;
    for (const auto& value : position.values)
      values.append(py::make_tuple(py::cast(PyJoint{d.ref, value.joint}), value.key, value.value));
    py::dict out;
    out["id"] = position.id;
    out["name"] = position.name;
    out["values"] = values;
    positions.append(out);
  }
  return positions;
}

// Applying a position is an edit; the occurrences it reports as moved are returned as wrappers.
py::list appliedPosition(const PyDesign& d, std::uint64_t id) {
  const auto report = edited(d.ref, "Position", [&](model::Design& design) {
    return script::valueOf(assembly::applyPosition(design, id));
  });
  return occurrenceList(d.ref, report.moved);
}

py::list designComponentPatterns(const PyDesign& d) {
  const auto& design = designOf(d.ref);
  py::list patterns;
  for (const auto& pattern : design.componentPatterns) {
    py::list instances;
    for (const auto& made : pattern.made)
      instances.append(py::make_tuple(made.key, occurrenceObject(d.ref, made.occurrence)));
    py::dict out;
    out["id"] = pattern.id;
    out["name"] = pattern.name;
    // A ring of 1 reads as "ring"; any other value reads as "row".
    out["kind"] = pattern.ring == 1 ? "ring" : "row";
    out["occurrences"] = occurrenceList(d.ref, pattern.sources);
    out["instances"] = instances;
    out["skipped"] = py::cast(pattern.skipped);
    // count and spacing are stored as parameter ids and are returned as the parameters' names.
    out["count"] = parameterName(design, pattern.count);
    out["spacing"] = parameterName(design, pattern.spacing);
    patterns.append(out);
  }
  return patterns;
}

py::list designRigidGroups(const PyDesign& d) {
  const auto& design = designOf(d.ref);
  py::list groups;
  for (const auto& group : design.rigidGroups) {
    py::dict out;
    out["id"] = group.id;
    out["name"] = group.name;
    out["occurrences"] = occurrenceList(d.ref, group.members);
    groups.append(out);
  }
  return groups;
}

py::list designMotionLinks(const PyDesign& d) {
  const auto& design = designOf(d.ref);
  py::list links;
  for (const auto& link : design.motionLinks) {
    py::dict out;
    out["id"] = link.id;
    out["name"] = link.name;
    out["first"] = py::cast(PyJoint{d.ref, link.first});
    out["second"] = py::cast(PyJoint{d.ref, link.second});
    out["first_key"] = link.firstKey;
    out["second_key"] = link.secondKey;
    // suppressed is passed through as stored; a suppressed link is still listed.
    out["suppressed"] = link.suppressed;
    links.append(out);
  }
  return links;
}

}  // namespace torv::kest::script
