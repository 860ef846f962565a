/*
 * Tests the sketch feature in a Design: its registry entry, adding sketches on origin planes, work
 * planes and flat body faces, the refusals for each, editing a sketch's placement, working out its
 * frame, and finding a sketch or the sketch holding an entity or constraint id. The helpers above
 * the tests place components, fetch origin-plane ids, compare frames field by field and pick a box
 * face by its normal. Each test builds its own Design on the shared registry, so no state passes
 * between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "fixtures.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/model/sketch_feature.hpp"

namespace torv::kest::model {
namespace {

using testing::expectNear;
using testing::expectRefusal;
using testing::ok;
using testing::sharedRegistry;


// Adds a component under the root with the given placement and returns the component of the new
// occurrence; `ok` unwraps each result.
ComponentId placedPart(Design& d, const char* name, const math::Matrix4& placed = {}) {
  return d.findOccurrence(ok(d.addComponent(d.root, name, placed)))->component;
}

// Reads entry `index` of the component's origin list; the tests pass 0 to 2 and use the result as
// an origin plane's object id.
std::uint64_t originOf(const Design& d, ComponentId c, int index) { return d.findComponent(c)->origin[index]; }

// Compares all four vectors within the fixture's tolerance, labelling each one so a failure names
// the vector that differs.
void expectFrame(const SketchFrame& got, const SketchFrame& want) {
  expectNear(got.origin, want.origin, "origin");
  expectNear(got.x, want.x, "x");
  expectNear(got.y, want.y, "y");
  expectNear(got.normal, want.normal, "normal");
}

// The name of the body's first face whose outward normal is `normal`.
SubshapeName faceFacing(const Design& d, BodyId body, math::Vector3 normal) {
  const geom::Body& shape = d.findBody(body)->shape;
  for (int f = 0; f < shape.faceCount(); ++f) {
    geom::FaceGeometry g = core::valueOf(geom::faceGeometry(shape, f));
    if (g.surface == geom::SurfaceKind::plane && math::distance(g.axis, normal) < 1e-9)
      return ok(d.nameSubshape(body, 0, f));
  }
  // With no matching face the test fails, but an empty name is still returned so the caller can go
  // on.
  ADD_FAILURE() << "no such face";
  return {};
}

// The type has exactly two optional inputs: a plane (an origin plane or a plane feature) and a
// face (face subshapes only).
TEST(SketchFeatureType, IsRegisteredInTheProcessRegistry) {
  const FeatureType* type = featureRegistry().find("sketch");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->label, "Sketch");
  EXPECT_EQ(type->description, "2D geometry on a plane: the profiles and paths that features are made from.");
  EXPECT_EQ(type->objectKind, ObjectKind::feature);
  ASSERT_EQ(type->inputs.size(), 2u);
  const FeatureInput& plane = type->inputs[0];
  EXPECT_EQ(plane.key, "plane");
  EXPECT_EQ(plane.kind, FeatureInputKind::object);
  EXPECT_TRUE(plane.optional);
  EXPECT_EQ(plane.objectKinds, (std::vector<ObjectKind>{ObjectKind::originPlane, ObjectKind::planeFeature}));
  EXPECT_EQ(plane.help, "The plane the sketch lies on.");
  const FeatureInput& face = type->inputs[1];
  EXPECT_EQ(face.key, "face");
  EXPECT_EQ(face.label, "Face");
  EXPECT_EQ(face.subshapeKinds, (std::vector<SubshapeKind>{SubshapeKind::face}));
  EXPECT_TRUE(face.optional);
  EXPECT_EQ(face.help, "Or the flat face of a body it lies on.");
}

// Worked frames: plane 0 gives x along X and normal +Z; plane 1 gives y along +Z and normal -Y;
// plane 2 gives x along Y, y along Z and normal +X. Origin-plane sketches store no frame of their
// own and start not computed.
TEST(AddSketch, OriginPlanesGiveTheirFrames) {
  const struct {
    int plane;
    SketchFrame frame;
  } cases[] = {
      {0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {1, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
      {2, {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
  };
  Design d(sharedRegistry());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plane);
    FeatureId id = ok(d.addSketch(d.root, originOf(d, d.root, c.plane), ""));
    expectFrame(ok(d.sketchFrame(id)), c.frame);
    EXPECT_FALSE(d.feature(id)->frame);
    EXPECT_EQ(d.feature(id)->health, FeatureHealth::notComputed);
  }
  // Three sketches were added, so the third is named Sketch3.
  EXPECT_EQ(d.features[2].name, "Sketch3");
}

// A's origin plane cannot carry a sketch in B; the refusal names both components and adds no
// feature.
TEST(AddSketch, OriginPlaneOfAnotherComponentIsRefusedNamingBoth) {
  Design d(sharedRegistry());
  ComponentId a = placedPart(d, "A");
  ComponentId b = placedPart(d, "B");
  expectRefusal(d.addSketch(b, originOf(d, a, 0), ""), core::code::refused,
                "Sketch: that plane belongs to \"A\", not to \"B\"");
  EXPECT_TRUE(d.features.empty());
}

// A is turned a quarter turn about Z and moved 10 along X, and B is moved 5 along Z.
TEST(AddSketch, WorkPlaneOfAnotherComponentIsMovedIntoItsOwn) {
  Design d(sharedRegistry());
  ComponentId a = placedPart(d, "A", math::Matrix4::translation({10, 0, 0}) * math::Matrix4::rotation({0, 0, 1}, std::numbers::pi / 2));
  ComponentId b = placedPart(d, "B", math::Matrix4::translation({0, 0, 5}));
  FeatureId plane = ok(d.addFeature("work_plane", a, {}, ""));
  // The work plane has no stored frame until computed, so the sketch is refused.
  expectRefusal(d.addSketch(b, plane.value, ""), core::code::refused,
                "Sketch: \"Plane1\" has not been computed yet");
  // FacePlane fields here are origin, normal and x.
  d.feature(plane)->frame = FacePlane{{1, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  FeatureId id = ok(d.addSketch(b, plane.value, ""));
  const Feature& f = *d.feature(id);
  ASSERT_TRUE(f.frame);
  // Worked: A's local origin (1,0,0) turns to (0,1,0), moves to (10,1,0) in the world, and is
  // (10,1,-5) in B, which sits 5 up. The x axis (1,0,0) turns to (0,1,0).
  expectNear(f.frame->origin, {10, 1, -5}, "origin");
  expectNear(f.frame->normal, {0, 0, 1}, "normal");
  expectNear(f.frame->x, {0, 1, 0}, "x");
  EXPECT_EQ(f.placement, uprightPlacement(*f.frame));
  // The sketch's y is normal cross x: (0,0,1) × (0,1,0) = (-1,0,0).
  expectFrame(ok(d.sketchFrame(id)), {{10, 1, -5}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}});
}

// Unknown component, a component linked to another design's file, and a design whose registry has
// no sketch type are each refused; only the start of the linked message is checked, via rfind at
// 0.
TEST(AddSketch, RefusesBeforeChangingAnything) {
  Design d(sharedRegistry());
  ComponentId linked = placedPart(d, "Bolt");
  d.findComponent(linked)->external = ExternalLink{"lib/bolt.kxdesign"};
  expectRefusal(d.addSketch(ComponentId(999), originOf(d, d.root, 0), ""), core::code::refused,
                "Sketch: no such component");
  auto r = d.addSketch(linked, originOf(d, linked, 0), "");
  ASSERT_TRUE(core::isError(r));
  EXPECT_EQ(core::errorOf(r).message.rfind("Sketch: \"Bolt\" is another design's file", 0), 0u);
  FeatureRegistry bare;
  Design without(bare);
  expectRefusal(without.addSketch(without.root, originOf(without, without.root, 0), ""), core::code::refused,
                "this program has no sketch feature");
  EXPECT_TRUE(d.features.empty());
}

// The placement angle turns the face's own axes so the sketch's y never points down in Z; on the
// back face that takes a half turn, on top and front none.
TEST(AddSketchOnFace, StartsUprightOnTheFace) {
  const struct {
    const char* what;
    math::Vector3 normal;
    double angle;
  } cases[] = {
      {"top", {0, 0, 1}, 0},
      {"back, own y down", {0, 1, 0}, std::numbers::pi},
      {"front", {0, -1, 0}, 0},
  };
  Design d(sharedRegistry());
  BodyId body = testing::addBody(d, d.root, testing::box(10));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FeatureId id = ok(d.addSketchOnFace(d.root, faceFacing(d, body, c.normal), ""));
    const Feature& f = *d.feature(id);
    ASSERT_TRUE(f.frame);
    expectNear(f.frame->normal, c.normal, "normal");
    EXPECT_EQ(f.placement.angle, c.angle);
    SketchFrame frame = ok(d.sketchFrame(id));
    expectNear(frame.normal, c.normal, "frame normal");
    EXPECT_GE(frame.y.z, 0);
  }
}

// In nameSubshape the second argument 1 names an edge and 0 a face. The edge is refused on its
// kind alone, before its bogus tags are looked up.
TEST(AddSketchOnFace, RefusesEdgesMissingAndCurvedFaces) {
  Design d(sharedRegistry());
  BodyId box = testing::addBody(d, d.root, testing::box(10));
  BodyId cylinder = testing::addBody(d, d.root, core::valueOf(geom::makeCylinder(geom::Frame{}, 2, 5)));
  SubshapeName edge = ok(d.nameSubshape(box, 1, 0));
  edge.tags = {{"nowhere"}};  // refused before anything is looked up
  expectRefusal(d.addSketchOnFace(d.root, edge, ""), core::code::refused,
                "Sketch: a sketch lies on a plane or on a flat face, not on an edge or a corner");
  expectRefusal(d.addSketchOnFace(d.root, SubshapeName{0, box, {{"nowhere"}}, {}}, ""), core::code::refused,
                "Sketch: that face is not in the design");
  // Finds the cylinder's curved side face by its surface kind.
  int side = -1;
  for (int f = 0; f < d.findBody(cylinder)->shape.faceCount(); ++f)
    if (core::valueOf(geom::faceGeometry(d.findBody(cylinder)->shape, f)).surface == geom::SurfaceKind::cylinder) side = f;
  expectRefusal(d.addSketchOnFace(d.root, ok(d.nameSubshape(cylinder, 0, side)), ""), core::code::refused,
                "Sketch: the face is not flat: a sketch lies on a plane");
  EXPECT_TRUE(d.features.empty());
}

// Each bad placement has one non-finite number: the angle, the origin's x or its y.
TEST(SetSketchPlacement, RefusesNumbersThatAreNotFiniteAndChangesNothing) {
  Design d(sharedRegistry());
  FeatureId id = ok(d.addSketch(d.root, originOf(d, d.root, 0), ""));
  Feature& f = *d.feature(id);
  f.health = FeatureHealth::ok;
  const double inf = std::numeric_limits<double>::infinity();
  const SketchPlacement bad[] = {{{0, 0}, inf, false}, {{std::nan(""), 0}, 0, false}, {{0, -inf}, 0, true}};
  for (const SketchPlacement& p : bad) {
    expectRefusal(d.setSketchPlacement(id, p), core::code::refused,
                  "\"Sketch1\": a sketch's origin and angle must be finite numbers");
    // A refused placement leaves both the stored placement and the health untouched.
    EXPECT_EQ(f.placement, SketchPlacement{});
    EXPECT_EQ(f.health, FeatureHealth::ok);
  }
  // Any accepted placement, even an unchanged one, marks the feature not computed.
  EXPECT_TRUE(ok(d.setSketchPlacement(id, SketchPlacement{})));
  EXPECT_EQ(f.health, FeatureHealth::notComputed);
  const SketchPlacement moved{{10, 5}, std::numbers::pi / 2, false};
  EXPECT_TRUE(ok(d.setSketchPlacement(id, moved)));
  EXPECT_EQ(f.placement, moved);
  // Worked: origin (10,5) on the XY plane becomes (10,5,0), and a quarter turn takes x to (0,1,0)
  // and y to (-1,0,0).
  expectFrame(ok(d.sketchFrame(id)), {{10, 5, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}});
  expectRefusal(d.setSketchPlacement(FeatureId(999), moved), core::code::refused, "no such feature");
  FeatureId part = ok(d.addFeature("part", d.root, {}, ""));
  expectRefusal(d.setSketchPlacement(part, moved), core::code::refused, "\"Part1\" is not a sketch");
}

// Checks where each sketch's frame comes from: a work plane, another component's origin plane, no
// plane, or a face.
TEST(SketchFrame, WhatTheFeatureStoresDecides) {
  Design d(sharedRegistry());
  ComponentId a = placedPart(d, "A");
  FeatureId plane = ok(d.addFeature("work_plane", d.root, {}, ""));
  d.feature(plane)->frame = FacePlane{{0, 0, 3}, {0, 0, 1}, {1, 0, 0}};
  FeatureId onWork = ok(d.addSketch(d.root, plane.value, ""));
  // Built through addFeature, so the refusal for another component's plane surfaces only when the
  // frame is asked for.
  FeatureId onOther = ok(d.addFeature("sketch", d.root, {{"plane", std::vector<std::uint64_t>{originOf(d, a, 0)}}}, ""));
  FeatureId onNothing = ok(d.addFeature("sketch", d.root, {}, ""));
  BodyId body = testing::addBody(d, d.root, testing::box(10));
  FeatureId onFace = ok(d.addSketchOnFace(d.root, faceFacing(d, body, {0, 0, 1}), ""));

  expectFrame(ok(d.sketchFrame(onWork)), {{0, 0, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  expectRefusal(d.sketchFrame(onOther), core::code::refused, "Sketch: its plane belongs to another component (\"A\")");
  expectRefusal(d.sketchFrame(onNothing), core::code::refused, "Sketch: Plane is not set");
  // With no plane set, a frame stored on the feature is used as is.
  d.feature(onNothing)->frame = FacePlane{{0, 0, 1}, {0, 0, 1}, {1, 0, 0}};
  expectFrame(ok(d.sketchFrame(onNothing)), {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});

  // Sketches on faces and work planes read their stored frame, so clearing it refuses them.
  d.feature(onFace)->frame.reset();
  expectRefusal(d.sketchFrame(onFace), core::code::refused, "Sketch: the face it lies on has not been found yet");
  d.feature(onWork)->frame.reset();
  expectRefusal(d.sketchFrame(onWork), core::code::refused, "Sketch: the plane it lies on has not been found yet");
  // Its own plane is still stored, but the work plane is gone.
  d.feature(onWork)->frame = FacePlane{{0, 0, 3}, {0, 0, 1}, {1, 0, 0}};
  // Removing the work plane is refused as notFound even though the sketch's own frame is stored
  // again.
  d.features.erase(d.features.begin() + static_cast<std::ptrdiff_t>(d.featureIndex(plane)));
  expectRefusal(d.sketchFrame(onWork), core::code::notFound, "Sketch: the plane it was drawn on is no longer in the design");
}

// findSketch gives back the same stored pointer; sketchHolding maps an entity or constraint id to
// its sketch feature and gives nothing for an unknown id.
TEST(FindSketch, SketchesAndWhatTheyHold) {
  Design d(sharedRegistry());
  FeatureId id = ok(d.addSketch(d.root, originOf(d, d.root, 0), ""));
  sketch::Sketch s;
  std::uint64_t a = ok(s.addEntity(sketch::Line{{0, 0}, {1, 0}}, false));
  std::uint64_t h = ok(s.addConstraint(sketch::Constraint{0, sketch::ConstraintKind::horizontal, {}, {a}}));
  auto stored = std::make_shared<const sketch::Sketch>(std::move(s));
  d.feature(id)->sketch = stored;
  EXPECT_EQ(d.findSketch(id), stored.get());
  EXPECT_EQ(d.sketchHolding(h), id);
  EXPECT_EQ(d.sketchHolding(a), id);
  EXPECT_FALSE(d.sketchHolding(4242));
  // A feature that is not a sketch, or no feature at all, has no sketch.
  EXPECT_EQ(d.findSketch(ok(d.addFeature("part", d.root, {}, ""))), nullptr);
  EXPECT_EQ(d.findSketch(FeatureId(999)), nullptr);
}

}  // namespace
}  // namespace torv::kest::model
