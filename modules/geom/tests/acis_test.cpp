#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/geom/acis.hpp"
#include "torv/geom/acis_wireframe.hpp"

namespace torv::geom {
namespace {

using namespace testing;

const std::vector<std::string> satLines = {"700 0 1 0", "body $-1 $-1 $-1 $-1 #", "End-of-ACIS-data"};
const std::vector<std::uint8_t> sabBytes = {'A', 'C', 'I', 'S', ' ', 'B', 'i', 'n', 'a', 'r', 'y'};

// Until the body reader exists, no data read as a body or show a wireframe,
// whichever form they come in.
TEST(Acis, NoDataReadAsABody) {
  // The lines hold a body with neither lumps nor a wire: an empty body.
  EXPECT_TRUE(expectValue(acis::toBody(sabBytes, satLines)).isEmpty());
  expectError(acis::toBody({}, {}), core::code::notAcis, "not an ACIS model");
  EXPECT_TRUE(acis::extractWireframe(sabBytes, satLines, 4).empty());
}

TEST(Acis, AnEmptyBodyIsRefusedAndABoxIsWritten) {
  expectError(acis::fromBody(Body{}), core::code::refused, "an empty body has no ACIS model");
  const auto written = acis::fromBody(expectValue(makeBox(world, 1, 2, 3)));
  ASSERT_FALSE(core::isError(written));
  EXPECT_TRUE(acis::satToSab(core::valueOf(written)).has_value());
}

// A body whose header misses its integer does not convert, with or without
// the reason asked for.
TEST(Acis, LinesThatDoNotConvertGiveTheReasonWhenAsked) {
  EXPECT_FALSE(acis::satToSab(satLines).has_value());
  std::string why;
  EXPECT_FALSE(acis::satToSab(satLines, &why).has_value());
  EXPECT_EQ(why, "body (record 0, field 2): expected an integer");
}

}  // namespace
}  // namespace torv::geom
