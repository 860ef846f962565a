/*
 * Tests unitScale, which gives millimetres per unit: short and long names are known in any letter
 * case, while trailing blanks, empty text, plurals and unknown names get no value.
 */
#include "torv/interop/unit_scale.hpp"

#include <gtest/gtest.h>

namespace torv::kest::interop {
namespace {

TEST(UnitScale, KnownNamesInAnyCase) {
  const struct {
    const char* name;
    double millimetres;
  } cases[] = {{"mm", 1},       {"Mm", 1},      {"cm", 10},   {"Cm", 10},        {"m", 1000},
               {"in", 25.4},    {"INCH", 25.4}, {"ft", 304.8}, {"Foot", 304.8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto scale = unitScale(c.name);
    ASSERT_TRUE(scale.has_value());
    // Exact equality holds because each factor is written as an exact literal.
    EXPECT_EQ(*scale, c.millimetres);
  }
}

TEST(UnitScale, OtherNamesHaveNone) {
  for (const char* name : {"yd", "feet", "", "mm ", "inches", "MM2"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(unitScale(name).has_value());
  }
}

}  // namespace
}  // namespace torv::kest::interop
