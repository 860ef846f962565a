/*
 * Checks how face-edit, fillet, chamfer, shell and draft features word a geometry the kernel
 * cannot make. Each case pairs a feature key with a builder and the exact sentence expected in the
 * refusal. The builder makes the arguments from the bench and the bodies to edit. failCases feeds
 * two tests: one runs each case on a single 4 mm cube and checks that the cube is unchanged. The
 * other puts a 20 mm cube before the 4 mm one, then runs once normally and once cancelled.
 */
#include <functional>
#include <string>
#include <vector>

#include "finishing_fixtures.hpp"

namespace torv::kest::features {
namespace {

using math::Vector3;
using model::BodyId;
using testing::box;
using testing::expectFeatureRefused;
using testing::FinishBench;
using testing::Ids;
using testing::Names;
using testing::volumeOf;

constexpr Vector3 kFailUp{0, 0, 1};
constexpr Vector3 kFailFront{0, -1, 0};
constexpr Vector3 kFailBack{0, 1, 0};
constexpr Vector3 kFailDown{0, 0, -1};
constexpr int kFailXAxis = 3;
constexpr int kFailZAxis = 5;

using FailArguments = std::function<model::FeatureArguments(FinishBench&, const std::vector<BodyId>&)>;

// Per body, the top face or the top front edge.
Names failTops(FinishBench& b, const std::vector<BodyId>& bodies) {
  // One name per body, in the order given, so the feature gets a face on each body.
  Names n;
  for (BodyId c : bodies) n.push_back(b.faceName(c, kFailUp));
  return n;
}
Names failEdges(FinishBench& b, const std::vector<BodyId>& bodies) {
  Names n;
  for (BodyId c : bodies) n.push_back(b.edgeName(c, kFailUp, kFailFront));
  return n;
}

// Each asks more of a 4 mm cube than the kernel can give; each would serve
// a 20 mm cube.
struct FailCase {
  const char* type;
  // Builds the arguments once the bodies exist; they are passed in so a case can name their faces
  // or list their ids.
  FailArguments args;
  const char* says;
};

const std::vector<FailCase>& failCases() {
  // Built once and kept, so both tests that use it run the same cases.
  static const std::vector<FailCase> cases{
      {"offset_faces",
       [](FinishBench& b, const std::vector<BodyId>& c) {
         // −6 mm would carry the top of a 4 mm cube 2 mm below its bottom; a 20 mm cube would be
         // left 14 mm tall.
         return model::FeatureArguments{{"faces", failTops(b, c)}, {"distance", std::string("-6 mm")}};
       },
       "Press Pull: the faces cannot be offset by that distance: the faces round them would not meet them"},
      {"move_faces",
       [](FinishBench& b, const std::vector<BodyId>& c) {
         // −9 mm along z would carry the 4 mm cube's top past its bottom.
         return model::FeatureArguments{{"faces", failTops(b, c)},
                                        {"direction", Ids{b.origin(b.root(), kFailZAxis)}},
                                        {"distance", std::string("-9 mm")}};
       },
       "Move Face: the faces cannot be moved that far: the faces round them would not meet them"},
      {"fillet",
       [](FinishBench& b, const std::vector<BodyId>& c) {
         // A 5 mm radius is wider than the 4 mm faces beside the edge.
         return model::FeatureArguments{{"edges", failEdges(b, c)}, {"radius", std::string("5 mm")}};
       },
       "Fillet: the edges cannot be rounded at that radius"},
      {"chamfer",
       [](FinishBench& b, const std::vector<BodyId>& c) {
         return model::FeatureArguments{{"edges", failEdges(b, c)}, {"distance", std::string("5 mm")}};
       },
       "Chamfer: the edges cannot be bevelled at that size"},
      {"shell",
       [](FinishBench&, const std::vector<BodyId>& c) {
         // Shell takes whole bodies by their id values rather than named faces; 3 mm walls from
         // each side exceed the 4 mm cube's width.
         Ids whole;
         for (BodyId id : c) whole.push_back(id.value);
         return model::FeatureArguments{{"bodies", whole}, {"thickness", std::string("3 mm")}};
       },
       "Shell: the body cannot be hollowed at that thickness"},
  };
  return cases;
}

TEST(FinishingFailures, AKernelFailureReadsAsTheFeaturesOwnSentence) {
  for (const FailCase& c : failCases()) {
    SCOPED_TRACE(c.type);
    FinishBench b;
    const BodyId cube = b.body(box({0, 0, 0}, 4));
    expectFeatureRefused(b, b.run(b.add(c.type, c.args(b, {cube}))), core::code::refused, c.says);
    // The refused edit leaves the cube at 4³ = 64 mm³.
    EXPECT_NEAR(volumeOf(b.shapeOf(cube)), 64, 1e-9);
  }
}

// Edits that fail on every cube, whatever its size.
TEST(FinishingFailures, TurningReplacingDeletingAndDraftingHaveTheirOwnSentences) {
  const struct {
    const char* type;
    FailArguments args;
    const char* says;
  } cases[] = {
      {"move_faces",
       [](FinishBench& b, const std::vector<BodyId>& c) {
         // Turns each top face 90° about the x axis.
         return model::FeatureArguments{{"faces", failTops(b, c)},
                                        {"method", std::string("rotate")},
                                        {"direction", Ids{b.origin(b.root(), kFailXAxis)}},
                                        {"angle", std::string("90 deg")}};
       },
       "Move Face: the faces cannot be turned that far: the faces round them would not meet them"},
      {"replace_face",
       [](FinishBench& b, const std::vector<BodyId>& c) {
         // A second 4 mm cube at x = 10 is made inside the builder, before the feature is added,
         // so that its front face can be named.
         const BodyId other = b.body(box({10, 0, 0}, 4));
         return model::FeatureArguments{{"faces", failTops(b, c)},
                                        {"with_face", Names{b.faceName(other, kFailFront)}}};
       },
       "Replace Face: the faces cannot be replaced by that one: the faces round them would not meet it"},
      {"delete_faces",
       [](FinishBench& b, const std::vector<BodyId>& c) { return model::FeatureArguments{{"faces", failTops(b, c)}}; },
       "Delete Face: the faces cannot be deleted: the faces round them do not close the gap"},
      {"draft",
       [](FinishBench& b, const std::vector<BodyId>& c) {
         // Drafts only the first body's front and back faces, with its bottom as the neutral face.
         return model::FeatureArguments{
             {"faces", Names{b.faceName(c[0], kFailFront), b.faceName(c[0], kFailBack)}},
             {"neutral_face", Names{b.faceName(c[0], kFailDown)}},
             {"flipped", true},
             {"angle", std::string("60 deg")}};
       },
       "Draft: the faces cannot be drafted at that angle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    FinishBench b;
    const BodyId cube = b.body(box({0, 0, 0}, 4));
    // Only the sentence is checked here, not the volume.
    expectFeatureRefused(b, b.run(b.add(c.type, c.args(b, {cube}))), core::code::refused, c.says);
  }
}

// The first body is edited, the second would fail; cancelled after the
// first, the compute ends in success without reaching the second.
TEST(FinishingFailures, ACancelledComputationStopsAfterTheBodyInHand) {
  for (const FailCase& c : failCases()) {
    SCOPED_TRACE(c.type);
    FinishBench b;
    // The 20 mm cube comes first, so the body handled before the cancel is one the edit succeeds
    // on; the 4 mm cube comes second.
    const std::vector<BodyId> cubes{b.body(box({0, 0, 0}, 20)), b.body(box({40, 0, 0}, 4))};
    const model::FeatureId f = b.add(c.type, c.args(b, cubes));
    // An uncancelled run reaches the 4 mm cube and is refused with the case's sentence.
    expectFeatureRefused(b, b.run(f), core::code::refused, c.says);
    b.runCancelled();
    // On failure, the error's message is printed with the assertion.
    EXPECT_FALSE(core::isError(b.last)) << core::errorOf(b.last).message;
  }
}

}  // namespace
}  // namespace torv::kest::features
