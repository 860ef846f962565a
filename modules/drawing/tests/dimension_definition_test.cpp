/*
 * Tests how a dimension spec is written to JSON and read back, how its enumerations map to keys,
 * and how record ids are read and counted. The spec tests use dimensionSpecToJson and
 * dimensionSpecFromJson and show which input falls back to a default and which gives no spec at
 * all. The id tests use recordId and nextRecordId, which keep ids within the range of int.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <optional>

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/dimension_definition.hpp"
#include "torv/drawing/record_ids.hpp"

namespace torv::kest::drawing {
namespace {

TEST(ViewDimsSpecJson, TheMinimalSpecWritesOnlyKindAnchorsAndPlace) {
  // The default kind is horizontal, and optional parts left at their defaults are not written.
  EXPECT_EQ(dimensionSpecToJson(DimensionSpec{}), R"({"kind":"horizontal","anchors":[],"place":[0.0,0.0]})");
}

TEST(ViewDimsSpecJson, AWrittenSpecReadsBackEqual) {
  DimensionSpec spec;
  spec.kind = DimKind::ordinateY;
  spec.anchors = {{"Front", R"({"edge":[3]})", Anchor::Role::on, {1.5, -2}},
                  {"Front", "plain name", Anchor::Role::center, {0.1, 7}}};
  spec.place = {3.25, -1};
  spec.tolerance = {ToleranceKind::deviation, 0.1, -0.05, ""};
  spec.inspection = Inspection{true, "A", "100%"};
  spec.text = "\xE2\x88\x85<> THRU";
  // The model link's first number is the largest 64-bit unsigned value. Reading it back equal
  // means it is kept exact, which a double could not do.
  spec.model = ModelLink{18446744073709551615ull, 7, "depth", "d1"};
  const std::string text = dimensionSpecToJson(spec);
  // The curve key's own quotes come out escaped inside the JSON string.
  EXPECT_NE(text.find("\"kind\":\"ordinate_y\",\"anchors\":[{\"view\":\"Front\",\"curve\":\"{\\\"edge\\\":[3]}\""),
            std::string::npos)
      << text;
  const auto read = dimensionSpecFromJson(text);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, spec);
}

TEST(ViewDimsSpecJson, ReadingFallsBackOrGivesNoSpec) {
  // The unknown role centre falls back to end, and an at with three numbers falls back to (0, 0),
  // while the rest is read as given.
  const auto centre = dimensionSpecFromJson(
      R"({"kind":"radius","anchors":[{"view":"F","curve":"c","role":"centre","at":[1,2,3]}],"place":[1,2]})");
  ASSERT_TRUE(centre.has_value());
  EXPECT_EQ(centre->anchors[0].role, Anchor::Role::end);
  EXPECT_EQ(centre->anchors[0].at, (math::Vector2{0, 0}));
  EXPECT_EQ(centre->place, (math::Vector2{1, 2}));

  // A model that is no object is dropped, an empty inspection gives the default one, and an
  // unknown tolerance kind gives none.
  const auto loose = dimensionSpecFromJson(R"({"kind":"aligned","model":"x","inspection":{},"tolerance":{"kind":"odd"}})");
  ASSERT_TRUE(loose.has_value());
  EXPECT_FALSE(loose->model.has_value());
  ASSERT_TRUE(loose->inspection.has_value());
  EXPECT_EQ(*loose->inspection, Inspection{});
  EXPECT_EQ(loose->tolerance.kind, ToleranceKind::none);

  // These give no spec: a kind of the wrong case or type, wrong types in place, anchors,
  // tolerance, text or inspection, JSON that is no object or is cut off, and a negative model
  // feature.
  for (const char* bad : {R"({"kind":"Horizontal"})", R"({"kind":"horizontal","place":["a",1]})", "[1]", "{",
                          R"({"kind":"vertical","anchors":[3]})", R"({"kind":"vertical","tolerance":[]})",
                          R"({"kind":"vertical","text":5})", R"({"kind":"vertical","inspection":{"angular":1}})",
                          R"({"kind":"vertical","tolerance":{"upper":true}})", R"({"kind":7})",
                          R"({"kind":"vertical","model":{"feature":-1}})"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(dimensionSpecFromJson(bad).has_value());
  }
}

TEST(ViewDimsSpecJson, KeysAndNamesOfTheEnumerations) {
  // Values outside an enumeration map to horizontal, curve and none. Names are matched exactly, so
  // a trailing space makes no kind.
  EXPECT_EQ(dimKindKey(static_cast<DimKind>(99)), "horizontal");
  EXPECT_EQ(dimKindKey(DimKind::ordinateX), "ordinate_x");
  EXPECT_EQ(roleKey(static_cast<Anchor::Role>(-1)), "curve");
  EXPECT_EQ(toleranceKindKey(static_cast<ToleranceKind>(5)), "none");
  EXPECT_EQ(dimKindNamed("diameter"), DimKind::diameter);
  EXPECT_FALSE(dimKindNamed("diameter ").has_value());
}

TEST(ViewDimsRecordIds, OnlyAFiniteIdWithinIntCounts) {
  const struct {
    double stored;
    std::optional<int> id;
  } cases[] = {{7, 7}, {-3, -3}, {2147483647.0, INT_MAX}, {2147483648.0, std::nullopt}, {1e300, std::nullopt},
               {-2147483649.0, std::nullopt}, {std::numeric_limits<double>::quiet_NaN(), std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    detail::AppRecord record;
    record.fields["id"] = c.stored;
    EXPECT_EQ(detail::recordId(record), c.id);
  }
  detail::AppRecord textual;
  textual.fields["id"] = std::string("7");
  EXPECT_FALSE(detail::recordId(textual).has_value());
}

TEST(ViewDimsRecordIds, TheNextIdStopsAtTheLastInt) {
  // No id and 0 both give 1; otherwise the next id is one more. At INT_MAX the drawing has none
  // left, and the message names the kind asked for.
  EXPECT_EQ(core::valueOf(detail::nextRecordId(std::nullopt, "dimension")), 1);
  EXPECT_EQ(core::valueOf(detail::nextRecordId(0, "dimension")), 1);
  EXPECT_EQ(core::valueOf(detail::nextRecordId(7, "dimension")), 8);
  const auto full = detail::nextRecordId(INT_MAX, "dimension");
  ASSERT_TRUE(core::isError(full));
  EXPECT_EQ(core::errorOf(full).code, core::code::refused);
  EXPECT_EQ(core::errorOf(full).message, "the drawing has no dimension id left");
}

}  // namespace
}  // namespace torv::kest::drawing
