/*
 * Tests the assembly records of a design: the name tables for joint types and joint origin kinds,
 * the check of one joint origin, the adopting of joints and other relations as read from a file,
 * and the contact set. Most tests build a JointedAssembly and run a table of cases, each pairing a
 * record with the exact message expected, and SCOPED_TRACE puts that message on any failure so the
 * failing case can be found. The refusal tests also check that nothing refused was kept, neither
 * in the lists nor as a registered id.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "fixtures.hpp"
#include "torv/model/assembly_records.hpp"

namespace torv::kest::model {
namespace {

using namespace testing;

// Built once, on first call, as a function-local static: the shared test registry plus a
// "work_point" feature type of kind pointFeature, which the fixture needs so that
// addFeature("work_point", ...) succeeds. An EXPECT inside the lambda reports its failure in
// whichever test first calls this.
const FeatureRegistry& pointRegistry() {
  static const FeatureRegistry registry = [] {
    FeatureRegistry r = testRegistry();
    FeatureType point;
    point.key = "work_point";
    point.label = "Point";
    point.objectKind = ObjectKind::pointFeature;
    EXPECT_FALSE(core::isError(r.add(point)));
    return r;
  }();
  return registry;
}

// The root places Arm and Base; Arm places Pin. Arm and Base each have a
// body and a work point.
struct JointedAssembly {
  // Initialised before the constructor body runs, so the registry with work points is already in
  // place when the constructor adds features.
  Design d{pointRegistry()};
  OccurrenceId armAt, baseAt, pinAt;
  ComponentId arm, base;
  BodyId armBody, baseBody;
  FeatureId armPoint, basePoint;
  // Ids of the "w" and "a" parameters. Later tests reuse them wherever a record needs an existing
  // value, such as a joint's values or a link's ratio and offset.
  std::uint64_t width = 0, angle = 0;

  // Arm and Base are looked up from their occurrences before Pin is placed, because Pin is placed
  // in Arm's component, not in the root. This makes [armAt, pinAt] a path from the root, while
  // [pinAt] alone and [baseAt, pinAt] are not.
  JointedAssembly() {
    armAt = ok(d.addComponent(d.root, "Arm", math::Matrix4{}));
    baseAt = ok(d.addComponent(d.root, "Base", math::Matrix4::translation({0, 0, 50})));
    arm = d.findOccurrence(armAt)->component;
    base = d.findOccurrence(baseAt)->component;
    pinAt = ok(d.addComponent(arm, "Pin", math::Matrix4{}));
    armBody = ok(d.addBody(arm, box(10), "Arm body"));
    baseBody = ok(d.addBody(base, box(5), "Base body"));
    armPoint = ok(d.addFeature("work_point", arm, {}, ""));
    basePoint = ok(d.addFeature("work_point", base, {}, ""));
    width = ok(d.parameters.add(params::Parameter::model, "w", params::kLength, "1 mm", ""));
    angle = ok(d.parameters.add(params::Parameter::model, "a", params::kAngle, "0 deg", ""));
  }
  // Names the first subshape of the given kind on the body. The tests pass 0, 1 and 2 for the
  // face, the edge and the vertex.
  SubshapeName on(BodyId body, std::int32_t kind) const { return ok(d.nameSubshape(body, kind, 0)); }
  // The expected messages quote the root's name, which is not set here, so it is read from the
  // design.
  std::string rootName() const { return core::quoted(d.findComponent(d.root)->name); }
};

// Leaves frame and point at their defaults. The fixed and point cases set them afterwards through
// withFrame and withPoint.
JointOrigin originAt(JointOriginKind snap, std::vector<OccurrenceId> path = {}, std::vector<SubshapeName> picks = {}) {
  JointOrigin o;
  o.snap = snap;
  o.path = std::move(path);
  o.geometry = std::move(picks);
  return o;
}

// Lookups by name are exact: "Revolute" is not "revolute". Out-of-range enum values fall back to
// "rigid" and "origin" when named, and have no value names.
TEST(AssemblyNames, AreMatchedExactlyAndFallBackOutsideTheTables) {
  EXPECT_EQ(jointTypeNamed("pin_slot"), JointType::pinSlot);
  EXPECT_FALSE(jointTypeNamed("Revolute"));
  EXPECT_EQ(jointTypeName(JointType::cylindrical), "cylindrical");
  EXPECT_EQ(jointTypeName(static_cast<JointType>(7)), "rigid");
  // Round trip over the seven joint types 0 to 6: each name maps back to its own type.
  for (int t = 0; t <= 6; ++t) EXPECT_EQ(jointTypeNamed(jointTypeName(static_cast<JointType>(t))), static_cast<JointType>(t));
  EXPECT_EQ(jointOriginKindNamed("between_faces"), JointOriginKind::betweenFaces);
  EXPECT_FALSE(jointOriginKindNamed("corner"));
  EXPECT_EQ(jointOriginKindName(static_cast<JointOriginKind>(42)), "origin");
  std::vector<std::string_view> names;
  for (const JointOriginKindEntry& e : jointOriginKinds()) names.push_back(e.name);
  // The table's order is checked in full, not just its contents.
  EXPECT_EQ(names, (std::vector<std::string_view>{"fixed", "centre", "middle", "face_centre", "vertex", "point",
                                                   "origin", "between_faces", "edges_crossing"}));
  const auto keys = [](JointType t) {
    auto span = jointValueNames(t);
    return std::vector<std::string_view>(span.begin(), span.end());
  };
  EXPECT_EQ(keys(JointType::planar), (std::vector<std::string_view>{"angle", "x", "y"}));
  EXPECT_EQ(keys(JointType::pinSlot), (std::vector<std::string_view>{"angle", "slide"}));
  EXPECT_TRUE(keys(JointType::ball).empty());
  EXPECT_TRUE(keys(static_cast<JointType>(9)).empty());
}

// An empty expected message means well formed, because value_or("") turns "no problem" into "".
// Each case checks one rule, and the origin is checked as seen from the root.
TEST(JointOriginCheck, NamesTheFirstProblem) {
  JointedAssembly a;
  const SubshapeName face = a.on(a.armBody, 0), edge = a.on(a.armBody, 1), vertex = a.on(a.armBody, 2);
  // Twelve numbers with ones at 0, 5 and 10. broken differs only by one NaN, so the check must
  // look at every number.
  RigidFrame identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  RigidFrame broken = identity;
  broken[5] = std::numeric_limits<double>::quiet_NaN();
  auto withFrame = [](JointOrigin o, RigidFrame f) {
    o.frame = f;
    return o;
  };
  auto withPoint = [](JointOrigin o, std::uint64_t p) {
    o.point = p;
    return o;
  };
  // Element 6 of a component's origin is used here as a point id. The point case accepts Arm's own
  // origin point and Arm's work point, but refuses Base's work point, the root's origin point and
  // a missing point (0).
  const std::uint64_t armOriginPoint = a.d.findComponent(a.arm)->origin[6];
  const std::uint64_t rootOriginPoint = a.d.findComponent(a.d.root)->origin[6];
  const struct {
    JointOrigin origin;
    std::string says;  // empty: well formed
  } cases[] = {
      {originAt(JointOriginKind::origin), ""},
      {originAt(JointOriginKind::origin, {a.armAt, a.pinAt}), ""},
      {originAt(JointOriginKind::origin, {a.pinAt}), "its place is not inside " + a.rootName()},
      {originAt(JointOriginKind::origin, {a.baseAt, a.pinAt}), "its place is not inside " + a.rootName()},
      {originAt(JointOriginKind::origin, {}, {face}), "a joint origin at origin takes no face, edge or vertex"},
      {originAt(static_cast<JointOriginKind>(42), {}, {face}), "a joint origin at origin takes no face, edge or vertex"},
      {originAt(JointOriginKind::centre, {a.armAt}), "a joint origin at centre takes one"},
      {originAt(JointOriginKind::betweenFaces, {a.armAt}, {face}), "a joint origin at between_faces takes two"},
      {originAt(JointOriginKind::edgesCrossing, {a.armAt}, {edge, face}),
       "a joint origin at edges_crossing is on an edge"},
      {originAt(JointOriginKind::vertex, {a.armAt}, {edge}), "a joint origin at vertex is on a vertex"},
      {originAt(JointOriginKind::faceCentre, {a.armAt}, {vertex}), "a joint origin at face_centre is on a face"},
      {originAt(JointOriginKind::faceCentre, {a.armAt}, {face}), ""},
      {originAt(JointOriginKind::faceCentre, {}, {face}), "what it is on is not a body of " + a.rootName()},
      {originAt(JointOriginKind::fixed), "a fixed joint origin needs its frame"},
      {withFrame(originAt(JointOriginKind::fixed), broken), "a fixed joint origin's frame must be numbers"},
      {withFrame(originAt(JointOriginKind::fixed), identity), ""},
      {withPoint(originAt(JointOriginKind::point, {a.armAt}), armOriginPoint), ""},
      {withPoint(originAt(JointOriginKind::point, {a.armAt}), a.armPoint.value), ""},
      {withPoint(originAt(JointOriginKind::point, {a.armAt}), a.basePoint.value), "its point is not a point of \"Arm\""},
      {withPoint(originAt(JointOriginKind::point, {a.armAt}), rootOriginPoint), "its point is not a point of \"Arm\""},
      {originAt(JointOriginKind::point, {a.armAt}), "its point is not a point of \"Arm\""},
  };
  // Kind 42 behaves as origin here, just as jointOriginKindName falls back to "origin".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const auto problem = checkJointOrigin(a.d, a.d.root, c.origin);
    EXPECT_EQ(problem.value_or(""), c.says);
  }
}

// A valid revolute joint in the root, from a face centre on Arm's body to Base's origin. The zeros
// in values pass, while the case that sets one to 999 is refused, so only ids not in the file
// fail. The tests spoil one field of it at a time.
Joint jointOf(const JointedAssembly& a, std::uint64_t id) {
  Joint j;
  j.id = id;
  j.name = "J";
  j.component = a.d.root;
  j.type = JointType::revolute;
  j.one = originAt(JointOriginKind::faceCentre, {a.armAt}, {a.on(a.armBody, 0)});
  j.two = originAt(JointOriginKind::origin, {a.baseAt});
  j.values = {a.width, 0, 0, a.angle};
  j.motions.push_back(JointMotion{"angle", a.angle, false, 0, 0, 0});
  return j;
}

// Adopting turns the saved suppressed flag into JointHealth::suppressed, clears isNew and the
// stale message, registers the id as an assembly relation and moves the id counter past it: 500
// gives 501.
TEST(AdoptJoint, TakesAWholeJointAndRecordsItsId) {
  JointedAssembly a;
  Joint j = jointOf(a, 500);
  j.suppressed = true;
  j.isNew = true;
  j.message = "stale";
  (void)ok(a.d.adoptJoint(j));
  ASSERT_EQ(a.d.joints.size(), 1u);
  EXPECT_EQ(a.d.joints[0].health, JointHealth::suppressed);
  EXPECT_FALSE(a.d.joints[0].isNew);
  EXPECT_EQ(a.d.joints[0].message, "");
  EXPECT_EQ(a.d.kindOf(500), ObjectKind::assemblyRelation);
  EXPECT_EQ(a.d.ids.value, 501u);
  j.id = 700;
  j.suppressed = false;
  (void)ok(a.d.adoptJoint(j));
  // Without the suppressed flag, the health starts as notComputed.
  EXPECT_EQ(a.d.joints[1].health, JointHealth::notComputed);
}

// Ids share one space: a component's id (a.arm.value) or a parameter's id (a.width) counts as
// used, just as 0 does. Path, origin and value faults are reported with the joint's quoted name in
// front.
TEST(AdoptJoint, RefusesWhatIsNotInTheDesign) {
  JointedAssembly a;
  const struct {
    std::function<void(Joint&)> spoil;
    std::string says;
  } cases[] = {
      {[](Joint& j) { j.id = 0; }, "a joint's id is missing or used twice"},
      {[&](Joint& j) { j.id = a.arm.value; }, "a joint's id is missing or used twice"},
      {[&](Joint& j) { j.id = a.width; }, "a joint's id is missing or used twice"},
      {[](Joint& j) { j.component = ComponentId(999); }, "joint \"J\" belongs to a component that is not in the file"},
      {[&](Joint& j) { j.two.path = {a.pinAt}; }, "joint \"J\": its place is not inside " + a.rootName()},
      {[](Joint& j) { j.one.geometry.clear(); }, "joint \"J\": a joint origin at face_centre takes one"},
      {[](Joint& j) { j.values[2] = 999; }, "joint \"J\": a value of it is not in the file"},
      {[](Joint& j) { j.motions[0].rest = 999; }, "joint \"J\": a value of it is not in the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // Each case starts from a fresh valid joint, so only the one spoiled field can cause the
    // refusal.
    Joint j = jointOf(a, 500);
    c.spoil(j);
    expectRefusal(a.d.adoptJoint(j), core::code::refused, c.says);
    // Checked after every case: a refused joint is never appended.
    EXPECT_TRUE(a.d.joints.empty());
  }
}

// Joint 500 is adopted first, so a link naming joint 500 is valid. A ratio or count of 0, or an id
// such as 999, is not in the file. A rigid group needs two or more distinct members placed in its
// component, with one frame each. An exploded view whose id equals an occurrence's id is refused
// as used twice.
TEST(AdoptRelations, RefuseRecordsThatReferToWhatIsNotThere) {
  JointedAssembly a;
  (void)ok(a.d.adoptJoint(jointOf(a, 500)));
  const std::uint64_t ratio = a.width, offset = a.angle;
  const auto link = [&](std::uint64_t id, std::uint64_t first, std::uint64_t r) {
    return a.d.adoptMotionLink(MotionLink{id, "L", a.d.root, first, 500, "angle", "angle", r, offset, false});
  };
  const RigidFrame identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  const auto group = [&](std::uint64_t id, std::vector<OccurrenceId> members, std::size_t frames) {
    return a.d.adoptRigidGroup(
        RigidGroup{id, "G", a.d.root, std::move(members), std::vector<RigidFrame>(frames, identity)});
  };
  const auto view = [&](std::uint64_t id, ComponentId c, OccurrenceId o) {
    return a.d.adoptExplodedView(ExplodedView{id, "E", c, {ExplodeStep{o, {1, 2, 3}, true}}});
  };
  const auto pattern = [&](std::uint64_t id, std::uint64_t count, OccurrenceId made) {
    ComponentPattern p{id, "P", a.d.root, 1, {a.armAt}, 3, count, ratio, {}, {}};
    p.made.push_back(PatternInstance{a.armAt, "1", made});
    return a.d.adoptComponentPattern(p);
  };
  // Every call runs while the array is built, in order, and each one is refused, so id 600 is
  // never taken; the checks after the loop confirm this.
  const struct {
    core::Result<bool> result;
    std::string says;
  } cases[] = {
      {link(0, 500, ratio), "a motion link's id is missing or used twice"},
      {link(500, 500, ratio), "a motion link's id is missing or used twice"},
      {link(600, 999, ratio), "motion link \"L\" refers to what is not in the file"},
      {link(600, 500, 0), "motion link \"L\" refers to what is not in the file"},
      {group(0, {a.armAt, a.baseAt}, 2), "a rigid group's id is missing or used twice"},
      {group(600, {a.armAt}, 1), "rigid group \"G\" is not whole"},
      {group(600, {a.armAt, a.baseAt, a.baseAt}, 2), "rigid group \"G\" is not whole"},
      {group(600, {a.armAt, a.pinAt}, 2), "rigid group \"G\" holds what is not placed in its component"},
      {view(a.armAt.value, a.d.root, a.armAt), "an exploded view's id is missing or used twice"},
      {view(600, ComponentId(999), a.armAt), "exploded view \"E\" refers to what is not in the file"},
      {view(600, a.d.root, OccurrenceId(999)), "exploded view \"E\" refers to what is not in the file"},
      {a.d.adoptPosition(Position{0, "S", a.d.root, {}}), "a position's id is missing or used twice"},
      {a.d.adoptPosition(Position{600, "S", ComponentId(999), {}}), "position \"S\" refers to what is not in the file"},
      {pattern(0, ratio, a.pinAt), "a component pattern's id is missing or used twice"},
      {pattern(600, 0, a.pinAt), "component pattern \"P\" refers to what is not in the file"},
      {pattern(600, ratio, OccurrenceId(999)), "component pattern \"P\" refers to what is not in the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectRefusal(c.result, core::code::refused, c.says);
  }
  EXPECT_TRUE(a.d.motionLinks.empty() && a.d.rigidGroups.empty() && a.d.explodedViews.empty() &&
              a.d.positions.empty() && a.d.componentPatterns.empty());
  EXPECT_EQ(a.d.kindOf(600), ObjectKind::none);
}

// Adopted out of id order (900 before 800, 1000 last), and the counter still ends at 1201, one
// past the largest id. It only moves forward.
TEST(AdoptRelations, AppendInOrderAndMoveTheCounterPastEachId) {
  JointedAssembly a;
  (void)ok(a.d.adoptJoint(jointOf(a, 500)));
  const RigidFrame identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  (void)ok(a.d.adoptMotionLink(MotionLink{900, "L", a.d.root, 500, 500, "angle", "x", a.width, a.angle, false}));
  (void)ok(a.d.adoptRigidGroup(RigidGroup{800, "G", a.d.root, {a.armAt, a.baseAt}, {identity, identity}}));
  (void)ok(a.d.adoptExplodedView(ExplodedView{1200, "E", a.d.root, {}}));
  // The joints of a position's values are taken as they are.
  (void)ok(a.d.adoptPosition(Position{1100, "S", a.d.root, {PositionValue{12345, "slide", "5 mm"}}}));
  (void)ok(a.d.adoptComponentPattern(ComponentPattern{1000, "P", a.d.root, 0, {a.armAt}, 0, a.width, a.width, {}, {}}));
  for (std::uint64_t id : {500, 800, 900, 1000, 1100, 1200}) EXPECT_EQ(a.d.kindOf(id), ObjectKind::assemblyRelation);
  EXPECT_EQ(a.d.ids.value, 1201u);
  EXPECT_EQ(a.d.positions[0].values[0].joint, 12345u);
}

// Duplicates and the unknown occurrence 999 are dropped, the first place of each occurrence is
// kept, and a nested occurrence (pinAt) is accepted. An empty list clears the set.
TEST(ContactSet, KeepsEachOccurrenceOnceInOrder) {
  JointedAssembly a;
  a.d.setContactSet({a.baseAt, a.armAt, a.baseAt, OccurrenceId(999), a.pinAt});
  EXPECT_EQ(a.d.contactSet, (std::vector<OccurrenceId>{a.baseAt, a.armAt, a.pinAt}));
  a.d.setContactSet({});
  EXPECT_TRUE(a.d.contactSet.empty());
}

}  // namespace
}  // namespace torv::kest::model
