/*
 * Tests the readers that take typed fields out of parsed JSON and throw Bad with a message saying
 * where the field sits. They cover ids, members found by name, bounded numbers, units that must
 * match a dimension, and dimension powers. Each test compares the exact message, caught by
 * refusalOf.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "field_readers.hpp"

namespace torv::kest::model {
namespace {

// The message of the Bad the call throws; empty when it throws none.
std::string refusalOf(const std::function<void()>& call) {
  // Only Bad is caught, so any other exception fails the test instead of passing as a refusal.
  try {
    call();
  } catch (const Bad& bad) {
    return bad.what();
  }
  return {};
}

Json parsed(const char* text) { return Json::parse(text); }

TEST(FieldReaders, IdsAreWholeNumbersFromZero) {
  EXPECT_EQ(idOf(parsed("0"), "x"), 0u);
  EXPECT_EQ(idOf(parsed("18"), "x"), 18u);
  EXPECT_EQ(idOf(Json(std::int64_t{7}), "x"), 7u);  // held as signed when built in code
  // Negative, fractional and non-number values are refused, and so is "7.0", a float even though
  // it is whole. The message is the given description followed by " must be an id".
  for (const char* text : {"-1", "1.5", "7.0", "\"7\"", "null", "true", "[1]"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(refusalOf([&] { (void)idOf(parsed(text), "the manifest's format"); }),
              "the manifest's format must be an id");
  }
}

TEST(FieldReaders, IdsFromTheTemporaryRangeAreRefused) {
  // The largest id below the temporary range is accepted. The first temporary id itself is
  // refused.
  EXPECT_EQ(idOf(Json(kFirstTemporaryId - 1), "x"), kFirstTemporaryId - 1);
  EXPECT_EQ(refusalOf([] { (void)idOf(Json(kFirstTemporaryId), "\"nextId\""); }),
            "\"nextId\" must be an id below 4611686018427387904");
  // The largest unsigned 64-bit value is refused with the same message, not a separate overflow
  // error.
  EXPECT_EQ(refusalOf([] { (void)idOf(parsed("18446744073709551615"), "\"nextId\""); }),
            "\"nextId\" must be an id below 4611686018427387904");
}

TEST(FieldReaders, MembersAreFoundByExactName) {
  const Json o = parsed(R"({"Format": 1, "format": 2, "text": null, "list": {}, "flag": 1, "id": 0, "neg": -3})");
  // The match is case-sensitive, so "Format" is a different member and "format" gives 2.
  EXPECT_EQ(memberOf(o, "format", "the manifest"), Json(2));
  const struct {
    std::function<void()> read;
    const char* says;
  } cases[] = {
      {[&] { (void)memberOf(o, "FORMAT", "the manifest"); }, "the manifest has no \"FORMAT\""},
      {[&] { (void)memberOf(parsed("[1]"), "format", "the manifest"); }, "the manifest has no \"format\""},
      {[&] { (void)textMember(o, "text", "a body"); }, "a body: \"text\" must be text"},
      {[&] { (void)textMember(o, "missing", "a body"); }, "a body has no \"missing\""},
      {[&] { (void)listMember(o, "list", "design.json"); }, "design.json: \"list\" must be a list"},
      {[&] { (void)flagMember(o, "flag", "occurrence 4"); }, "occurrence 4: \"flag\" must be true or false"},
      {[&] { (void)idMember(o, "id", "a body"); }, "a body: \"id\" must be an id"},
      {[&] { (void)idMember(o, "neg", "a body"); }, "a body: \"neg\" must be an id"},
      {[&] { (void)idMember(o, "text", "a body"); }, "a body: \"text\" must be an id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    EXPECT_EQ(refusalOf(c.read), c.says);
  }
}

TEST(FieldReaders, NumbersMustBeFiniteAndWithinTenToThe300) {
  // The bound is inclusive: ±1e300 pass, and anything past it in either direction fails as not
  // finite.
  EXPECT_EQ(numberOf(parsed("3"), "x"), 3.0);
  EXPECT_EQ(numberOf(parsed("1e300"), "x"), 1e300);
  EXPECT_EQ(numberOf(parsed("-1e300"), "x"), -1e300);
  EXPECT_EQ(refusalOf([] { (void)numberOf(parsed("1.0000001e300"), "a transform entry"); }),
            "a transform entry must be a finite number");
  EXPECT_EQ(refusalOf([] { (void)numberOf(parsed("-1e301"), "x"); }), "x must be a finite number");
  // A NaN built in code is refused too, since parsed text cannot hold one.
  EXPECT_EQ(refusalOf([] { (void)numberOf(Json(std::nan("")), "x"); }), "x must be a finite number");
  // A non-number gets a separate message from an out-of-range one.
  EXPECT_EQ(refusalOf([] { (void)numberOf(parsed("\"1\""), "the precision"); }), "the precision must be a number");
}

TEST(FieldReaders, UnitsMustMeasureTheirDimension) {
  const Json settings = parsed(R"({"length": "mm", "angle": "deg", "mass": "kg", "odd": 3})");
  // A unit of the asked dimension comes back as that unit.
  EXPECT_EQ(unitMember(settings, "length", params::kLength, "settings"), params::millimetre());
  // The refusal names the unit's own dimension, angle for "deg", not the length that was asked
  // for.
  EXPECT_EQ(refusalOf([&] { (void)unitMember(settings, "angle", params::kLength, "settings"); }),
            "settings: \"deg\" is not a unit of angle");
  // A known unit of another dimension reads like an unknown symbol.
  EXPECT_EQ(refusalOf([&] { (void)unitMember(settings, "mass", params::kLength, "settings"); }),
            "settings: \"kg\" is not a unit of mass");
  // A non-text unit is refused before any lookup.
  EXPECT_EQ(refusalOf([&] { (void)unitMember(settings, "odd", params::kLength, "settings"); }),
            "settings: \"odd\" must be text");
}

TEST(FieldReaders, DimensionPowersAreSmallWholeNumbers) {
  // Powers from -100 to 100 are accepted. 101, 2.5 and even 1.0 are refused, so a float is
  // rejected even when whole.
  const Json d = parsed(R"({"length": -100, "angle": 100, "mass": 101, "time": 2.5, "one": 1.0})");
  EXPECT_EQ(dimensionPower(d, "length"), -100);
  EXPECT_EQ(dimensionPower(d, "angle"), 100);
  // An absent member means power 0, not a refusal.
  EXPECT_EQ(dimensionPower(d, "absent"), 0);
  for (const char* key : {"mass", "time", "one"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(refusalOf([&] { (void)dimensionPower(d, key); }), "a dimension's powers must be small whole numbers");
  }
}

}  // namespace
}  // namespace torv::kest::model
