// The rib: an open chain of sketch curves given a thickness and filled from
// the chain to a body. Each attempt builds a large slab on one side of the
// chain, subtracts the body and keeps the pieces the body closes in: those
// that touch the chain and stay clear of the slab's far edges. Which faces
// touch what is read from their naming tags, not measured.
//
// Notation (sketch coordinates, mm): S, E the chain's ends; u the unit chord
// from S to E; t0, t1 the tangents at S and E; L the reach of one attempt;
// s the side sign (+1 towards (-u.y, u.x)).

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "surface_common.hpp"
#include "torv/features/surface_features.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/extrude.hpp"
#include "torv/geom/split.hpp"

namespace torv::kest::features {
// The unit's own namespace keeps its compute apart from the other features'
// when sources are compiled together.
namespace rib_unit {
namespace {

using detail::labelOf;
using detail::refused;
using math::Vector2;
using math::Vector3;
using model::RegenContext;

// A solid the rib may stand on, with its shape and naming copied out of the context.
struct Target {
  model::BodyId id;
  geom::Body body;
  model::Naming naming;
};

struct Made {
  geom::Body body;
  model::Naming naming;
};

// What every attempt reads; only `openSpace` is written by them.
struct Work {
  // The chain's curves in order; its loop must be open, which workOf checks.
  detail::Chain chain;
  Vector2 start, end, chord;
  geom::Frame frame;
  double thickness = 0;
  Vector3 extrusion;
  model::FeatureId feature;
  // The numbered tags of the slab faces swept from the chain's curves. A lump that carries none of
  // them does not touch the chain.
  std::vector<std::string> sideTags;
  // The tags of the slab faces swept from the three far edges. A lump that carries one of them is
  // not closed in by the body.
  std::vector<std::string> farTags;
  // Set when some attempt found a lump open to the far edges; compute uses it to choose which
  // refusal to give.
  bool openSpace = false;
};

// Turns counter-clockwise by `angle` radians; for example, (1,0) turned by π/2 gives (0,1).
Vector2 turned(Vector2 v, double angle) {
  return {v.x * std::cos(angle) - v.y * std::sin(angle), v.x * std::sin(angle) + v.y * std::cos(angle)};
}

// The tangent of a line or bulge arc at its start (`atEnd` false) or end.
Vector2 tangentOf(const geom::ProfilePiece& piece, bool atEnd) {
  // The chord is turned by 2·atan(bulge): backwards at the start and forwards at the end. A bulge
  // of 0 (a line) gives the chord itself, and a bulge of 1 turns it by π/2. A zero-length piece
  // gives a zero tangent.
  const Vector2 d = piece.end - piece.start;
  const double length = d.length();
  const Vector2 chord = length < 1e-10 ? Vector2{0, 0} : d / length;
  const double half = 2 * std::atan(piece.bulge);
  return turned(chord, atEnd ? half : -half);
}

// `names[i]` names `loop.pieces[i]`; the slab's naming looks each piece up by this index.
struct Region {
  geom::ProfileLoop loop;
  std::vector<std::string> names;

  void add(geom::ProfilePiece piece, std::string name) {
    loop.pieces.push_back(std::move(piece));
    names.push_back(std::move(name));
  }
  void line(Vector2 from, Vector2 to, std::string name) { add({.start = from, .end = to}, std::move(name)); }
};

// Adds the box diagonal, the distance from S to the box centre, the chord length and 10 mm, so the
// distance L from either end is more than the distance to any point of the body's box. For
// example, a diagonal of 50, a centre 20 away and a chord of 30 give 110.
double reachOf(const Work& w, const geom::Body& body) {
  const math::Bounds3 box = body.bounds();
  const Vector3 p0 = w.chain.frame.pointAt(w.start);
  const Vector3 centre = (box.max + box.min) * 0.5;
  return (box.max - box.min).length() + (centre - p0).length() + (w.end - w.start).length() + 10;
}

// The chain carried on along its end tangents and closed far out on side s.
Region regionOf(const Work& w, double reach, double side) {
  // The loop runs a0→S (ext0), along the chain, E→a1 (ext1), then a1→f0→f1→a0 far out. For
  // example, with S=(0,0), E=(10,0), s=+1 and L=100, n=(0,1), f0=(305,300) and f1=(−295,300).
  const std::vector<geom::ProfilePiece>& pieces = w.chain.loop.pieces;
  const Vector2 a0 = w.start - tangentOf(pieces.front(), false) * reach;
  const Vector2 a1 = w.end + tangentOf(pieces.back(), true) * reach;
  const Vector2 middle = (w.start + w.end) * 0.5;
  const Vector2 n = Vector2{-w.chord.y, w.chord.x} * side;
  const Vector2 f0 = middle + w.chord * (3 * reach) + n * (3 * reach);
  const Vector2 f1 = middle - w.chord * (3 * reach) + n * (3 * reach);
  Region r;
  r.line(a0, w.start, "ext0");
  for (std::size_t i = 0; i < pieces.size(); ++i) r.add(pieces[i], std::to_string(w.chain.curveIds[i]));
  r.line(w.end, a1, "ext1");
  r.line(a1, f0, "far0");
  r.line(f0, f1, "far1");
  r.line(f1, a0, "far2");
  return r;
}

// True when any face carries any one of the tags; rims are not looked at.
bool carriesAny(const model::Naming& naming, const std::vector<std::string>& tags) {
  for (const model::TagList& face : naming.faces)
    for (const std::string& tag : face)
      if (std::find(tags.begin(), tags.end(), tag) != tags.end()) return true;
  return false;
}

struct Space {
  geom::Body body;
  model::Naming naming;
};

// The slab with the body taken out of it; none when nothing is left.
core::Result<std::optional<Space>> spaceOutside(RegenContext& context, const Work& w, const Target& target,
                                                const Region& region) {
  // The region is swept by the web's thickness vector. Its side faces are named after the region's
  // pieces, and an index outside the names falls back to its number.
  auto swept = geom::makeExtrudedProfileAlongTraced(w.frame, {region.loop}, w.extrusion);
  if (core::isError(swept)) return detail::fromKernel(context, core::errorOf(swept));
  const geom::ProfileSweep& slab = core::valueOf(swept);
  const model::Naming slabNaming =
      model::sweepNaming(w.feature, slab,
                         [&region](std::int32_t, std::int32_t piece) {
                           return piece >= 0 && static_cast<std::size_t>(piece) < region.names.size()
                                      ? region.names[static_cast<std::size_t>(piece)]
                                      : std::to_string(piece);
                         },
                         {});
  auto outside = geom::subtract(slab.body, {target.body}, {});
  // A failing subtraction is refused against the named body rather than passed on as a kernel
  // error.
  if (core::isError(outside))
    return refused(context, "the rib could not be worked out against " + detail::bareBodyName(context, target.id));
  geom::TracedBody& left = core::valueOf(outside);
  // Nothing is left when the body fills the whole slab.
  if (left.body.isEmpty()) return std::optional<Space>{};
  model::Naming naming = model::carryNaming(w.feature, "rib", left.history,
                                            {{&slab.body, &slabNaming}, {&target.body, &target.naming}}, left.body);
  return std::optional<Space>{Space{std::move(left.body), std::move(naming)}};
}

// One body on one side: the body joined with the spaces it closes in.
core::Result<std::optional<Made>> attempt(RegenContext& context, Work& w, const Target& target, double side) {
  // Each lump of the space outside the body is traced back to the slab. A lump that does not touch
  // the chain is dropped. One that reaches a far edge is open, so it is noted and dropped. The
  // rest are closed in by the body and are united with it.
  const Region region = regionOf(w, reachOf(w, target.body), side);
  auto found = spaceOutside(context, w, target, region);
  if (core::isError(found)) return core::errorOf(found);
  if (!core::valueOf(found)) return std::optional<Made>{};
  const Space& space = *core::valueOf(found);
  const std::string name = detail::bareBodyName(context, target.id);
  auto lumps = geom::separateLumps(space.body);
  if (core::isError(lumps)) return refused(context, "the rib could not be worked out against " + name);
  std::vector<geom::Body> used;
  std::vector<model::Naming> usedNamings;
  for (const geom::SplitPiece& lump : core::valueOf(lumps)) {
    model::Naming naming =
        model::carryNaming(w.feature, "rib", lump.history, {{&space.body, &space.naming}}, lump.body);
    if (!carriesAny(naming, w.sideTags)) continue;
    if (carriesAny(naming, w.farTags)) {
      w.openSpace = true;
      continue;
    }
    used.push_back(lump.body);
    usedNamings.push_back(std::move(naming));
  }
  if (used.empty()) return std::optional<Made>{};
  // The target comes first in the union, followed by every lump that was kept, and the naming
  // inputs follow the same order.
  std::vector<geom::Body> all{target.body};
  all.insert(all.end(), used.begin(), used.end());
  auto joined = geom::unite(all, {});
  if (core::isError(joined)) return refused(context, "the rib could not be joined to " + name);
  geom::TracedBody& made = core::valueOf(joined);
  std::vector<model::NamedInput> inputs{{&target.body, &target.naming}};
  for (std::size_t i = 0; i < used.size(); ++i) inputs.push_back({&used[i], &usedNamings[i]});
  model::Naming naming = model::carryNaming(w.feature, "rib", made.history, inputs, made.body);
  return std::optional<Made>{Made{std::move(made.body), std::move(naming)}};
}

// Uses the given bodies if there are any, or else every solid of the component that exists at this
// point. Only a given body can fail the solid check below, because the component's bodies were
// already filtered.
core::Result<std::vector<Target>> targetsOf(RegenContext& context) {
  std::vector<Target> targets;
  if (!context.ids("bodies").empty()) {
    auto given = context.inputBodies("bodies");
    if (core::isError(given)) return core::errorOf(given);
    for (RegenContext::InputBody& b : core::valueOf(given))
      targets.push_back({b.id, std::move(b.shape), std::move(b.naming)});
  } else {
    for (model::BodyId id : context.componentBodies(context.feature().component)) {
      const geom::Body* body = context.currentBody(id);
      const model::Naming* naming = context.currentNaming(id);
      if (body && naming && body->kind() == geom::Body::Kind::solid) targets.push_back({id, *body, *naming});
    }
  }
  if (targets.empty()) return refused(context, "there is no body for the rib to stand on");
  for (const Target& t : targets) {
    if (t.body.kind() != geom::Body::Kind::solid) {
      return refused(context,
                     labelOf(context, "bodies") + ": " + detail::bareBodyName(context, t.id) + " is not a solid");
    }
  }
  return targets;
}

// Reads and checks everything before the first attempt.
core::Result<Work> workOf(RegenContext& context) {
  // Checked in this order: the chain reads, it has curves, it is open, and its thickness is above
  // 1e-9. Writing `!(t > 1e-9)` also refuses NaN.
  const std::string curves = labelOf(context, "curves");
  auto chain = detail::chainOf(context, "curves");
  if (core::isError(chain)) return core::errorOf(chain);
  Work w;
  w.chain = std::move(core::valueOf(chain));
  if (w.chain.curveIds.empty()) return refused(context, curves + " is not set");
  if (!w.chain.loop.open)
    return refused(context, curves + ": the curves close (a rib is drawn as an open line from the body to the body)");
  auto thickness = context.value("thickness");
  if (core::isError(thickness)) return core::errorOf(thickness);
  const double t = core::valueOf(thickness).value;
  if (!(t > 1e-9)) return refused(context, labelOf(context, "thickness") + " must be more than zero");
  w.thickness = t;
  return w;
}

// The web lies on the side the sketch normal points to unless told otherwise.
void placeWeb(RegenContext& context, Work& w) {
  // The thickness goes along the normal. Symmetric moves the origin back by half, so a thickness
  // of 4 spans −2 to +2. Other side reverses the thickness, and any other choice keeps it as it
  // is.
  const double thickness = w.thickness;
  const std::string side = context.choice("thickness_side");
  const Vector3 normal = w.chain.frame.normal;
  w.frame = detail::frameOf(w.chain.frame);
  w.extrusion = normal * thickness;
  if (side == "symmetric") {
    w.frame.origin = w.frame.origin - normal * (thickness * 0.5);
  } else if (side == "other_side") {
    w.extrusion = -w.extrusion;
  }
}

// The first side, s = −1 when flipped, is tried on every target before the other side is. The
// first attempt that gives a body replaces that target and ends the compute, so at most one body
// is changed.
core::Result<bool> compute(RegenContext& context) {
  auto read = workOf(context);
  if (core::isError(read)) return core::errorOf(read);
  Work w = std::move(core::valueOf(read));
  auto targets = targetsOf(context);
  if (core::isError(targets)) return core::errorOf(targets);
  w.start = w.chain.loop.pieces.front().start;
  w.end = w.chain.loop.pieces.back().end;
  const double span = (w.end - w.start).length();
  // A chain that ends where it begins has no chord direction, so no side can be chosen.
  if (span < 1e-7) return refused(context, labelOf(context, "curves") + ": the curves end where they begin");
  w.chord = (w.end - w.start) / span;
  placeWeb(context, w);
  w.feature = context.feature().id;
  for (std::uint64_t id : w.chain.curveIds)
    w.sideTags.push_back(model::numberedTag(w.feature, "side:" + std::to_string(id)));
  for (const char* far : {"side:far0", "side:far1", "side:far2"})
    w.farTags.push_back(model::numberedTag(w.feature, far));
  // Flipped starts with s = −1, the side away from (−u.y, u.x).
  const double first = context.flag("flipped") ? -1.0 : 1.0;
  for (double side : {first, -first}) {
    for (const Target& target : core::valueOf(targets)) {
      auto made = attempt(context, w, target, side);
      if (core::isError(made)) return core::errorOf(made);
      if (!core::valueOf(made)) continue;
      Made& m = *core::valueOf(made);
      return context.modifyBody(target.id, std::move(m.body), std::move(m.naming));
    }
  }
  // With no open lump seen, the curves closed no space against the body on either side.
  if (!w.openSpace)
    return refused(context, "the curves bound no space with a body: there is nothing for the rib to fill");
  return refused(context,
                 "nothing closes the rib in: the body must bound the space between it and the curves on one side of "
                 "them");
}

}  // namespace
}  // namespace rib_unit

// With "bodies" unset, targetsOf falls back to every solid of the component.
model::FeatureType ribType() {
  model::FeatureType t;
  t.key = "rib";
  t.label = "Rib";
  t.description =
      "An open chain of sketch curves given a thickness and filled from the chain to the body: a web between a wall "
      "and a floor.";
  t.inputs.push_back(model::objectInput("curves", "Curves", {model::ObjectKind::sketchEntity})
                         .asMany()
                         .withHelp("Lines and arcs of one sketch that follow one another and do not close. Their ends "
                                   "need not reach the body: they are carried on straight."));
  t.inputs.push_back(
      model::valueInput("thickness", "Thickness", params::kLength, "").withHelp("Square to the sketch's plane."));
  t.inputs.push_back(
      model::choiceInput("thickness_side", "Thickness side",
                         {{"symmetric", "Symmetric"}, {"one_side", "One side"}, {"other_side", "Other side"}}, "")
          .withHelp("Half the thickness each side of the sketch's plane, or all of it to the side its "
                    "normal points to, or to the other."));
  t.inputs.push_back(model::flagInput("flipped", "Flipped", false)
                         .withHelp("Filled to the other side of the curves. It matters only when the body closes the "
                                   "rib in on both sides: otherwise the rib is where it can be."));
  t.inputs.push_back(model::objectInput("bodies", "Bodies", {model::ObjectKind::body})
                         .asOptional()
                         .asMany()
                         .withHelp("The bodies it may stand on. Unset: any solid of the component."));
  t.compute = rib_unit::compute;
  return t;
}

}  // namespace torv::kest::features
