/*
 * Exercises the thread feature on a shaft or a through hole built by ThreadFaceBench. Each test
 * adds a thread feature that names one face of the bench's body and runs it, then checks one of
 * these: the feature's health and message, the cosmetic mark it leaves, or what threadMarks and
 * cylinderOf answer when called directly. An outer face is matched to a size by major diameter and
 * a hole by tap drill. The last test reads the size options the feature type offers.
 */
#include <gtest/gtest.h>

#include <string>

#include "profile_fixture.hpp"
#include "torv/features/thread_feature.hpp"

namespace torv::kest::features {
namespace {

using model::FeatureId;

using profiletest::expectProfileFailed;
using profiletest::expectProfileOk;

// A bench holding one given body: a shaft (a cylinder up the z axis from the
// origin) or a block with a through hole up the z axis at (10, 10).
struct ThreadFaceBench : profiletest::ProfileBench {
  model::BodyId body;
  std::int32_t round = -1;  // the cylindrical face
  // Index of the planar face the scan below ends on; it gives a face that is not a cylinder.
  std::int32_t flat = -1;

  // For a hole, the cylinder is taken out of a 20 by 20 box whose corner is at (-10, -10, 0), so
  // it runs through the box's middle and its face becomes the hole's wall.
  ThreadFaceBench(double diameter, double length, bool hole) {
    geom::Frame at;
    geom::Body shape = testing::ok(geom::makeCylinder(at, diameter / 2, length));
    if (hole) {
      geom::Body block = testing::ok(geom::makeBox(geom::Frame{{-10, -10, 0}}, 20, 20, length));
      shape = testing::ok(geom::subtract(block, {shape}, {})).body;
    }
    body = testing::ok(design->addBody(design->root, shape, ""));
    // A later match overwrites an earlier one, so round and flat end as the last cylindrical and
    // last planar face in index order.
    for (std::int32_t f = 0; f < shape.faceCount(); ++f) {
      const geom::FaceGeometry g = testing::ok(geom::faceGeometry(shape, f));
      if (g.surface == geom::SurfaceKind::cylinder) round = f;
      if (g.surface == geom::SurfaceKind::plane) flat = f;
    }
  }
  // The face input names the given face, or round when none is given; args is a copy, so the
  // caller's arguments are not changed.
  FeatureId thread(model::FeatureArguments args, std::int32_t face = -1) {
    args.emplace("face", std::vector<model::SubshapeName>{
                             testing::ok(design->nameSubshape(body, 0, face < 0 ? round : face))});
    return add("thread", args);
  }
};

TEST(ThreadFeature, SizesAreCheckedAgainstTheFace) {
  const struct {
    const char* what;
    double diameter;
    bool hole;
    const char* size;
    model::FeatureHealth health;
    const char* message;
  } cases[] = {
      {"auto in a 6.8 hole", 6.8, true, "auto", model::FeatureHealth::ok, ""},
      {"auto on an 8 shaft", 8, false, "auto", model::FeatureHealth::ok, ""},
      {"m8 in a 6.8 hole", 6.8, true, "m8", model::FeatureHealth::ok, ""},
      {"auto on a 7 shaft", 7, false, "auto", model::FeatureHealth::error,
       "Thread: Size: no thread in the tables fits a face 7 mm across; choose one"},
      {"auto in a 3 hole", 3, true, "auto", model::FeatureHealth::error,
       "Thread: Size: no thread in the tables fits a hole 3 mm across; choose one"},
      {"m10 on an 8 shaft", 8, false, "m10", model::FeatureHealth::warning,
       "M10 is cut on 10 mm; the face is 8 mm across"},
      {"m8x1 in a 6.8 hole", 6.8, true, "m8x1", model::FeatureHealth::warning,
       "M8 x 1 is cut in a hole of 7 mm; the face is 6.8 mm across"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ThreadFaceBench b(c.diameter, 20, c.hole);
    const model::Feature& f = b.run(b.thread({{"size", std::string(c.size)}}));
    EXPECT_EQ(f.health, c.health);
    EXPECT_EQ(f.message, c.message);
  }
}

// A length of zero or less is refused, and so is one longer than the 20 mm face. A length
// 0.00000001 mm over still passes while 0.001 over does not, so the face-length check allows a
// small slack.
TEST(ThreadFeature, LengthAndFaceRefusals) {
  const struct {
    const char* length;
    const char* message;  // empty: accepted
  } cases[] = {
      {"0 mm", "Thread: Length must be more than zero"},
      {"-3 mm", "Thread: Length must be more than zero"},
      {"20 mm", ""},
      {"20.00000001 mm", ""},
      {"20.001 mm", "Thread: Length is more than the face is long (20 mm)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    ThreadFaceBench b(8, 20, false);
    const model::Feature& f = b.run(b.thread({{"length", std::string(c.length)}}));
    if (*c.message) {
      expectProfileFailed(f, c.message);
    } else {
      expectProfileOk(f);
    }
  }
  // The planar face with no other arguments, so the refusal comes from the face kind alone.
  ThreadFaceBench b(8, 20, false);
  expectProfileFailed(b.run(b.thread({}, b.flat)), "Thread: Face: the face is not a cylinder");
}

// Without flipped, the mark starts at the near end (z = 0) and runs up +z; flipped starts it at
// the far end (z = 20) running down. With no length it covers the whole 20 mm face. The auto size
// on the 8 shaft gives M8 at pitch 1.25 and the face's radius of 4.
TEST(ThreadMarks, RunTheWholeFaceOrTheLengthFromEitherEnd) {
  const struct {
    const char* what;
    model::FeatureArguments args;
    math::Vector3 origin, axis;
    double length;
  } cases[] = {
      {"whole face", {}, {0, 0, 0}, {0, 0, 1}, 20},
      {"5 from the far end", {{"length", std::string("5 mm")}, {"flipped", true}}, {0, 0, 20}, {0, 0, -1}, 5},
      {"5 from the near end", {{"length", std::string("5 mm")}}, {0, 0, 0}, {0, 0, 1}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ThreadFaceBench b(8, 20, false);
    model::FeatureArguments args = c.args;
    args.emplace("left_hand", true);
    const FeatureId id = b.thread(args);
    expectProfileOk(b.run(id));
    const std::vector<model::Cosmetic> marks = b.d().cosmeticsOf(id);
    ASSERT_EQ(marks.size(), 1u);
    const model::Cosmetic& m = marks.front();
    EXPECT_EQ(m.kind, 0);
    EXPECT_EQ(m.body, b.body);
    EXPECT_EQ(m.label, "M8");
    EXPECT_EQ(m.pitch, 1.25);
    EXPECT_NEAR(m.radius, 4, 1e-9);
    EXPECT_FALSE(m.internal);
    EXPECT_TRUE(m.leftHand);
    EXPECT_NEAR(m.length, c.length, 1e-9);
    testing::expectNear(m.origin, c.origin, "start", 1e-7);
    testing::expectNear(m.axis, c.axis, "direction", 1e-9);
  }
}

// The stored inputs are edited after a good run. threadMarks then gives no marks, rather than
// failing, for a size missing from the table and for a face input of the wrong kind.
TEST(ThreadMarks, AFaceNoLongerFittingItsSizeHasNone) {
  ThreadFaceBench b(8, 20, false);
  const FeatureId id = b.thread({});
  expectProfileOk(b.run(id));
  // The stored size no longer in the table: no mark, and no failure.
  b.d().feature(id)->inputs["size"] = std::string("m9");
  EXPECT_TRUE(threadMarks(b.d(), *b.d().feature(id)).empty());
  b.d().feature(id)->inputs["face"] = std::string("not names");
  EXPECT_TRUE(threadMarks(b.d(), *b.d().feature(id)).empty());
}

// The frame turns the axis onto x, so the radius 3, length 12 cylinder from (1, 2, 3) reaches x =
// 13. The loop keeps the first face that cylinderOf recognises. A box face and an out-of-range
// face index both give no cylinder.
TEST(CylinderOf, TheFacesExtentAlongItsAxis) {
  geom::Frame tilted;
  tilted.origin = {1, 2, 3};
  tilted.z = {1, 0, 0};
  tilted.x = {0, 1, 0};
  const geom::Body shaft = testing::ok(geom::makeCylinder(tilted, 3, 12));
  std::optional<Cylinder> found;
  for (int f = 0; f < shaft.faceCount() && !found; ++f) found = cylinderOf(shaft, f);
  ASSERT_TRUE(found);
  EXPECT_NEAR(found->radius, 3, 1e-9);
  EXPECT_NEAR(found->length, 12, 1e-9);
  EXPECT_FALSE(found->inner);
  // The low end along the face's own axis, whichever way that points.
  const math::Vector3 low = found->axis.x > 0 ? math::Vector3{1, 2, 3} : math::Vector3{13, 2, 3};
  testing::expectNear(found->origin, low, "low end", 1e-7);
  EXPECT_FALSE(cylinderOf(testing::box({0, 0, 0}, 2), 0));
  EXPECT_FALSE(cylinderOf(shaft, 99));
}

// Worked: the table's 70 rows, less its 6 tapered NPT rows, plus the leading auto option, make 65.
TEST(ThreadFeature, SizeOptionsLeaveOutTaperedRows) {
  const model::FeatureType type = threadType();
  const model::FeatureInput* size = type.input("size");
  ASSERT_NE(size, nullptr);
  ASSERT_EQ(size->options.size(), 65u);
  EXPECT_EQ(size->options[0].key, "auto");
  EXPECT_EQ(size->options[0].label, "By the face's size");
  EXPECT_EQ(size->options[1].key, "m1_6");
  EXPECT_EQ(size->options.back().key, "g_1in");
  EXPECT_EQ(size->defaultOption, "auto");
  // rfind at position 0 tests whether the key starts with npt_.
  for (const model::InputOption& o : size->options) EXPECT_NE(o.key.rfind("npt_", 0), 0u) << o.key;
}

}  // namespace
}  // namespace torv::kest::features
