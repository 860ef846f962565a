#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "profile_fixture.hpp"
#include "torv/features/thread_feature.hpp"
#include "torv/features/thread_table.hpp"

namespace torv::kest::features {
namespace {

using model::FeatureId;

// Numbers printed under this locale get a decimal comma from printf.
class ThreadCommaLocale {
 public:
  // The current LC_NUMERIC name is copied into a string because the next setlocale call may
  // overwrite the text it points to. active_ stays null when the comma locale is not installed.
  ThreadCommaLocale() : saved_(std::setlocale(LC_NUMERIC, nullptr)) { active_ = std::setlocale(LC_NUMERIC, "de_DE.utf8"); }
  // Puts the saved locale back so later tests print numbers as before.
  ~ThreadCommaLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
  // Not copyable, so the saved locale is restored exactly once.
  ThreadCommaLocale(const ThreadCommaLocale&) = delete;
  ThreadCommaLocale& operator=(const ThreadCommaLocale&) = delete;
  [[nodiscard]] bool active() const { return active_ != nullptr; }

 private:
  std::string saved_;
  const char* active_ = nullptr;
};

// Rows are grouped by family in ThreadFamily's order, with a fixed count per family, and only the
// npt family is tapered.
TEST(ThreadTable, HoldsSeventyRowsInFamilyOrder) {
  const std::vector<ThreadSize>& table = threadTable();
  ASSERT_EQ(table.size(), 70u);
  EXPECT_EQ(table.front().key, "m1_6");
  EXPECT_EQ(table.back().key, "g_1in");
  // 18 + 12 + 14 + 14 + 6 + 6 = 70, so the nested loop visits every row once.
  const int counts[] = {18, 12, 14, 14, 6, 6};
  std::size_t at = 0;
  for (int family = 0; family < 6; ++family) {
    for (int i = 0; i < counts[family]; ++i, ++at) {
      SCOPED_TRACE(table[at].key);
      EXPECT_EQ(static_cast<int>(table[at].family), family);
      EXPECT_EQ(table[at].tapered, family == static_cast<int>(ThreadFamily::npt));
    }
  }
  for (const ThreadSize& row : table) {
    SCOPED_TRACE(row.key);
    EXPECT_TRUE(row.key.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos);
    EXPECT_TRUE(row.key[0] >= 'a' && row.key[0] <= 'z');
    // Looking up each row's key must return that very row, so no other row can share the key.
    EXPECT_EQ(findThread(row.key), &row) << "keys are unique";
  }
}

TEST(ThreadTable, RowsDeriveTheirNumbersAndTexts) {
  const struct {
    const char* key;
    const char* name;
    double major, pitch, tapDrill, close, normal, loose;
  } cases[] = {
      {"m8", "M8", 8, 1.25, 6.75, 8.4, 9, 10},
      {"m1_6", "M1.6", 1.6, 0.35, 1.25, 1.7, 1.8, 2.0},
      {"m10x1_25", "M10 x 1.25", 10, 1.25, 8.75, 10.5, 11, 12},
      {"m6", "M6", 6, 1, 5, 6.4, 6.6, 7},
      {"unc_1_4_20", "1/4-20 UNC", 6.35, 1.27, 5.08, 6.746875, 7.14375, 7.9375},
      {"unf_10_32", "#10-32 UNF", 4.826, 0.79375, 4.03225, 5.222875, 5.61975, 6.4135},
      {"unc_1in_8", "1-8 UNC", 25.4, 3.175, 22.225, 25.796875, 26.19375, 26.9875},
      {"unf_1in_12", "1-12 UNF", 25.4, 25.4 / 12, 25.4 - 25.4 / 12, 25.796875, 26.19375, 26.9875},
      {"npt_1_8", "1/8-27 NPT", 10.287, 25.4 / 27, 8.6106, 10.787, 11.287, 12.287},
      {"npt_1in", "1-11.5 NPT", 33.401, 25.4 / 11.5, 29.36875, 33.901, 34.401, 35.401},
      {"g_1_2", "G 1/2", 20.955, 25.4 / 14, 19, 21.455, 21.955, 22.955},
      {"g_1in", "G 1", 33.249, 25.4 / 11, 30.75, 33.749, 34.249, 35.249},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const ThreadSize* row = findThread(c.key);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->name, c.name);
    EXPECT_NEAR(row->major, c.major, 1e-12);
    EXPECT_NEAR(row->pitch, c.pitch, 1e-12);
    EXPECT_NEAR(row->tapDrill, c.tapDrill, 1e-12);
    EXPECT_NEAR(row->clearance[0], c.close, 1e-12);
    EXPECT_NEAR(row->clearance[1], c.normal, 1e-12);
    EXPECT_NEAR(row->clearance[2], c.loose, 1e-12);
  }
}

// Case, padding, a prefix or an empty key all miss, so only M8's exact key finds its row.
TEST(ThreadTable, FindThreadMatchesTheKeyExactly) {
  for (const char* missing : {"M8", " m8", "m8 ", "m", ""}) EXPECT_EQ(findThread(missing), nullptr) << missing;
}

// The diameter is halved into the radius threadForFace takes. An outer face is compared with each
// row's major and a hole with its tap drill. The first row in table order within the slack wins.
TEST(ThreadForFace, AutoFindsTheFirstRowWithinTheSlack) {
  const struct {
    double diameter;
    bool inner;
    const char* found;  // empty: none
  } cases[] = {
      {6.35, false, "unc_1_4_20"},
      {10, false, "m10"},        // coarse before fine
      {10.3, false, ""},         // 0.3 off, more than 0.0706
      {8, false, "m8"},
      {6.8, true, "m8"},         // tap drill 6.75; M8 x 1's 7 is too far
      {7, false, ""},
      {10.287, false, ""},       // exactly an NPT major: never auto
      {13.157, false, "g_1_4"},  // a G row can be found
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.diameter);
    const ThreadSize* row = threadForFace("auto", c.diameter / 2, c.inner);
    EXPECT_EQ(row ? row->key : std::string(), c.found);
  }
  // A chosen key is looked up whatever the face, NPT too.
  EXPECT_EQ(threadForFace("npt_1_8", 100, false), findThread("npt_1_8"));
  // Only the exact text auto selects by size; Auto is taken as a key, and no row has it.
  EXPECT_EQ(threadForFace("Auto", 4, false), nullptr);
}

// The comma locale is set first, yet the expected texts use a point. Worked: 12.3456789 rounds to
// 12.3457, 0.00004 rounds to nothing and prints 0, and 8 drops its zeros to plain 8.
TEST(MmText, FourDecimalsAtMostWithoutTrailingZerosInAnyLocale) {
  ThreadCommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale installed";
  EXPECT_EQ(mmText(12.3456789), "12.3457");
  EXPECT_EQ(mmText(8), "8");
  EXPECT_EQ(mmText(6.75), "6.75");
  EXPECT_EQ(mmText(0.00004), "0");
  EXPECT_EQ(mmText(-2.5), "-2.5");
  EXPECT_EQ(mmText(100), "100");
  for (const ThreadSize& row : threadTable()) EXPECT_EQ(row.key.find(','), std::string::npos) << row.key;
}

// A stand-in for the hole type: the inputs its thread is read from, and a
// compute that cuts a blind hole of the given diameter at (x, y) down from
// z = 10 to z = 4 into the root's body, naming the hole's faces after the feature.
model::FeatureType threadTestHoleType() {
  // The key hole lets ThreadHoleBench put this type in place of the catalogue's own.
  model::FeatureType type;
  type.key = "hole";
  type.label = "Hole";
  // Every table row is offered as a thread, NPT included, so the NPT case below can be stored.
  std::vector<model::InputOption> threads;
  for (const ThreadSize& row : threadTable()) threads.push_back({row.key, row.name});
  type.inputs = {
      model::choiceInput("tap", "Tap", {{"none", "None"}, {"clearance", "Clearance"}, {"tapped", "Tapped"}}, ""),
      model::choiceInput("thread", "Thread", threads, "m6"),
      model::valueInput("diameter", "Diameter", params::kLength, "5 mm"),
      model::valueInput("thread_depth", "Thread depth", params::kLength, "").asOptional(),
      model::valueInput("x", "X", params::kLength, "10 mm"),
      model::valueInput("y", "Y", params::kLength, "10 mm"),
  };
  // Worked: the tool starts at z = 4 and is 7 tall, so it reaches z = 11, past the box top at 10,
  // and the hole opens there. A failed diameter is passed on as it is; a failed x or y is refused.
  type.compute = [](model::RegenContext& c) -> core::Result<bool> {
    auto diameter = c.value("diameter");
    if (core::isError(diameter)) return core::errorOf(diameter);
    auto x = c.value("x");
    auto y = c.value("y");
    if (core::isError(x) || core::isError(y)) return core::refused("no place");
    geom::Frame at;
    at.origin = {core::valueOf(x).value, core::valueOf(y).value, 4};
    geom::Body tool = testing::ok(geom::makeCylinder(at, core::valueOf(diameter).value / 2, 7));
    // The tool's faces are named under the feature's numbered bore tag before the cut.
    model::Naming naming = model::namingByIndex(model::numberedTag(c.feature().id, "bore"), tool);
    auto targets = detail::targetsOf(c);
    if (core::isError(targets)) return core::errorOf(targets);
    return detail::applyTool(c, detail::Operation::cut, std::move(core::valueOf(targets)),
                             {std::move(tool), std::move(naming)}, {});
  };
  // The cosmetics come from tappedHoleMarks, which the TappedHoleMarks tests exercise.
  type.cosmetics = tappedHoleMarks;
  return type;
}

struct ThreadHoleBench : profiletest::ProfileBench {
  ThreadHoleBench() {
    // Registered by the stand-in first, so the catalogue keeps it.
    model::FeatureRegistry fresh;
    EXPECT_FALSE(core::isError(fresh.add(threadTestHoleType())));
    for (const model::FeatureType& t : registry.types()) {
      if (fresh.find(t.key)) continue;  // the catalogue's own hole
      EXPECT_FALSE(core::isError(fresh.add(t)));
    }
    // The old design is dropped before the registry it was made with is replaced, and a new design
    // is then built on the new registry.
    design.reset();
    registry = std::move(fresh);
    design = std::make_unique<model::Design>(registry);
    // Corner at the origin, so the default hole at (10, 10) lands in the middle of the 20 by 20
    // top.
    geom::Frame corner;
    (void)testing::ok(design->addBody(design->root, testing::ok(geom::makeBox(corner, 20, 20, 10)), ""));
  }
  // Each hole must run without trouble before its id is returned.
  FeatureId hole(model::FeatureArguments args) {
    const FeatureId id = add("hole", args);
    profiletest::expectProfileOk(run(id));
    return id;
  }
};

// Holes are kept apart (default, x 4, x 16, y 4) so each cuts its own wall. A tapped m8 reports
// its depth of 4. A clearance m6 carries its three clearance diameters and depth 0. No thread
// comes back for tap none, a key not in the table, a non-text thread value, an unknown feature id,
// or a feature that is not a hole.
TEST(HoleThread, OnlyTappedAndClearanceHolesOfAKnownThreadHaveOne) {
  ThreadHoleBench b;
  const FeatureId tapped =
      b.hole({{"tap", std::string("tapped")}, {"thread", std::string("m8")}, {"thread_depth", std::string("4 mm")}});
  const std::optional<HoleThread> got = holeThread(b.d(), tapped);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->tapped);
  EXPECT_EQ(got->size.key, "m8");
  EXPECT_EQ(got->threadDepth, 4);

  const FeatureId clearance =
      b.hole({{"tap", std::string("clearance")}, {"thread", std::string("m6")}, {"x", std::string("4 mm")}});
  const std::optional<HoleThread> loose = holeThread(b.d(), clearance);
  ASSERT_TRUE(loose);
  EXPECT_FALSE(loose->tapped);
  EXPECT_EQ(loose->size.clearance, (std::array<double, 3>{6.4, 6.6, 7}));
  EXPECT_EQ(loose->threadDepth, 0) << "an unset depth cannot be evaluated";

  EXPECT_FALSE(holeThread(
      b.d(), b.hole({{"tap", std::string("none")}, {"thread", std::string("m6")}, {"x", std::string("16 mm")}})));
  const FeatureId gone = b.hole({{"tap", std::string("tapped")}, {"y", std::string("4 mm")}});
  b.d().feature(gone)->inputs["thread"] = std::string("m7");
  EXPECT_FALSE(holeThread(b.d(), gone));
  b.d().feature(gone)->inputs["thread"] = true;  // another kind reads as an empty text
  EXPECT_FALSE(holeThread(b.d(), gone));
  EXPECT_FALSE(holeThread(b.d(), model::FeatureId{999}));
  const FeatureId plane = b.planeAt(3);
  EXPECT_FALSE(holeThread(b.d(), plane));
}

TEST(TappedHoleMarks, OneMarkInEachTappedWallFromItsOpenEnd) {
  ThreadHoleBench b;
  const FeatureId id =
      b.hole({{"tap", std::string("tapped")}, {"thread", std::string("m6")}, {"thread_depth", std::string("4 mm")}});
  const std::vector<model::Cosmetic> marks = b.d().cosmeticsOf(id);
  ASSERT_EQ(marks.size(), 1u);
  const model::Cosmetic& mark = marks.front();
  EXPECT_EQ(mark.label, "M6");
  EXPECT_NEAR(mark.radius, 2.5, 1e-9);
  EXPECT_EQ(mark.pitch, 1);
  EXPECT_TRUE(mark.internal);
  EXPECT_FALSE(mark.leftHand);
  EXPECT_NEAR(mark.length, 4, 1e-9);
  testing::expectNear(mark.origin, {10, 10, 10}, "starts at the mouth", 1e-7);
  testing::expectNear(mark.axis, {0, 0, -1}, "runs into the hole", 1e-9);
}

// Each case gets a fresh bench. The NPT hole gets no mark even at its own 8.6106 tap drill, and an
// m6 hole of 5.1 misses its 5 mm tap drill.
TEST(TappedHoleMarks, ClearanceUntappedNptAndOtherDiametersHaveNone) {
  const struct {
    const char* what;
    model::FeatureArguments args;
  } cases[] = {
      {"clearance", {{"tap", std::string("clearance")}, {"thread", std::string("m6")}}},
      {"untapped", {{"tap", std::string("none")}, {"thread", std::string("m6")}}},
      {"npt", {{"tap", std::string("tapped")}, {"thread", std::string("npt_1_8")}, {"diameter", std::string("8.6106 mm")}}},
      {"not the tap drill", {{"tap", std::string("tapped")}, {"thread", std::string("m6")}, {"diameter", std::string("5.1 mm")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ThreadHoleBench b;
    EXPECT_TRUE(b.d().cosmeticsOf(b.hole(c.args)).empty());
  }
}

}  // namespace
}  // namespace torv::kest::features
