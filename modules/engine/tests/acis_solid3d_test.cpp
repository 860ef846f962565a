/*
 * Checks how Solid3DEntity stores ACIS data and moves it. Lines that satToSab can convert end up
 * in sab with sat emptied, and lines it cannot convert stay in sat. transform must update the
 * first body's transform while keeping whichever form was chosen. The helper reads back whichever
 * form is filled, so each test can check both forms the same way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "torv/engine/solid3d.hpp"
#include "torv/geom/acis.hpp"

namespace torv::engine {
namespace {

// One body without a transform record: it converts to binary.
const std::vector<std::string> acisConvertibleLines = {"21200 0 1 0", "body $-1 -1 $-1 $-1 $-1 $-1 #",
                                                       "End-of-ACIS-data"};
// Reads as SAT but has a record the converter does not know, so it stays text.
const std::vector<std::string> acisTextOnlyLines = {"21200 0 1 0", "body $-1 -1 $-1 $-1 $-1 $-1 #",
                                                    "wibble $-1 -1 $-1 #", "End-of-ACIS-data"};

std::optional<geom::acis::Transform> acisFirstBodyTransform(const Solid3DEntity& solid) {
  geom::acis::Model model;
  // An empty sab means the entity holds text, so the SAT parser is used; otherwise the binary one
  // is.
  const bool read = solid.sab.empty() ? geom::acis::parseSat(model, solid.sat) : geom::acis::parseSab(model, solid.sab);
  if (!read) return std::nullopt;
  return geom::acis::detail::View(model).bodyTransform(0);
}

TEST(AcisSolid3D, LinesThatConvertAreStoredAsBinary) {
  Solid3DEntity solid;
  solid.setAcisData({}, acisConvertibleLines, 21800);
  EXPECT_TRUE(solid.sat.empty());
  EXPECT_EQ(solid.sab, geom::acis::satToSab(acisConvertibleLines).value());

  solid.setAcisData({}, acisTextOnlyLines, 21800);
  EXPECT_TRUE(solid.sab.empty());
  EXPECT_EQ(solid.sat, acisTextOnlyLines);
}

TEST(AcisSolid3D, MovingASolidMovesItsAcisDataInTheirForm) {
  for (const auto* lines : {&acisConvertibleLines, &acisTextOnlyLines}) {
    Solid3DEntity solid;
    solid.setAcisData({}, *lines, 21800);
    const bool binary = !solid.sab.empty();
    SCOPED_TRACE(binary);
    solid.transform(math::Matrix4::translation({1, 2, 3}));
    EXPECT_EQ(!solid.sab.empty(), binary);
    const auto moved = acisFirstBodyTransform(solid);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->translation, (std::array<double, 3>{1, 2, 3}));
    // The scaling composes with the earlier move: the translation (1, 2, 3) doubles to (2, 4, 6)
    // and the body's scale becomes 2.
    solid.transform(math::Matrix4::scaling(2));
    const auto scaled = acisFirstBodyTransform(solid);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->translation, (std::array<double, 3>{2, 4, 6}));
    EXPECT_EQ(scaled->scale, 2);
  }
}

TEST(AcisSolid3D, DataThatCannotMoveStayAsTheyWere) {
  Solid3DEntity solid;
  solid.setAcisData({}, acisTextOnlyLines, 21800);
  // Scaling z to zero is expected to leave the text lines exactly as they were rather than write a
  // flattened transform.
  solid.transform(math::Matrix4::scaling({1, 1, 0}));
  EXPECT_EQ(solid.sat, acisTextOnlyLines);
}

}  // namespace
}  // namespace torv::engine
