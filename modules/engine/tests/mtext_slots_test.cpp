/*
 * Checks the MText entity's derived values. Plain lines drop the formatting codes, and width and
 * height are estimated from the runs. The bounding rectangle hangs from the attachment point, and
 * transforms scale widths, heights and columns and flip the normal when mirroring. Unusable code
 * values are ignored, leaving the earlier or default value in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "torv/engine/mtext_runs.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/math/matrix.hpp"

namespace torv::engine {
namespace {

using math::Vector2;

// Compares each coordinate within 1e-9, which leaves room for rounding from rotations.
void expectTextPoint(Vector2 got, Vector2 want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
}

TEST(MTextSlots, PlainLinesDropTheFormatting) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"A\\PB\\S1/2;C", {"A", "BC"}},
      {"", {""}},
      {"A\\N", {"A", ""}},
      {"\\LX\\l{Y}\\~\\\\\\{\\H2x;Z", {"XY \\{Z"}},
      {"\\U+00D8\\Jq\\C1", {"\\U+00D8\\Jq"}},
      {"end\\", {"end\\"}},
  };
  for (const auto& [content, lines] : cases) {
    const MTextEntity text({0, 0}, 0, 2.5, content);
    EXPECT_EQ(text.plainLines(), lines) << content;
  }
}

TEST(MTextSlots, ContentSizesAreEstimatedFromTheRuns) {
  MTextEntity text({0, 0}, 0, 2.5, "ABCD");
  // Four characters at 0.6 × 2.5 give 6. With two lines, the wider one, "AB", gives 3.
  EXPECT_NEAR(text.contentWidth(), 6.0, 1e-12);
  text.content = "\\U+00D8\\PAB";
  EXPECT_NEAR(text.contentWidth(), 3.0, 1e-12);
  text.cacheWidthFactor(4, "txt");
  EXPECT_NEAR(text.contentWidth(), 10, 1e-12);
  text.width = 7;
  // An explicit width overrides the estimate.
  EXPECT_EQ(text.contentWidth(), 7);

  const double h = 3;
  // One line is 4/3 × h high. A \P line adds 5/3 × h, giving 3h. Double height doubles a line's
  // 4/3 × h.
  const std::pair<const char*, double> heights[] = {
      {"", 4 * h / 3},
      {"A\\PB", 3 * h},
      {"{\\H2x;A}B", 8 * h / 3},
      {"\\S1/2;", 7 * h / 3},
      {"\\S1#2;", 2 * h},
      {"\\S1^;", 4 * h / 3},
  };
  for (const auto& [content, height] : heights) {
    const MTextEntity each({0, 0}, 0, h, content);
    EXPECT_NEAR(each.contentHeight(), height, 1e-12) << content;
  }
  MTextEntity spaced({0, 0}, 0, h, "A\\PB");
  spaced.lineSpacingFactor = 2;
  // Spacing factor 2 doubles the step h/3 + 4/3 × h before the last line's 4/3 × h is added.
  EXPECT_NEAR(spaced.contentHeight(), 2 * (h / 3 + 4 * h / 3) + 4 * h / 3, 1e-12);
}

TEST(MTextSlots, TheRectangleHangsFromTheAttachmentPoint) {
  MTextEntity text({0, 0}, 10, 3, "A");  // 10 wide, 4 high
  // Height 3 gives a 4-high box. Attachment 1 hangs it right and down from the position, 5 centres
  // it, and 9 puts it left and up.
  const std::pair<std::uint8_t, math::Bounds2> cases[] = {
      {1, {{0, -4}, {10, 0}}}, {5, {{-5, -2}, {5, 2}}}, {9, {{-10, 0}, {0, 4}}}};
  for (const auto& [attachment, box] : cases) {
    text.attachment = attachment;
    expectTextPoint(text.bounds().min, box.min);
    expectTextPoint(text.bounds().max, box.max);
  }
  text.attachment = 1;
  // A point outside the box is clamped to its nearest edge point. A point inside is returned
  // unchanged.
  expectTextPoint(text.closestPoint({20, 1}), {10, 0});
  expectTextPoint(text.closestPoint({5, -1}), {5, -1});
  EXPECT_NEAR(text.distanceTo({20, 1}), std::hypot(10, 1), 1e-12);
}

TEST(MTextSlots, MirroringFlipsTheNormal) {
  MTextEntity text({0, 0}, 10, 3, "A");
  // Mirroring in x flips the normal to −1 and turns the rotation to ±π. The box then runs from −10
  // to 0.
  text.transform(math::Matrix4::scaling({-1, 1, 1}));
  EXPECT_EQ(text.normal.z, -1);
  EXPECT_NEAR(std::abs(text.rotation), std::numbers::pi, 1e-12);
  expectTextPoint(text.bounds().min, {-10, -4});
  expectTextPoint(text.bounds().max, {0, 0});
  expectTextPoint(text.closestPoint({-5, 3}), {-5, 0});

  MTextEntity turned({1, 0}, 10, 3, "A");
  turned.columns.width = 4;
  turned.columns.heights = {1, 2};
  turned.definedHeight = 5;
  // Scaling applies first, then the turn, so (1, 0) becomes (2, 0) and then (0, 2). Width and
  // column width scale by 2, while height, column heights and defined height scale by 3.
  turned.transform(math::Matrix4::rotationZ(std::numbers::pi / 2) * math::Matrix4::scaling({2, 3, 1}));
  expectTextPoint(turned.position, {0, 2});
  EXPECT_NEAR(turned.rotation, std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(turned.width, 20, 1e-12);
  EXPECT_NEAR(turned.height, 9, 1e-12);
  EXPECT_NEAR(turned.columns.width, 8, 1e-12);
  EXPECT_EQ(turned.columns.heights, (std::vector<double>{3, 6}));
  EXPECT_NEAR(turned.definedHeight, 15, 1e-12);
  EXPECT_EQ(turned.normal.z, 1);
}

TEST(MTextSlots, CodesWithUnusableValuesChangeNothing) {
  const auto only = [](const std::string& content) {
    const auto runs = parseMTextRuns(content);
    EXPECT_EQ(runs.size(), 1u) << content;
    // Returns a default run when parsing gives none, so that front() is never called on an empty
    // vector.
    return runs.empty() ? MTextRun{} : runs.front();
  };
  // Code points D800 and DFFF give one fixed three-byte sequence, while E000, just past that
  // range, is encoded as itself.
  EXPECT_EQ(only("\\U+D800").text, "\xEF\xBF\xBD");
  EXPECT_EQ(only("\\U+DFFF").text, "\xEF\xBF\xBD");
  EXPECT_EQ(only("\\U+E000").text, "\xEE\x80\x80");
  // Values too large for their field, empty values, infinities, NaN, zero and negatives are
  // ignored. A leading space or plus sign is still accepted.
  EXPECT_EQ(only("\\C99999999999;A").color, -1);
  EXPECT_EQ(only("\\C;A").color, -1);
  EXPECT_EQ(only("\\C 5;A").color, 5);
  EXPECT_EQ(only("\\A99999999999;A").verticalAlign, 0);
  EXPECT_EQ(only("\\A+2;A").verticalAlign, 2);
  EXPECT_EQ(only("\\Q15;\\Qinf;A").oblique, 15);
  EXPECT_EQ(only("\\W2;\\Wnan;A").widthFactor, 2);
  EXPECT_EQ(only("\\T2;\\T1e400x;A").tracking, 2);
  EXPECT_EQ(only("\\H2;\\H0;A").heightFactor, 2);
  EXPECT_EQ(only("\\H2;\\H-1x;A").heightFactor, 2);
  EXPECT_TRUE(only("\\Farial|b1|i0;A").bold);
}

}  // namespace
}  // namespace torv::engine
