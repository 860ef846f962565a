/*
 * Checks applyDimensionXdata, which moves settings stored in a dimension's extended data into the
 * dimension's own fields and deletes the data it used. The "ACAD" list may hold a DSTYLE marker
 * followed by a block running from 1002 "{" to 1002 "}". Inside the block, items come in pairs: an
 * integer 1070 code, then its value. Recognised codes set fields, others land in styleOverrides,
 * and 1005 handle values become names through the TableRecordNameResolver passed in. The
 * "TORV_DIM" list holds keywords, each followed by its values.
 */
#include <gtest/gtest.h>

#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "torv/engine/dimension.hpp"
#include "torv/engine/dxf_dimension_xdata.hpp"

namespace torv::io::dxf {
namespace {

using engine::XdataValue;

// Each helper attaches the group code the reader dispatches on: 1070 for integers, 1040 for reals
// and 1010 for points. Text takes a caller-given code because 1000, 1002 and 1005 all carry
// strings.
XdataValue dimXdataText(std::int32_t code, std::string text) { return {code, std::move(text)}; }
XdataValue dimXdataInt(std::int32_t value) { return {1070, value}; }
XdataValue dimXdataReal(double value) { return {1040, value}; }
XdataValue dimXdataPoint(double x, double y) { return {1010, math::Vector2{x, y}}; }

// Names records of handle "2A" only, and says which table was asked.
TableRecordNameResolver dimXdataResolver(std::vector<std::string>& asked, std::string name) {
  // The lambda holds asked by reference, so the vector must outlive every call; any handle other
  // than "2A" resolves to an empty string.
  return [&asked, name](std::string_view table, const std::string& handle) {
    asked.emplace_back(table);
    return handle == "2A" ? name : std::string();
  };
}

class DimensionXdata : public ::testing::Test {
 protected:
  engine::DimensionEntity dimension{0, {0, 0}, {10, 0}, {5, 5}};
};

TEST_F(DimensionXdata, StyleBlockBecomesTheDimensionsOwnValues) {
  // Saved so the test can show that code 140 with value 0 leaves the text height untouched.
  const double textHeight = dimension.textHeight;
  dimension.setXdata("ACAD", {dimXdataText(1000, "DSTYLE"), dimXdataText(1002, "{"), dimXdataInt(40),
                              dimXdataReal(2.0), dimXdataInt(140), dimXdataReal(0.0), dimXdataInt(342),
                              dimXdataText(1005, "0"), dimXdataInt(41), dimXdataInt(3), dimXdataInt(42),
                              dimXdataReal(0.5), dimXdataInt(9999), dimXdataReal(1.0), dimXdataText(1002, "}")});
  // An empty resolver is passed, yet the DIMBLK reference still gives an override, with an empty
  // name.
  applyDimensionXdata(dimension, {});
  // Code 40 ends up under DIMSCALE, and code 9999, which matches nothing, leaves no trace.
  EXPECT_EQ(dimension.styleOverrides, (std::map<std::string, double>{{"DIMSCALE", 2.0}}));
  EXPECT_DOUBLE_EQ(dimension.textHeight, textHeight);  // 0 is no text height
  EXPECT_DOUBLE_EQ(dimension.arrowSize, 3.0);  // an integer counts as a real
  EXPECT_DOUBLE_EQ(dimension.extGap, 0.5);
  EXPECT_EQ(dimension.nameOverrides, (std::map<std::string, std::string>{{"DIMBLK", ""}}));
  // Every item of the only list was consumed, so the map is gone rather than left empty.
  EXPECT_EQ(dimension.xdataMap(), nullptr);
}

TEST_F(DimensionXdata, ItemsOutsideTheBlockStay) {
  dimension.setXdata("ACAD", {dimXdataText(1000, "kept"), dimXdataText(1000, "DSTYLE"), dimXdataText(1002, "{"),
                              dimXdataInt(40), dimXdataReal(2.0), dimXdataText(1002, "}"), dimXdataInt(7)});
  applyDimensionXdata(dimension, {});
  ASSERT_NE(dimension.xdata("ACAD"), nullptr);
  // Only the DSTYLE marker and its bracketed block are removed; items before and after keep their
  // order.
  EXPECT_EQ(*dimension.xdata("ACAD"), (std::vector<XdataValue>{dimXdataText(1000, "kept"), dimXdataInt(7)}));
}

TEST_F(DimensionXdata, ReferencesGoThroughTheResolver) {
  struct Case {
    std::int32_t code;
    const char* handle;
    const char* resolved;
    const char* variable;
    const char* table;
    std::optional<std::string> expected;  // none: no override
  };
  const Case cases[] = {
      {345, "2A", "CENTER", "DIMLTYPE", "LTYPE", "CENTER"},
      {346, "2A", "BYBLOCK", "DIMLTEX1", "LTYPE", ""},
      {342, "2A", "_Oblique", "DIMBLK", "BLOCK_RECORD", "_Oblique"},
      {342, "77", "_Oblique", "DIMBLK", "BLOCK_RECORD", std::nullopt},
      {340, "2A", "Notes", "DIMTXSTY", "STYLE", "Notes"},
  };
  // For each reference code the resolver must be asked exactly once, with the table that code
  // belongs to.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    engine::DimensionEntity dim{0, {0, 0}, {10, 0}, {5, 5}};
    dim.setXdata("ACAD", {dimXdataText(1000, "DSTYLE"), dimXdataText(1002, "{"), dimXdataInt(c.code),
                          dimXdataText(1005, c.handle), dimXdataText(1002, "}")});
    std::vector<std::string> asked;
    applyDimensionXdata(dim, dimXdataResolver(asked, c.resolved));
    EXPECT_EQ(asked, (std::vector<std::string>{c.table}));
    // A resolved BYBLOCK linetype yields an empty name, while a handle the resolver cannot name
    // yields no override at all.
    if (c.expected) {
      EXPECT_EQ(dim.nameOverrides, (std::map<std::string, std::string>{{c.variable, *c.expected}}));
    } else {
      EXPECT_TRUE(dim.nameOverrides.empty());
    }
  }
}

TEST_F(DimensionXdata, OwnDataSetsLineJogObliqueAndInspection) {
  // OBLIQUE is written in degrees and stored in radians, so 30 becomes pi/6. INSPECT takes an
  // integer shape followed by the label and rate strings.
  dimension.setXdata("TORV_DIM", {dimXdataText(1000, "DIMLINE"), dimXdataPoint(3, 4), dimXdataText(1000, "JOG"),
                                  dimXdataPoint(1, 2), dimXdataText(1000, "OBLIQUE"), dimXdataReal(30.0),
                                  dimXdataText(1000, "INSPECT"), dimXdataInt(1), dimXdataText(1000, "label"),
                                  dimXdataText(1000, "100%")});
  dimension.setXdata("OTHER", {dimXdataInt(1)});
  applyDimensionXdata(dimension, {});
  EXPECT_EQ(dimension.dimLine, (math::Vector2{3, 4}));
  EXPECT_TRUE(dimension.jogged);
  EXPECT_EQ(dimension.jogCenter, (math::Vector2{1, 2}));
  EXPECT_NEAR(dimension.obliqueAngle, std::numbers::pi / 6, 1e-12);
  EXPECT_EQ(dimension.inspectShape, 1);
  EXPECT_EQ(dimension.inspectLabel, "label");
  EXPECT_EQ(dimension.inspectRate, "100%");
  // The consumed application list is dropped, while the unrelated "OTHER" list stays.
  EXPECT_EQ(dimension.xdata("TORV_DIM"), nullptr);
  EXPECT_NE(dimension.xdata("OTHER"), nullptr);
}

TEST_F(DimensionXdata, ShortInspectionSetsNothing) {
  // INSPECT without its two strings sets no inspection field, yet the list is still consumed.
  dimension.setXdata("TORV_DIM", {dimXdataText(1000, "INSPECT"), dimXdataInt(1)});
  applyDimensionXdata(dimension, {});
  EXPECT_EQ(dimension.inspectShape, 0);
  EXPECT_EQ(dimension.xdataMap(), nullptr);
}

}  // namespace
}  // namespace torv::io::dxf
