/*
 * Exercises the joint tools that lock a motion at its present value, and that capture and re-apply
 * named positions. JointToolsRig places an arm turned a quarter on a revolute and a carriage slid
 * 12.5 mm on a slider, both against a grounded base, so the present values are known in advance.
 * Tests read drives back as expression text and measure motions with jointValues.
 */
#include "torv/assembly/joint_tools.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <numbers>
#include <string>

#include "fixtures.hpp"
#include "torv/assembly/joint_values.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::assembly {
namespace {

using math::Matrix4;
using model::JointType;
using model::OccurrenceId;
using testing::ok;
using testing::originOn;

// Frame B meets frame A face to face, so a part placed at this turn stands
// at its joint's zero.
const Matrix4 kJointToolsFaceToFace = Matrix4::rotation({1, 0, 0}, std::numbers::pi);

// A grounded base with an arm on a revolute turned a quarter and a carriage
// on a slider moved 12.5 mm.
struct JointToolsRig {
  model::FeatureRegistry registry;
  model::Design design{registry};
  OccurrenceId base = ok(design.addComponent(design.root, "Base", {}));
  OccurrenceId arm =
      ok(design.addComponent(design.root, "Arm", Matrix4::rotationZ(std::numbers::pi / 2) * kJointToolsFaceToFace));
  OccurrenceId carriage =
      ok(design.addComponent(design.root, "Carriage", Matrix4::translation({0, 0, 12.5}) * kJointToolsFaceToFace));
  std::uint64_t hinge = 0;
  std::uint64_t slider = 0;

  JointToolsRig() {
    design.findOccurrence(base)->grounded = true;
    hinge = ok(design.addJoint(design.root, JointType::revolute, originOn({base}), originOn({arm}), "0 mm", "0 mm",
                               "0 mm", "0 deg", "Hinge"));
    slider = ok(design.addJoint(design.root, JointType::slider, originOn({base}), originOn({carriage}), "0 mm",
                                "0 mm", "0 mm", "0 deg", "Slider1"));
  }
  // Finds the joint's motion entry by key, or returns null when the joint has no motion with that
  // key.
  const model::JointMotion* motion(std::uint64_t joint, const char* key) {
    for (const model::JointMotion& m : design.joint(joint)->motions) {
      if (m.key == key) return &m;
    }
    return nullptr;
  }
  std::string driveText(std::uint64_t joint, const char* key) {
    const model::JointMotion* m = motion(joint, key);
    // A drive id of 0 means no drive. It is reported as empty text, as is a missing motion.
    if (!m || m->drive == 0) return "";
    return design.parameters.findById(m->drive)->expression.text();
  }
  double angle() { return ok(jointValues(design, *design.joint(hinge))).angle; }
  double slide() { return ok(jointValues(design, *design.joint(slider))).z; }
};

TEST(JointToolsLock, HoldsTheAngleAtItsPresentValueInRadians) {
  JointToolsRig rig;
  ASSERT_TRUE(ok(lockJoint(rig.design, rig.hinge, "angle", true)));
  const std::string text = rig.driveText(rig.hinge, "angle");
  // The locked angle is written in radians as the present quarter turn. Only its leading digits
  // are compared, and the unit suffix is checked separately.
  EXPECT_EQ(text.rfind("1.570796326794", 0), 0u) << text;
  EXPECT_TRUE(text.ends_with(" rad")) << text;
  EXPECT_TRUE(rig.motion(rig.hinge, "angle")->locked);

  ASSERT_TRUE(ok(lockJoint(rig.design, rig.slider, "slide", true)));
  EXPECT_EQ(rig.driveText(rig.slider, "slide"), "12.5 mm");

  // Unlocking removes the drive and clears the locked flag.
  ASSERT_TRUE(ok(lockJoint(rig.design, rig.hinge, "angle", false)));
  EXPECT_EQ(rig.driveText(rig.hinge, "angle"), "");
  EXPECT_FALSE(rig.motion(rig.hinge, "angle")->locked);
}

TEST(JointToolsLock, RefusesAMissingJointAndAKeyTheTypeDoesNotFree) {
  JointToolsRig rig;
  // 987654 is an id that no joint in the rig has.
  const auto missing = lockJoint(rig.design, 987654, "angle", true);
  ASSERT_TRUE(core::isError(missing));
  EXPECT_EQ(core::errorOf(missing).message, "no such joint");
  EXPECT_EQ(core::errorOf(missing).code, 1);
  const auto x = lockJoint(rig.design, rig.slider, "x", true);
  ASSERT_TRUE(core::isError(x));
  // A slider frees only its slide, so locking x is refused with a message giving the joint's name
  // and type.
  EXPECT_EQ(core::errorOf(x).message, "\"Slider1\" (Slider) leaves no x free to drive");
}

TEST(JointToolsPosition, CapturesDegreesAndMillimetresWhateverTheLocale) {
  JointToolsRig rig;
  // The locale name is copied because the returned pointer may be overwritten by the next
  // setlocale call. It falls back to "C" when none is reported.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  // If the German locale is unavailable, the capture runs under the current locale. The flag only
  // appears in the failure text.
  const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  const std::uint64_t id = ok(capturePosition(rig.design, rig.design.root, "Open"));
  // The locale is restored before any assertion can end the test early.
  std::setlocale(LC_ALL, saved.c_str());
  const model::Position* stored = rig.design.findPosition(id);
  ASSERT_NE(stored, nullptr);
  ASSERT_EQ(stored->values.size(), 2u) << "german locale: " << german;
  EXPECT_EQ(stored->values[0].joint, rig.hinge);
  EXPECT_EQ(stored->values[0].key, "angle");
  // Values are stored as text with units and a dot decimal, with the angle in degrees, whatever
  // locale was active.
  EXPECT_EQ(stored->values[0].value, "90 deg");
  EXPECT_EQ(stored->values[1].key, "slide");
  EXPECT_EQ(stored->values[1].value, "12.5 mm");
}

TEST(JointToolsPosition, ApplyingPutsFreeMotionsThereAndLeavesThemFree) {
  JointToolsRig rig;
  const std::uint64_t id = ok(capturePosition(rig.design, rig.design.root, "Open"));
  // Both parts are put back at their joints' zero, so applying the position must move them.
  ASSERT_TRUE(ok(rig.design.setOccurrenceTransform(rig.arm, kJointToolsFaceToFace)));
  ASSERT_TRUE(ok(rig.design.setOccurrenceTransform(rig.carriage, kJointToolsFaceToFace)));
  const PlaceReport report = ok(applyPosition(rig.design, id));
  EXPECT_TRUE(report.failed.empty());
  EXPECT_NEAR(rig.angle(), std::numbers::pi / 2, 1e-6);
  EXPECT_NEAR(rig.slide(), 12.5, 1e-6);
  // Free motions are placed without leaving a drive behind.
  EXPECT_EQ(rig.driveText(rig.hinge, "angle"), "");
  EXPECT_EQ(rig.driveText(rig.slider, "slide"), "");
}

TEST(JointToolsPosition, ApplyingReplacesALockedDriveAndKeepsItLocked) {
  JointToolsRig rig;
  const std::uint64_t id = ok(capturePosition(rig.design, rig.design.root, "Open"));
  // Locks the angle with a drive of 10 deg.
  ASSERT_TRUE(ok(rig.design.setJointDrive(rig.hinge, "angle", "10 deg", true)));
  (void)ok(applyPosition(rig.design, id));
  // The stored 90 deg replaces the drive text, and the lock stays.
  EXPECT_EQ(rig.driveText(rig.hinge, "angle"), "90 deg");
  EXPECT_TRUE(rig.motion(rig.hinge, "angle")->locked);
  EXPECT_NEAR(rig.angle(), std::numbers::pi / 2, 1e-6);
}

TEST(JointToolsPosition, RefusalsNameThePosition) {
  JointToolsRig rig;
  const auto missing = applyPosition(rig.design, 987654);
  ASSERT_TRUE(core::isError(missing));
  EXPECT_EQ(core::errorOf(missing).message, "no such position");
  const std::uint64_t id = ok(capturePosition(rig.design, rig.design.root, "Open"));
  // The slider becomes rigid: its stored slide is no longer free.
  ASSERT_TRUE(ok(rig.design.setJointType(rig.slider, JointType::rigid)));
  const auto refused = applyPosition(rig.design, id);
  ASSERT_TRUE(core::isError(refused));
  // The code is 1, as for a missing joint, and the message starts with the position's quoted name.
  EXPECT_EQ(core::errorOf(refused).code, 1);
  EXPECT_EQ(core::errorOf(refused).message.rfind("\"Open\": ", 0), 0u) << core::errorOf(refused).message;
}

TEST(JointToolsPosition, DeletedJointsAreSkippedAndTheDesignStillSolves) {
  JointToolsRig rig;
  const std::uint64_t id = ok(capturePosition(rig.design, rig.design.root, "Open"));
  ASSERT_TRUE(ok(rig.design.deleteJoint(rig.hinge)));
  ASSERT_TRUE(ok(rig.design.deleteJoint(rig.slider)));
  // Values for joints that no longer exist are skipped rather than refused.
  const auto report = applyPosition(rig.design, id);
  EXPECT_FALSE(core::isError(report));
}

}  // namespace
}  // namespace torv::kest::assembly
