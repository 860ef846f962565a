// Tool bodies from the regions of one sketch: each region's loops are read
// from its sketch curves, swept by the feature's own function, named after
// the curves, and the pieces joined into one tool.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "sweep_common.hpp"
#include "torv/sketch/spline.hpp"

namespace torv::kest::features::detail {
namespace {

using math::Vector2;

// A sweep this close to a whole turn is one.
constexpr double kWholeTurn = 1e-9;
// A spline range reaching this close to its ends is the whole spline.
constexpr double kSplineEnd = 1e-12;

// Keeps the loop's pieces and their sketch curve ids in step, so ids[i] is the curve of pieces[i]
// and curveId can name piece i later. The whole-circle form is the one exception: it adds one id
// but no piece.
struct LoopBuilder {
  geom::ProfileLoop loop;
  std::vector<std::uint64_t> ids;

  // Appends the piece and its id together, so the two vectors never differ in length.
  void add(geom::ProfilePiece piece, std::uint64_t id) {
    loop.pieces.push_back(std::move(piece));
    ids.push_back(id);
  }
};

// A circle or arc piece; a loop of that one piece round the whole circle
// becomes the two-point form of a whole circle.
void addRound(LoopBuilder& out, const sketch::LoopPiece& piece, Vector2 centre, double radius, bool alone) {
  // The sweep keeps its sign, because the sign sets which way the bulge turns.
  const double t0 = piece.from, t1 = piece.to, sweep = t1 - t0;
  const auto at = [&](double t) { return centre + radius * Vector2::fromAngle(t); };
  // A single piece that goes a whole turn either way becomes two opposite points joined by two
  // half circles, each with bulge ±1 (tan of a quarter of a half turn). For example, centre (0,0),
  // radius 5 and t0 = 0 give points (5,0) and (-5,0). Only the id is recorded here; no piece is
  // added.
  if (alone && std::fabs(std::fabs(sweep) - 2 * M_PI) < kWholeTurn) {
    const double bulge = sweep > 0 ? 1.0 : -1.0;
    out.loop.points = {at(t0), at(t0 + M_PI)};
    out.loop.bulges = {bulge, bulge};
    out.ids.push_back(piece.entity);
    return;
  }
  // The bulge is tan(sweep/4), so a quarter turn gives about 0.414, and a negative sweep gives a
  // negative bulge.
  out.add({.start = at(t0), .end = at(t1), .bulge = std::tan(sweep / 4)}, piece.entity);
}

// The kernel's ellipse runs its parameter from the major axis; a sketch
// ellipse taller than wide has its major axis a quarter turn from its own x.
void addEllipse(LoopBuilder& out, const sketch::LoopPiece& piece, Vector2 centre, double rx, double ry,
                double rotation) {
  // The arc is always stored from the lower parameter to the higher, whichever way the piece runs.
  const double lo = std::min(piece.from, piece.to), hi = std::max(piece.from, piece.to);
  geom::EllipseArc2 arc{.center = centre};
  if (rx >= ry) {
    arc.majorAxis = rx * Vector2::fromAngle(rotation);
    arc.ratio = ry / rx;
    arc.startAngle = lo;
    arc.endAngle = hi;
  } else {
    // The major axis is the sketch's y direction turned by the rotation, and parameters shift back
    // a quarter turn. For example, rx = 2, ry = 5 and rotation 0 give majorAxis (0,5) and ratio
    // 0.4, and the sketch's top point (t = π/2) becomes kernel angle 0.
    arc.majorAxis = ry * Vector2{-std::sin(rotation), std::cos(rotation)};
    arc.ratio = rx / ry;
    arc.startAngle = lo - M_PI / 2;
    arc.endAngle = hi - M_PI / 2;
  }
  out.add({.ellipse = arc}, piece.entity);
}

// The spline is handed over in B-spline form. A range is set only when the piece stops short of
// either end: 0 to 1 gives none, while 0.2 to 1 gives the range (0.2, 1).
void addSpline(LoopBuilder& out, const sketch::LoopPiece& piece, const sketch::Spline& spline) {
  const math::Spline2 form = sketch::toBSpline(spline);
  geom::ProfilePiece made;
  made.spline = geom::BSpline2{.degree = form.degree, .knots = form.knots, .poles = form.controlPoints};
  const double lo = std::min(piece.from, piece.to), hi = std::max(piece.from, piece.to);
  if (lo > kSplineEnd || hi < 1 - kSplineEnd) made.range = std::make_pair(lo, hi);
  out.add(std::move(made), piece.entity);
}

// A piece whose curve is not found, or whose curve is none of these kinds, adds nothing: no piece
// and no id, so pieces and ids stay aligned. Lines use the piece's own end points. Only circles
// and arcs can become the whole-circle form.
void addPiece(LoopBuilder& out, const sketch::Sketch& sketch, const sketch::LoopPiece& piece, bool alone) {
  const sketch::EntityRecord* record = sketch.findEntity(piece.entity);
  if (!record) return;
  const sketch::Entity& e = record->geometry;
  if (std::holds_alternative<sketch::Line>(e)) {
    out.add({.start = piece.start, .end = piece.end}, piece.entity);
  } else if (const auto* c = std::get_if<sketch::Circle>(&e)) {
    addRound(out, piece, c->center, c->radius, alone);
  } else if (const auto* a = std::get_if<sketch::Arc>(&e)) {
    addRound(out, piece, a->center, a->radius, alone);
  } else if (const auto* el = std::get_if<sketch::Ellipse>(&e)) {
    addEllipse(out, piece, el->center, el->radius_x, el->radius_y, el->rotation);
  } else if (const auto* ea = std::get_if<sketch::EllipticalArc>(&e)) {
    addEllipse(out, piece, ea->center, ea->radius_x, ea->radius_y, ea->rotation);
  } else if (const auto* s = std::get_if<sketch::Spline>(&e)) {
    addSpline(out, piece, *s);
  }
}

void addLoop(RegionLoops& out, const sketch::Sketch& sketch, const sketch::Loop& loop) {
  LoopBuilder built;
  // The `alone` flag is true only for a loop of exactly one piece, which is what lets a single
  // closed circle take the two-point form.
  for (const sketch::LoopPiece& piece : loop.pieces) addPiece(built, sketch, piece, loop.pieces.size() == 1);
  out.loops.push_back(std::move(built.loop));
  out.curveIds.push_back(std::move(built.ids));
}

// The curve's id, or "loop.piece" for a piece no curve is recorded for.
model::PieceNamer pieceNamer(const RegionLoops& loops) {
  // The namer holds a reference to `loops`, so it is valid only while that RegionLoops lives. For
  // example, piece 2 of loop 1 with id 42 is named "42", and with no id (0) it is named "1.2".
  return [&loops](std::int32_t loop, std::int32_t piece) {
    const std::uint64_t id = loops.curveId(loop, piece);
    return id ? std::to_string(id) : std::to_string(loop) + "." + std::to_string(piece);
  };
}

}  // namespace

// Returns 0, which means "no curve", for negative or out-of-range loop and piece indices.
std::uint64_t RegionLoops::curveId(int loop, int piece) const {
  if (loop < 0 || piece < 0 || static_cast<std::size_t>(loop) >= curveIds.size()) return 0;
  const std::vector<std::uint64_t>& ids = curveIds[static_cast<std::size_t>(loop)];
  return static_cast<std::size_t>(piece) < ids.size() ? ids[static_cast<std::size_t>(piece)] : 0;
}

// Passes on inputProfiles' error unchanged. It refuses when no profile is set, or when any
// profile's sketch differs from the first one's.
core::Result<std::vector<RegenContext::InputProfile>> profilesOf(RegenContext& context) {
  auto found = context.inputProfiles("profile");
  if (core::isError(found)) return found;
  const std::vector<RegenContext::InputProfile>& profiles = core::valueOf(found);
  if (profiles.empty()) return refused(context, labelOf(context, "profile") + " is not set");
  for (const RegenContext::InputProfile& p : profiles) {
    if (p.sketchId != profiles.front().sketchId) {
      return refused(context, labelOf(context, "profile") + ": the profiles must be of one sketch");
    }
  }
  return found;
}

// The outer loop is always loop 0 and the holes follow in region order, so loop indices in
// curveIds match the loops the sweeper receives.
RegionLoops loopsOf(const sketch::Sketch& sketch, const sketch::Region& region) {
  RegionLoops out;
  addLoop(out, sketch, region.outer);
  for (const sketch::Loop& hole : region.holes) addLoop(out, sketch, hole);
  return out;
}

// Copies origin, normal and x, in the order the geom frame takes them.
geom::Frame frameOf(const model::SketchFrame& frame) { return {frame.origin, frame.normal, frame.x}; }

// For each profile in turn, the loops are swept, the naming is built from their curve ids, and the
// body is kept, so namings[i] belongs to bodies[i]. The first kernel failure stops everything. A
// cancel after any profile returns an empty Tool as success, without joining.
core::Result<Tool> toolOf(RegenContext& context, const std::vector<RegenContext::InputProfile>& profiles,
                          const ProfileSweeper& sweep, const geom::BooleanOptions& options,
                          const model::PathNamer& sideNamer) {
  std::vector<geom::Body> bodies;
  std::vector<model::Naming> namings;
  for (const RegenContext::InputProfile& profile : profiles) {
    const RegionLoops loops = loopsOf(*profile.sketch, profile.region);
    auto swept = sweep(loops.loops);
    if (core::isError(swept)) return fromKernel(context, core::errorOf(swept));
    geom::ProfileSweep& made = core::valueOf(swept);
    namings.push_back(model::sweepNaming(context.feature().id, made, pieceNamer(loops), sideNamer));
    bodies.push_back(std::move(made.body));
    if (context.cancelled()) return Tool{};
  }
  return joinPieces(context, std::move(bodies), std::move(namings), options);
}

// With no bodies, this returns an empty Tool without the validity check below. With one body, that
// body and its naming are used as they are. With several, the bodies are united and carryNaming
// follows the union's history back to each input.
core::Result<Tool> joinPieces(RegenContext& context, std::vector<geom::Body> bodies, std::vector<model::Naming> namings,
                              const geom::BooleanOptions& options) {
  if (bodies.empty()) return Tool{};
  Tool tool;
  if (bodies.size() == 1) {
    tool.body = std::move(bodies.front());
    if (!namings.empty()) tool.naming = std::move(namings.front());
  } else {
    auto united = geom::unite(bodies, options);
    if (core::isError(united)) return fromKernel(context, core::errorOf(united));
    std::vector<model::NamedInput> inputs;
    // The inputs point into `bodies`, so `bodies` must not be resized before carryNaming runs. An
    // input with no matching naming gets a null pointer.
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      inputs.push_back({&bodies[i], i < namings.size() ? &namings[i] : nullptr});
    }
    geom::TracedBody& joined = core::valueOf(united);
    tool.naming = model::carryNaming(context.feature().id, "tool", joined.history, inputs, joined.body);
    tool.body = std::move(joined.body);
  }
  // This also refuses a single unmerged body that is empty or not valid.
  if (tool.body.isEmpty() || !tool.body.isValid()) return refused(context, "the swept volume is not a valid body");
  return tool;
}

}  // namespace torv::kest::features::detail
