/*
 * Checks that moving an ACIS model by a matrix either adds a transform record or rewrites the one
 * a body already has, in both SAT lines and SAB bytes. It also checks that a matrix the record
 * cannot hold leaves the model untouched. The SAT cases go through acisMovedLines, which parses
 * the lines, applies the matrix and reads the lines back. Failed calls are checked through
 * `appended` and `replaced`, which stay empty, so a refusal leaves no pending edits. The SAB cases
 * build their input and expected bytes with the AcisSab builder, then parse the result again to
 * prove it reads back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "acis_sab_builder.hpp"
#include "torv/geom/acis.hpp"

namespace torv::geom {
namespace {

using math::Matrix4;

// The record bytes taken as characters, so SAT record text can be compared as a string.
std::string acisTextOf(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The lines after moving SAT data by `m`, which must succeed.
std::vector<std::string> acisMovedLines(const std::vector<std::string>& lines, const Matrix4& m) {
  // The EXPECTs do not stop the helper, so a failed parse or move still returns whatever lines the
  // model then gives.
  acis::Model model;
  EXPECT_TRUE(acis::parseSat(model, lines));
  EXPECT_TRUE(model.applyTransform(m));
  return model.satLines();
}

// The body's last pointer, the sixth, is its transform pointer, and $-1 means it has none yet.
const std::vector<std::string> acisBareBody = {"700 3 1 0", "body $-1 -1 $-1 $-1 $-1 $-1 #", "End-of-ACIS-data"};

TEST(AcisTransform, ABodyWithoutATransformGetsANewRecord) {
  // The new transform is appended before End-of-ACIS-data as record 1, since the body is record 0,
  // so the body's pointer becomes $1. The header count goes from 3 to 4.
  EXPECT_EQ(acisMovedLines(acisBareBody, Matrix4::identity()),
            (std::vector<std::string>{
                "700 4 1 0", "body $-1 -1 $-1 $-1 $-1 $1 #",
                "transform $-1 -1 1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate no_reflect no_shear #", "End-of-ACIS-data"}));
  // A header count of zero stays zero. This body has no integer after its attribute pointer, and
  // the appended transform is written without one too.
  const auto zero = acisMovedLines({"700 0 1 0", "body $-1 $-1 $-1 $-1 #"}, Matrix4::translation({1, 2, 3}));
  EXPECT_EQ(zero, (std::vector<std::string>{"700 0 1 0", "body $-1 $-1 $-1 $1 #",
                                            "transform $-1 1 0 0 0 1 0 0 0 1 1 2 3 1 no_rotate no_reflect no_shear #"}));
}

TEST(AcisTransform, MatricesItCannotFollowChangeNothing) {
  // Each of these is refused: a NaN translation, a matrix with a zero on the diagonal, an infinite
  // entry, and a scale of 1e-120.
  Matrix4 nan = Matrix4::translation({0, std::numeric_limits<double>::quiet_NaN(), 0});
  Matrix4 flat;
  flat.at(2, 2) = 0;
  Matrix4 infinite;
  infinite.at(1, 0) = std::numeric_limits<double>::infinity();
  for (const Matrix4& m : {nan, flat, infinite, Matrix4::scaling(1e-120)}) {
    acis::Model model;
    ASSERT_TRUE(acis::parseSat(model, acisBareBody));
    EXPECT_FALSE(model.applyTransform(m));
    // A refusal leaves nothing appended and no replacement for record 0, so the lines read back
    // unchanged.
    EXPECT_TRUE(model.appended.empty());
    EXPECT_TRUE(model.replaced.at(0).empty());
    EXPECT_EQ(model.satLines(), acisBareBody);
  }
  acis::Model none;
  // A model with no records, and one whose only record is a point, both have no body to move.
  EXPECT_FALSE(none.applyTransform(Matrix4::identity()));
  acis::Model bodiless;
  ASSERT_TRUE(acis::parseSat(bodiless, {"700 0 1 0", "point $-1 -1 1 2 3 #"}));
  EXPECT_FALSE(bodiless.applyTransform(Matrix4::identity()));
  // A body whose transform pointer is missing cannot be pointed anywhere;
  // an earlier body's changes are dropped too.
  acis::Model broken;
  ASSERT_TRUE(acis::parseSat(broken, {"700 0 1 0", "body $-1 -1 $-1 $-1 $-1 $-1 #", "body $-1 -1 $-1 $-1 #"}));
  EXPECT_FALSE(broken.applyTransform(Matrix4::identity()));
  EXPECT_TRUE(broken.appended.empty());
  EXPECT_TRUE(broken.replaced.at(0).empty());
}

TEST(AcisTransform, ExistingTransformsAreComposedAndFlagged) {
  // Both bodies point at the transform record $2, which holds a translation of 5 6 7 and a scale
  // of 1.
  const std::vector<std::string> lines = {
      "700 3 1 0", "body $-1 -1 $-1 $-1 $-1 $2 #", "body $-1 -1 $-1 $-1 $-1 $2 #",
      "transform $-1 -1 1 0 0 0 1 0 0 0 1 5 6 7 1 no_rotate no_reflect no_shear #", "End-of-ACIS-data"};
  const struct {
    Matrix4 m;
    const char* record;
  } cases[] = {
      {Matrix4::scaling(2), "transform $-1 -1 1 0 0 0 1 0 0 0 1 10 12 14 2 no_rotate no_reflect no_shear #"},
      {Matrix4::scaling({-1, 1, 1}), "transform $-1 -1 -1 0 0 0 1 0 0 0 1 -5 6 7 1 rotate reflect no_shear #"},
      {Matrix4::scaling({2, 1, 1}),
       "transform $-1 -1 1.5874010519681991 0 0 0 0.79370052598409957 0 0 0 0.79370052598409957 10 6 7 "
       "1.2599210498948734 rotate no_reflect shear #"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    const auto moved = acisMovedLines(lines, c.m);
    // Both bodies share the record: it is written from its old numbers, once.
    EXPECT_EQ(moved, (std::vector<std::string>{lines[0], lines[1], lines[2], c.record, lines[4]}));
  }
}

TEST(AcisTransform, NegativeZeroIsWrittenAsZero) {
  acis::Transform t;
  // A quarter turn in the xy plane whose zeros are negative: each -0 must print as plain 0. The
  // turn sets rotate, and the determinant stays exactly 1.
  t.matrix = {{{-0.0, 1, 0}, {-1, -0.0, 0}, {0, 0, 1}}};
  t.translation = {-0.0, 0.5, 0};
  EXPECT_EQ(acisTextOf(acis::transformRecord(t, 1, false)),
            "transform $-1 0 1 0 -1 0 0 0 0 1 0 0.5 0 1 rotate no_reflect no_shear #");
  EXPECT_EQ(acis::determinant3(t.matrix), 1);
}

TEST(AcisTransform, SabRecordsAreAppendedBeforeTheMarkerAndCounted) {
  const struct {
    std::int32_t count;
    std::int32_t written;
  } cases[] = {{5, 6}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    const auto before = testing::AcisSab::withHeader(21200, c.count).body().endMarker().bytes;
    acis::Model model;
    ASSERT_TRUE(acis::parseSab(model, before));
    ASSERT_TRUE(model.applyTransform(Matrix4::translation({1, 2, 3})));
    const std::vector<std::uint8_t> after = model.sabBytes();
    // A model read from SAB gives no SAT lines.
    EXPECT_TRUE(model.satLines().empty());
    std::int32_t count = 0;
    // The record count is the four bytes at offset 19 of the SAB header.
    std::memcpy(&count, after.data() + 19, 4);
    EXPECT_EQ(count, c.written);
    // Expected bytes: the body now points at record 1, and the new transform carries an identity
    // matrix, a translation of 1 2 3 and a scale of 1.
    const auto expected = testing::AcisSab::withHeader(21200, c.written)
                              .body(1)
                              .identifier("transform")
                              .pointer(-1)
                              .integer(-1)
                              .triple(20, 1, 0, 0)
                              .triple(20, 0, 1, 0)
                              .triple(20, 0, 0, 1)
                              .triple(20, 1, 2, 3)
                              .number(1)
                              .tag(11)
                              .tag(11)
                              .tag(11)
                              .terminator()
                              .endMarker()
                              .bytes;
    EXPECT_EQ(after, expected);
    // Parsing the written bytes again and reading body 0's transform proves the appended record
    // reads back with its translation.
    acis::Model again;
    ASSERT_TRUE(acis::parseSab(again, after));
    const auto moved = acis::detail::View(again).bodyTransform(0);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->translation, (std::array<double, 3>{1, 2, 3}));
  }
}

TEST(AcisTransform, PointersAreFoundPastStringsAndTheHeader) {
  acis::Model model;
  // The $9 inside the two-character string @2 is text, not a pointer. Index 1 lands on the final
  // $6, and index 2 finds no pointer, so the result is empty.
  ASSERT_TRUE(acis::parseSat(model, {"700 0 1 0", "body $-1 -1 $-1 $-1 $-1 $-1 #", "thing $-1 -1 $4 @2 $9 $9 $6 #"}));
  EXPECT_EQ(acisTextOf(acis::withPointer(model, model.records[1], 1, 12)), "thing $-1 -1 $4 @2 $9 $9 $12 #");
  EXPECT_TRUE(acis::withPointer(model, model.records[1], 2, 12).empty());

  // Here only the pointer after the "$$" string is counted as index 0, and index 1 is past the
  // end.
  const auto sab = testing::AcisSab::withHeader(700).body().identifier("thing").pointer(-1).integer(-1).pointer(3)
                       .text(7, "$$").pointer(4).terminator().endMarker().bytes;
  ASSERT_TRUE(acis::parseSab(model, sab));
  const auto rewritten = acis::withPointer(model, model.records[1], 0, 77);
  ASSERT_FALSE(rewritten.empty());
  // The record still ends with its terminator byte, and the four bytes just before it hold the new
  // pointer value 77.
  EXPECT_EQ(rewritten.back(), 17);
  std::int32_t written = 0;
  std::memcpy(&written, rewritten.data() + rewritten.size() - 5, 4);
  EXPECT_EQ(written, 77);
  EXPECT_TRUE(acis::withPointer(model, model.records[1], 1, 77).empty());
}

}  // namespace
}  // namespace torv::geom
