/*
 * Builds the test bench and two reusable compute pieces. The bench registers a sketch type and
 * three test types ("extrude", "revolve", "probe") in its registry, then creates the design from
 * that registry. The three test types forward their compute to the bench's `compute` member, which
 * a test may replace at any time before regenerating. The helpers add features, bodies, components
 * and sketches through the design and pass each result through `ok`, so any error shows up as a
 * test failure. `extrudeProfiles` and `boxTool` are building blocks a test can use inside its own
 * `compute`.
 */
#include "fixtures.hpp"

#include "torv/geom/extrude.hpp"

namespace torv::kest::features::testing {
namespace {

using model::FeatureInput;
using model::ObjectKind;
using model::SubshapeKind;

// The lambda captures the bench by reference and calls `bench.compute` when it runs, so each
// regeneration uses whatever compute the test has assigned by then. The bench owns the registry
// that holds these types, and it cannot be copied, so the captured reference cannot point at a
// copy.
model::FeatureType typeOf(std::string key, std::string label, std::vector<FeatureInput> inputs, Bench& bench) {
  model::FeatureType t;
  t.key = std::move(key);
  t.label = std::move(label);
  t.inputs = std::move(inputs);
  t.compute = [&bench](RegenContext& c) { return bench.compute(c); };
  return t;
}

// Profile comes first and accepts any number of profiles, or none. The shared operation inputs
// follow it, and "distance" comes last with a default of "10 mm".
std::vector<FeatureInput> extrudeInputs() {
  std::vector<FeatureInput> in{model::profileInput("profile", "Profile").asOptional().asMany()};
  for (FeatureInput& i : detail::operationInputs()) in.push_back(std::move(i));
  in.push_back(model::valueInput("distance", "Distance", params::kLength, "10 mm"));
  return in;
}

std::vector<FeatureInput> probeInputs() {
  std::vector<FeatureInput> in{
      model::subshapeInput("faces", "Faces", {SubshapeKind::face}).asOptional().asMany(),
      model::objectInput("bodies", "Bodies", {ObjectKind::body}).asOptional().asMany(),
      model::subshapeInput("edges", "Edges", {SubshapeKind::edge}).asOptional().asMany(),
  };
  // faceOrPlaneInputs supplies the "start_face" / "start_plane" pair, which are appended in the
  // order it returns them.
  for (FeatureInput& i :
       detail::faceOrPlaneInputs("start_face", "Start face", "start_plane", "Start plane", "The face it starts from."))
    in.push_back(std::move(i));
  in.push_back(
      model::objectInput("axis", "Axis", {ObjectKind::originAxis, ObjectKind::axisFeature, ObjectKind::sketchEntity})
          .asOptional());
  in.push_back(model::subshapeInput("axis_edge", "Axis edge", {SubshapeKind::edge}).asOptional());
  in.push_back(model::objectInput("curves", "Curves", {ObjectKind::sketchEntity}).asOptional().asMany());
  in.push_back(model::objectInput("path", "Path", {ObjectKind::sketchEntity}).asOptional().asMany());
  in.push_back(model::subshapeInput("path_edges", "Path edges", {SubshapeKind::edge}).asOptional().asMany());
  return in;
}

}  // namespace

// A type that fails to register records a test failure, but the loop goes on with the remaining
// types. The design is made only after every add, so it is built over the filled registry.
Bench::Bench() {
  std::vector<model::FeatureType> types{
      model::sketchFeatureType(),
      typeOf("extrude", "Extrude", extrudeInputs(), *this),
      typeOf("revolve", "Revolve", {}, *this),
      typeOf("probe", "Probe", probeInputs(), *this),
  };
  for (model::FeatureType& t : types) {
    auto added = registry.add(std::move(t));
    EXPECT_FALSE(core::isError(added)) << core::errorOf(added).message;
  }
  design = std::make_unique<Design>(registry);
}

// A zero component id stands for the root. `ok` turns a refused add into a test failure.
FeatureId Bench::add(std::string_view type, const model::FeatureArguments& inputs, ComponentId c) {
  return ok(design->addFeature(type, c ? c : design->root, inputs, ""));
}

// There is no `forceAll` here, unlike the finishing bench's `rerun`, so only what regeneration
// itself decides to recompute is run.
const model::Feature& Bench::run(FeatureId id) {
  model::regenerate(*design, {.threads = 1});
  return *design->feature(id);
}

BodyId Bench::body(const geom::Body& shape, ComponentId c) { return ok(design->addBody(c ? c : root(), shape, "")); }

ComponentId Bench::component(std::string_view name) {
  const model::OccurrenceId o = ok(design->addComponent(design->root, name, math::Matrix4{}));
  return design->findOccurrence(o)->component;
}

// Origin entry 0 of the component is taken as the sketch plane. The edit callback always reports
// success, and the ids returned by `draw` are copied out through the capture.
std::pair<FeatureId, Ids> Bench::sketch(const std::function<Ids(sketch::Sketch&)>& draw, ComponentId c) {
  const ComponentId in = c ? c : root();
  const FeatureId id = ok(design->addSketch(in, origin(in, 0), ""));
  Ids made;
  (void)ok(design->editSketch(id, [&](sketch::Sketch& s) -> core::Result<bool> {
    made = draw(s);
    return true;
  }));
  return {id, made};
}

// Each lookup returns its error unchanged, so the first failing input decides the refusal. Only
// the first profile's sketch frame sets the direction. For example, a normal of (0, 0, 1) with a
// distance value of 10 gives `along` = (0, 0, 10).
core::Result<bool> extrudeProfiles(RegenContext& c) {
  auto profiles = detail::profilesOf(c);
  if (core::isError(profiles)) return core::errorOf(profiles);
  auto targets = detail::targetsOf(c);
  if (core::isError(targets)) return core::errorOf(targets);
  auto distance = c.value("distance");
  if (core::isError(distance)) return core::errorOf(distance);
  const detail::Operation operation = detail::operationOf(c);
  const model::SketchFrame& sketchFrame = core::valueOf(profiles).front().frame;
  const geom::Frame frame = detail::frameOf(sketchFrame);
  const math::Vector3 along = sketchFrame.normal * core::valueOf(distance).value;
  auto tool = detail::toolOf(c, core::valueOf(profiles),
                             [&](const std::vector<geom::ProfileLoop>& loops) {
                               return geom::makeExtrudedProfileAlongTraced(frame, loops, along);
                             },
                             {}, {});
  if (core::isError(tool)) return core::errorOf(tool);
  return detail::applyTool(c, operation, std::move(core::valueOf(targets)), std::move(core::valueOf(tool)), {});
}

// The faces are named by index under a tag numbered with the computing feature's id and "box". As
// a result, the names depend on which feature built the tool.
detail::Tool boxTool(const RegenContext& c, math::Vector3 corner, double size) {
  geom::Body shape = box(corner, size);
  model::Naming naming = model::namingByIndex(model::numberedTag(c.feature().id, "box"), shape);
  return {std::move(shape), std::move(naming)};
}

}  // namespace torv::kest::features::testing
