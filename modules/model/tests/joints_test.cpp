/*
 * Tests the joint editing in Design: adding and deleting joints, renaming and retyping them,
 * flipping and suppressing them, and setting their values, drives and limits. JointBench builds a
 * root that places Arm, Base and O (which places A and B), with Revolute1 and Slider1 already
 * between them. A joint's sides are occurrence paths from its component, turned into origins by
 * originOn. Every joint owns four model parameters: three length offsets and one angle. Drives and
 * limits add further parameters per motion, and these are removed when cleared or when the joint
 * is deleted. Refused edits return core::code::refused and open no transaction of their own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <numbers>

#include "assembly_fixtures.hpp"
#include "fixtures.hpp"
#include "torv/model/assembly_records.hpp"

// JointBench on the design: adding, deleting and their settings, with the model
// parameters they own.
namespace torv::kest::model {
namespace {

using namespace testing;

// The root places Arm and Base, and O, which places A and B. Beside them
// stand the joints Revolute1 (Arm to Base) and Slider1 (Base to O's A).
struct JointBench {
  Design d{sharedRegistry()};
  OccurrenceId armAt, baseAt, oAt, aAt, bAt;
  // Ids of the two joints made in the constructor, zero until then.
  std::uint64_t revolute = 0, slider = 0;

  JointBench() {
    armAt = ok(d.addComponent(d.root, "Arm", math::Matrix4{}));
    baseAt = ok(d.addComponent(d.root, "Base", math::Matrix4::translation({0, 0, 50})));
    oAt = ok(d.addComponent(d.root, "O", math::Matrix4{}));
    const ComponentId o = d.findOccurrence(oAt)->component;
    aAt = ok(d.addComponent(o, "A", math::Matrix4{}));
    bAt = ok(d.addComponent(o, "B", math::Matrix4{}));
    // Revolute1 joins Arm to Base. Slider1 joins Base to A, reached through the path O:1 then A.
    revolute = add(JointType::revolute, {armAt}, {baseAt});
    slider = add(JointType::slider, {baseAt}, {oAt, aAt});
  }
  // Adds a joint of the given type with all offsets at 0 mm and the angle at 0 deg. An empty name
  // lets addJoint make one up.
  std::uint64_t add(JointType type, std::vector<OccurrenceId> one, std::vector<OccurrenceId> two,
                    std::string_view name = "") {
    return ok(d.addJoint(d.root, type, originOn(std::move(one)), originOn(std::move(two)), "0 mm", "0 mm", "0 mm",
                         "0 deg", name));
  }
  // Dereferences the lookup without a null check, so it is used only for ids known to exist.
  const Joint& joint(std::uint64_t id) const { return *d.joint(id); }
  const params::Parameter& parameter(std::uint64_t id) const { return *d.parameters.findById(id); }
  std::size_t parameterCount() const { return d.parameters.parameters().size(); }
};

TEST(JointNames, TypesAreMatchedExactlyAndLabelledForUsers) {
  // jointTypeNamed matches exactly. The lowercase keys shown by jointTypeName mean the capitalised
  // label "Revolute" is not found.
  EXPECT_FALSE(jointTypeNamed("Revolute"));
  // The value 7 lies past the seven listed types, 0..6, and falls back to the rigid name and
  // label.
  EXPECT_EQ(jointTypeName(static_cast<JointType>(7)), "rigid");
  EXPECT_EQ(jointTypeLabel(static_cast<JointType>(7)), "Rigid");
  EXPECT_TRUE(jointValueNames(JointType::ball).empty());
  std::vector<std::string_view> labels;
  // Casting 0..6 walks the types in enum order. That gives the order of the labels below.
  for (int t = 0; t <= 6; ++t) labels.push_back(jointTypeLabel(static_cast<JointType>(t)));
  EXPECT_EQ(labels, (std::vector<std::string_view>{"Rigid", "Revolute", "Slider", "Cylindrical", "Pin-slot", "Planar",
                                                   "Ball"}));
}

TEST(AddJoint, MakesUpTheNameAndOwnsFourValueParameters) {
  JointBench j;
  // A second revolute joint, joining Arm to B through O.
  const std::uint64_t id = j.add(JointType::revolute, {j.armAt}, {j.oAt, j.bAt});
  const Joint& made = j.joint(id);
  // A made-up name is the type label plus a count: Revolute1 exists, so the new joint is
  // Revolute2.
  EXPECT_EQ(made.name, "Revolute2");
  EXPECT_EQ(j.d.kindOf(id), ObjectKind::assemblyRelation);
  EXPECT_TRUE(made.isNew);
  EXPECT_FALSE(made.flip || made.suppressed);
  EXPECT_EQ(made.health, JointHealth::notComputed);
  EXPECT_TRUE(made.motions.empty());
  // values[0..2] are the length offsets and values[3] is the angle. Each parameter's comment is
  // the joint's name followed by what the value is.
  const char* comments[] = {"Revolute2 offset X", "Revolute2 offset Y", "Revolute2 offset Z", "Revolute2 angle"};
  for (std::size_t i = 0; i < 4; ++i) {
    const params::Parameter& p = j.parameter(made.values[i]);
    EXPECT_EQ(p.comment, comments[i]);
    EXPECT_EQ(p.kind, params::Parameter::model);
    EXPECT_EQ(p.dimension, i < 3 ? params::kLength : params::kAngle);
  }
  // jointsOf lists the joints held by a component in the order they were added. O's component
  // holds none, because joints belong to the component they are added to.
  EXPECT_EQ(j.d.jointsOf(j.d.root), (std::vector<std::uint64_t>{j.revolute, j.slider, id}));
  EXPECT_TRUE(j.d.jointsOf(j.d.findOccurrence(j.oAt)->component).empty());
  EXPECT_EQ(j.d.joint(9999), nullptr);
  // A name given is used as it stands, spaces and repeats alike.
  EXPECT_EQ(j.joint(j.add(JointType::ball, {j.armAt}, {j.baseAt}, "  ")).name, "  ");
  // Type 9 is also labelled Rigid. No rigid joint exists yet, so the name is Rigid1.
  EXPECT_EQ(j.joint(j.add(static_cast<JointType>(9), {j.armAt}, {j.baseAt})).name, "Rigid1");
}

TEST(AddJoint, RefusesWithTheFirstProblemAndLeavesTheTableAsItWas) {
  JointBench j;
  const ComponentId arm = j.d.findOccurrence(j.armAt)->component;
  // Giving Arm's component an external link makes it uneditable, which drives the second case.
  j.d.findComponent(arm)->external = ExternalLink{"lib/arm.kxdesign"};
  const struct {
    ComponentId component;
    std::vector<OccurrenceId> one, two;
    const char* angle;
    std::string says;
  } cases[] = {
      {ComponentId(9999), {j.armAt}, {j.baseAt}, "0 deg", "Joint: no such component"},
      {arm,
       {},
       {},
       "0 deg",
       "Joint: \"Arm\" is another design's file (lib/arm.kxdesign): it is changed there, not here"},
      {j.d.root, {j.aAt}, {j.baseAt}, "0 deg", "Joint: its place is not inside \"Design\""},
      {j.d.root, {}, {}, "0 deg", "Joint: both sides are \"Design\" itself"},
      {j.d.root,
       {j.oAt, j.aAt},
       {j.oAt, j.bAt},
       "0 deg",
       "Joint: both sides are on \"O:1\": a joint relates two components"},
      {j.d.root, {j.armAt}, {j.baseAt}, "1 mm", "Joint: angle: this value needs an angle, not a length"},
      {j.d.root, {j.armAt}, {j.baseAt}, "", "Joint: angle: a value is needed"},
  };
  ASSERT_EQ(j.d.findComponent(j.d.root)->name, "Design");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // Parameter count taken before each case. The check after it shows a refusal leaves no
    // parameter behind, and the joint count stays at the two from the bench.
    const std::size_t parameters = j.parameterCount();
    // The three offsets are valid lengths, so each case fails only on its own problem. That is
    // either the component, one of the sides, or the angle.
    expectRefusal(j.d.addJoint(c.component, JointType::revolute, originOn(c.one), originOn(c.two), "1 mm", "2 mm",
                               "3 mm", c.angle, ""),
                  core::code::refused, c.says);
    EXPECT_EQ(j.parameterCount(), parameters);
    EXPECT_EQ(j.d.joints.size(), 2u);
  }
  // One side on the joint's own component is allowed.
  EXPECT_NE(j.add(JointType::rigid, {}, {j.armAt}), 0u);
}

TEST(DeleteJoint, RefusedWhileAnOutsideParameterReadsOneOfItsValues) {
  JointBench j;
  const Joint& revolute = j.joint(j.revolute);
  // The offset's generated parameter name is read from the table rather than written into the
  // test.
  const std::string offset = j.parameter(revolute.values[0]).name;
  // An outside user parameter that reads the offset is what holds the deletion up.
  const std::uint64_t width =
      ok(j.d.parameters.add(params::Parameter::user, "width", params::kLength, offset + " * 2", ""));
  expectRefusal(j.d.deleteJoint(j.revolute), core::code::refused,
                "\"Revolute1\" cannot be deleted: its value " + offset + " is read by width");
  EXPECT_NE(j.d.joint(j.revolute), nullptr);
  EXPECT_FALSE(core::isError(j.d.parameters.remove(width, {})));
  expectRefusal(j.d.deleteJoint(9999), core::code::refused, "no such joint");
}

TEST(DeleteJoint, TakesItsParametersLinksAndPositionValuesAlong) {
  JointBench j;
  // Copied by value: deletion removes the joint from the table, and a reference to it would
  // dangle.
  const Joint revolute = j.joint(j.revolute);
  // Its own angle reads its offset: that does not hold the deletion up, and
  // the offset goes too although it is listed before its reader.
  const std::string offset = j.parameter(revolute.values[0]).name;
  (void)ok(j.d.setJointValue(j.revolute, "angle", offset + " * 1 deg / 1 mm"));
  (void)ok(j.d.setJointDrive(j.revolute, "angle", "5 deg", false));
  const std::vector<std::uint64_t> owned = jointParameters(j.joint(j.revolute));
  const std::uint64_t cylinder = j.add(JointType::cylindrical, {j.armAt}, {j.oAt, j.bAt});
  // This link uses Revolute1 and goes with it. `kept` joins only the cylinder and the slider, so
  // it survives.
  const std::uint64_t link = ok(j.d.addMotionLink(j.d.root, j.revolute, "angle", cylinder, "angle", "2", "", ""));
  const std::uint64_t kept = ok(j.d.addMotionLink(j.d.root, cylinder, "angle", j.slider, "slide", "1 mm", "", ""));
  // The position holds three values, two of them on Revolute1. After the deletion only the
  // slider's value is left.
  const std::uint64_t position = ok(j.d.addPosition(
      j.d.root, "", {{j.revolute, "angle", "10"}, {j.slider, "slide", "2"}, {j.revolute, "angle", "20"}}));

  EXPECT_TRUE(ok(j.d.deleteJoint(j.revolute)));
  EXPECT_EQ(j.d.joint(j.revolute), nullptr);
  // The id is no longer known to the design at all.
  EXPECT_EQ(j.d.kindOf(j.revolute), ObjectKind::none);
  for (std::uint64_t p : owned) EXPECT_EQ(j.d.parameters.findById(p), nullptr) << p;
  ASSERT_EQ(j.d.motionLinks.size(), 1u);
  EXPECT_EQ(j.d.motionLinks[0].id, kept);
  EXPECT_EQ(j.d.kindOf(link), ObjectKind::none);
  ASSERT_EQ(j.d.findPosition(position)->values.size(), 1u);
  EXPECT_EQ(j.d.findPosition(position)->values[0].joint, j.slider);
}

TEST(JointSettings, RenameTypeFlipAndSuppressionAndTheSolversSetters) {
  JointBench j;
  const std::uint64_t angle = j.joint(j.revolute).values[3];
  // A name of only whitespace is refused. A name with spaces around it is kept as written.
  expectRefusal(j.d.renameJoint(j.revolute, "\t  "), core::code::refused, "a joint needs a name");
  EXPECT_TRUE(ok(j.d.renameJoint(j.revolute, " Hinge ")));
  EXPECT_EQ(j.joint(j.revolute).name, " Hinge ");
  // Parameter comments keep the old joint name after a rename.
  EXPECT_EQ(j.parameter(angle).comment, "Revolute1 angle");
  expectRefusal(j.d.renameJoint(9999, "x"), core::code::refused, "no such joint");

  EXPECT_TRUE(j.d.setJointHealth(j.revolute, JointHealth::error, "it cannot reach"));
  EXPECT_EQ(j.joint(j.revolute).message, "it cannot reach");
  // Flipping resets the health to notComputed and the message is dropped from consideration.
  // Suppressing sets suppressed, and unsuppressing returns to notComputed.
  EXPECT_TRUE(j.d.setJointFlip(j.revolute, true));
  EXPECT_TRUE(j.joint(j.revolute).flip);
  EXPECT_EQ(j.joint(j.revolute).health, JointHealth::notComputed);
  EXPECT_TRUE(j.d.setJointSuppressed(j.revolute, true));
  EXPECT_EQ(j.joint(j.revolute).health, JointHealth::suppressed);
  EXPECT_TRUE(j.d.setJointSuppressed(j.revolute, false));
  EXPECT_EQ(j.joint(j.revolute).health, JointHealth::notComputed);
  EXPECT_TRUE(j.d.setJointNew(j.revolute, false));
  EXPECT_FALSE(j.joint(j.revolute).isNew);
  // These setters report an unknown id by returning false, not with an error.
  for (bool found : {j.d.setJointFlip(9999, true), j.d.setJointSuppressed(9999, true),
                     j.d.setJointHealth(9999, JointHealth::ok, ""), j.d.setJointNew(9999, true)})
    EXPECT_FALSE(found);

  // A new type keeps the motions, even one it no longer leaves free.
  (void)ok(j.d.setJointDrive(j.revolute, "angle", "30 deg", false));
  // The health is set to ok first, so the next checks can show that changing the type resets it.
  j.d.setJointHealth(j.revolute, JointHealth::ok, "");
  EXPECT_TRUE(ok(j.d.setJointType(j.revolute, JointType::slider)));
  EXPECT_EQ(j.joint(j.revolute).health, JointHealth::notComputed);
  ASSERT_EQ(j.joint(j.revolute).motions.size(), 1u);
  expectRefusal(j.d.setJointDrive(j.revolute, "angle", "10 deg", false), core::code::refused,
                "\" Hinge \" (Slider) leaves no angle free to drive");
  expectRefusal(j.d.setJointType(9999, JointType::ball), core::code::refused, "no such joint");
}

TEST(SetJointValue, SetsTheChosenValuesExpression) {
  JointBench j;
  const std::uint64_t z = j.joint(j.revolute).values[2];
  // "offset_z" selects values[2]. The returned changes list only that parameter.
  const params::Changes changes = ok(j.d.setJointValue(j.revolute, "offset_z", "12 mm"));
  EXPECT_EQ(changes.changed, std::vector<std::uint64_t>{z});
  // Lengths are stored as plain millimetre numbers. The limit checks further down show angles are
  // stored in radians.
  EXPECT_DOUBLE_EQ(j.parameter(z).value.value, 12);
  j.d.setJointHealth(j.revolute, JointHealth::ok, "");
  (void)ok(j.d.setJointValue(j.revolute, "angle", "1 rad"));
  // Setting a value leaves the health as it was, unlike a flip, a suppression change or a type
  // change.
  EXPECT_EQ(j.joint(j.revolute).health, JointHealth::ok);
  // Keys must match exactly. A spaced form, a capitalised form, or a motion key such as "slide"
  // are all refused.
  for (const char* key : {"offset X", "Angle", "slide"})
    expectRefusal(j.d.setJointValue(j.revolute, key, "1 mm"), core::code::refused,
                  "a joint has offset_x, offset_y, offset_z and angle");
  const auto refusal = j.d.setJointValue(j.revolute, "offset_x", "");
  ASSERT_TRUE(core::isError(refusal));
  EXPECT_EQ(core::errorOf(refusal).message, "\"Revolute1\": a value is needed");
  expectRefusal(j.d.setJointValue(9999, "angle", "1 deg"), core::code::refused, "no such joint");
}

TEST(SetJointDrive, AddsSetsAndTakesAwayTheDriveParameter) {
  JointBench j;
  // The first drive creates the motion entry, with a length parameter commented "Slider1 slide",
  // locked.
  EXPECT_TRUE(ok(j.d.setJointDrive(j.slider, "slide", "5 mm", true)));
  const JointMotion first = j.joint(j.slider).motions.at(0);
  EXPECT_EQ(first.key, "slide");
  EXPECT_TRUE(first.locked);
  EXPECT_EQ(j.parameter(first.drive).comment, "Slider1 slide");
  EXPECT_EQ(j.parameter(first.drive).dimension, params::kLength);
  // A second drive reuses the same parameter, updating both its value and the lock.
  EXPECT_TRUE(ok(j.d.setJointDrive(j.slider, "slide", "7 mm", false)));
  EXPECT_EQ(j.joint(j.slider).motions.at(0).drive, first.drive);
  EXPECT_DOUBLE_EQ(j.parameter(first.drive).value.value, 7);
  EXPECT_FALSE(j.joint(j.slider).motions.at(0).locked);

  // A refused expression leaves the drive and its lock as they were.
  (void)ok(j.d.setJointDrive(j.slider, "slide", "8 mm", true));
  // Degrees do not fit a slide, so the drive is refused. The lock and the value of 8 stay as they
  // were.
  const auto refusal = j.d.setJointDrive(j.slider, "slide", "2 deg", false);
  ASSERT_TRUE(core::isError(refusal));
  EXPECT_EQ(core::errorOf(refusal).message.rfind("\"Slider1\": ", 0), 0u) << core::errorOf(refusal).message;
  EXPECT_TRUE(j.joint(j.slider).motions.at(0).locked);
  EXPECT_DOUBLE_EQ(j.parameter(first.drive).value.value, 8);

  // A blank expression removes the drive parameter, sets drive to 0 and unlocks, but the motion
  // entry stays.
  EXPECT_TRUE(ok(j.d.setJointDrive(j.slider, "slide", " \t", true)));
  EXPECT_EQ(j.joint(j.slider).motions.at(0).drive, 0u);
  EXPECT_FALSE(j.joint(j.slider).motions.at(0).locked);
  EXPECT_EQ(j.d.parameters.findById(first.drive), nullptr);

  // A blank drive of a motion never set appends an entry with nothing in it.
  EXPECT_TRUE(ok(j.d.setJointDrive(j.revolute, "angle", "", false)));
  ASSERT_EQ(j.joint(j.revolute).motions.size(), 1u);
  // Still only the four value parameters: the appended entry owns none.
  EXPECT_EQ(jointParameters(j.joint(j.revolute)).size(), 4u);
  (void)ok(j.d.setJointDrive(j.revolute, "angle", "15 deg", false));
  EXPECT_EQ(j.parameter(j.joint(j.revolute).motions[0].drive).dimension, params::kAngle);
  // A slider has no angle motion to drive.
  expectRefusal(j.d.setJointDrive(j.slider, "angle", "1 deg", false), core::code::refused,
                "\"Slider1\" (Slider) leaves no angle free to drive");
}

TEST(SetJointLimits, ComparesPlainValuesAndSetsEachSlot) {
  JointBench j;
  (void)ok(j.d.parameters.add(params::Parameter::user, "a1", params::kAngle, "120 deg", ""));
  // 90 deg is more than 10 deg, so the limits are refused before any motion entry is made.
  expectRefusal(j.d.setJointLimits(j.revolute, "angle", "90 deg", "10 deg", ""), core::code::refused,
                "\"Revolute1\": the least angle is more than the most");
  EXPECT_TRUE(j.joint(j.revolute).motions.empty());
  EXPECT_TRUE(ok(j.d.setJointLimits(j.revolute, "angle", "a1", "10 deg", "")));
  // A unitless number takes the motion's unit. Rest "5" becomes 5 degrees, stored as 5·π/180.
  EXPECT_TRUE(ok(j.d.setJointLimits(j.revolute, "angle", "10 deg", "10 deg", "5")));
  const JointMotion m = j.joint(j.revolute).motions.at(0);
  EXPECT_EQ(m.drive, 0u);
  EXPECT_EQ(j.parameter(m.minimum).comment, "Revolute1 angle least");
  EXPECT_EQ(j.parameter(m.maximum).comment, "Revolute1 angle most");
  EXPECT_EQ(j.parameter(m.rest).comment, "Revolute1 angle rest");
  EXPECT_EQ(j.parameter(m.rest).dimension, params::kAngle);
  EXPECT_NEAR(j.parameter(m.rest).value.value, 5 * std::numbers::pi / 180, 1e-15);

  // Slots set before a refusal keep their new values.
  const auto refusal = j.d.setJointLimits(j.revolute, "angle", "20 deg", "5 mm", "");
  ASSERT_TRUE(core::isError(refusal));
  EXPECT_EQ(core::errorOf(refusal).message.rfind("\"Revolute1\": ", 0), 0u) << core::errorOf(refusal).message;
  EXPECT_NEAR(j.parameter(m.minimum).value.value, 20 * std::numbers::pi / 180, 1e-15);
  EXPECT_NEAR(j.parameter(m.maximum).value.value, 10 * std::numbers::pi / 180, 1e-15);

  // Blank limits remove all three limit parameters, leaving the four value parameters.
  EXPECT_TRUE(ok(j.d.setJointLimits(j.revolute, "angle", "", "", "")));
  EXPECT_EQ(jointParameters(j.joint(j.revolute)).size(), 4u);
  EXPECT_EQ(j.d.parameters.findById(m.rest), nullptr);
  // On a slider, "-5" takes the length dimension.
  EXPECT_TRUE(ok(j.d.setJointLimits(j.slider, "slide", "-5", "5 mm", "")));
  EXPECT_EQ(j.parameter(j.joint(j.slider).motions.at(0).minimum).dimension, params::kLength);
  // A slider has no motion keyed "x".
  expectRefusal(j.d.setJointLimits(j.slider, "x", "1", "2", ""), core::code::refused,
                "\"Slider1\" (Slider) leaves no x free to limit");
}

}  // namespace
}  // namespace torv::kest::model

namespace torv::kest::model {
namespace {

using namespace testing;

// The edits open no transaction: the caller's takes back a refused edit's
// first steps, and one undo step takes back everything it grouped.
TEST(JointEdits, RunInsideTheCallersTransaction) {
  JointBench j;
  // Snapshot of every parameter's name and expression text, used to compare against after the
  // cancel.
  const std::string before = [&] {
    std::string text;
    for (const params::Parameter& p : j.d.parameters.parameters()) text += p.name + "=" + p.expression.text() + ";";
    return text;
  }();
  {
    Design::Transaction t = j.d.beginTransaction("Limit");
    // The refused edit has already added the motion entry. Only the caller's cancel takes it back.
    ASSERT_TRUE(core::isError(j.d.setJointLimits(j.revolute, "angle", "10 deg", "5 mm", "")));
    EXPECT_EQ(j.joint(j.revolute).motions.size(), 1u);
    t.cancel();
  }
  EXPECT_TRUE(j.joint(j.revolute).motions.empty());
  std::string after;
  for (const params::Parameter& p : j.d.parameters.parameters()) after += p.name + "=" + p.expression.text() + ";";
  EXPECT_EQ(after, before);

  Design::Transaction t = j.d.beginTransaction("Assemble");
  const std::uint64_t added = j.add(JointType::planar, {j.armAt}, {j.oAt, j.bAt});
  (void)ok(j.d.addComponentPattern(j.d.root, 1, {j.armAt}, j.d.findComponent(j.d.root)->origin[5], "3", "", ""));
  (void)ok(j.d.addExplodedView(j.d.root, ""));
  (void)ok(j.d.addPosition(j.d.root, "", {{added, "x", "1"}}));
  t.commit();
  // One undo takes back every edit made in the committed transaction: joint, pattern, exploded
  // view, position and the two occurrences.
  ASSERT_TRUE(j.d.undo());
  EXPECT_EQ(j.d.joint(added), nullptr);
  EXPECT_TRUE(j.d.componentPatterns.empty() && j.d.explodedViews.empty() && j.d.positions.empty());
  EXPECT_EQ(j.d.occurrences.size(), 5u);
  // Redo brings them all back together.
  ASSERT_TRUE(j.d.redo());
  EXPECT_NE(j.d.joint(added), nullptr);
  EXPECT_EQ(j.d.occurrences.size(), 7u);
}

}  // namespace
}  // namespace torv::kest::model
