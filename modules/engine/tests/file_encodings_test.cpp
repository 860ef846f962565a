/*
 * Exercises the JSON helpers a drawing file is read and written with: typed member reads with
 * defaults and range checks, colour objects and packed colour words, the nearest palette index,
 * points and vectors as number arrays, code-and-text group pairs, and base64. Each test parses
 * literal JSON through encodingsParse or builds values directly, then compares one helper's
 * result, or a write followed by a read, with an exact expected value. Several tests match the
 * wording of the errors that bad members raise, so those messages cannot change without changing
 * the tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "json_encodings.hpp"
#include "torv/engine/file_encodings.hpp"

namespace torv::engine {
namespace {

Json encodingsParse(const char* text) { return Json::parse(text); }

TEST(FileEncodings, IntegerFieldsTakeNumbersAndNarrowFieldsBooleans) {
  // "u" is 2^32 + 1 and "big" is 300, chosen so that narrowing shows in the result.
  const Json o = encodingsParse(R"({"i": -7, "u": 4294967297, "r": -2.9, "t": true, "big": 300})");
  EXPECT_EQ(memberOr<std::int32_t>(o, "i", 0), -7);
  EXPECT_EQ(memberOr<std::int32_t>(o, "u", 0), 1);  // low 32 bits
  EXPECT_EQ(memberOr<std::int32_t>(o, "r", 0), -2);  // cut toward zero
  EXPECT_EQ(memberOr<std::int32_t>(o, "t", 0), 1);
  // 300 does not fit in eight bits and comes back as 300 - 256 = 44.
  EXPECT_EQ(memberOr<std::uint8_t>(o, "big", 0), 44);
  EXPECT_EQ(memberOr<std::int16_t>(o, "missing", 5), 5);
  EXPECT_EQ(memberOr<std::int64_t>(o, "u", 0), 4294967297);
  // Only the narrower types accept a boolean; a 64-bit read of true raises the library's type
  // error.
  EXPECT_THROW((void)memberOr<std::int64_t>(o, "t", 0), Json::type_error);
  // -2.9 is first cut to -2 and then wraps into the unsigned range, giving 2^64 - 2.
  EXPECT_EQ(memberOr<std::uint64_t>(o, "r", 0), static_cast<std::uint64_t>(-2));
}

TEST(FileEncodings, RealsBeyondTheIntegerRangeNameTheirMember) {
  // "edge" is 2^63, one past the largest int64, while "handle" at 1.8e19 stays below 2^64, about
  // 1.845e19, and so fits an unsigned read.
  const Json o = encodingsParse(R"({"huge": 1e300, "edge": 9223372036854775808.0, "handle": 1.8e19})");
  try {
    (void)memberOr<std::int32_t>(o, "huge", 0);
    FAIL() << "no error";
  } catch (const NumberOutOfRange& e) {
    // The message quotes the member name, so the bad field of a file can be told apart.
    EXPECT_STREQ(e.what(), "\"huge\" holds a number out of range");
  }
  EXPECT_THROW((void)memberOr<std::int64_t>(o, "edge", 0), NumberOutOfRange);
  EXPECT_EQ(memberOr<std::uint64_t>(o, "handle", 0), 18000000000000000000u);
  // NaN has no integer value, so it is reported as out of range rather than converted.
  EXPECT_THROW((void)truncatedSigned(std::nan(""), "n"), NumberOutOfRange);
}

TEST(FileEncodings, OtherTypesFailWithTheLibrarysTypeError) {
  const Json o = encodingsParse(R"({"n": null, "s": "1", "b": true, "a": [1], "x": 1})");
  // Captureless lambdas convert to plain function pointers, which lets each case sit in a constant
  // array beside the text it should raise.
  const struct {
    void (*read)(const Json&);
    const char* says;
  } cases[] = {
      {[](const Json& j) { (void)memberOr<double>(j, "b", 0.0); }, "type must be number, but is boolean"},
      {[](const Json& j) { (void)memberOr<std::int32_t>(j, "n", 0); }, "type must be number, but is null"},
      {[](const Json& j) { (void)memberOr<double>(j, "s", 0.0); }, "type must be number, but is string"},
      {[](const Json& j) { (void)memberOr<bool>(j, "x", false); }, "type must be boolean, but is number"},
      {[](const Json& j) { (void)memberOr<std::string>(j, "a", ""); }, "type must be string, but is array"},
      {[](const Json& j) { (void)memberOr<std::string>(j["a"], "k", ""); }, "cannot use value() with array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    try {
      c.read(o);
      ADD_FAILURE() << "no error";
    } catch (const Json::type_error& e) {
      // Only a substring of what() is matched, so any text the library adds around its message
      // does not matter.
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(FileEncodings, ColoursWriteTheirMethodAndReadBack) {
  const Color cases[] = {Color::byLayer(), Color::byBlock(), Color::fromIndex(1), Color::fromIndex(0),
                         Color::fromRgb(1, 2, 3)};
  for (const Color& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.method));
    // Each colour kind, index 0 included, must survive a write and a read unchanged.
    EXPECT_EQ(colorFromJson(colorToJson(c)), c);
  }
  // Keys come out sorted in the dump, which is why method sits between g and r.
  EXPECT_EQ(colorToJson(Color::fromRgb(1, 2, 3)).dump(), R"({"b":3,"g":2,"method":"RGB","r":1})");
  EXPECT_EQ(colorToJson(Color::fromIndex(5)).dump(), R"({"aci":5,"method":"ACI"})");
  Color odd;
  // A method value outside the enumeration is written as ByLayer rather than rejected.
  odd.method = static_cast<ColorMethod>(9);
  EXPECT_EQ(colorToJson(odd).dump(), R"({"method":"ByLayer"})");
}

TEST(FileEncodings, ColourObjectsReadWithDefaultsAndModulo) {
  // An index of 263 wraps to 263 mod 256 = 7, and a missing aci member also reads as 7.
  EXPECT_EQ(colorFromJson(encodingsParse(R"({"method": "ACI", "aci": 263})")), Color::fromIndex(7));
  EXPECT_EQ(colorFromJson(encodingsParse(R"({"method": "ACI"})")), Color::fromIndex(7));
  // Channels wrap too, so 256 becomes 0, and the missing green channel reads as 255.
  EXPECT_EQ(colorFromJson(encodingsParse(R"({"method": "RGB", "r": 256, "b": 0})")), Color::fromRgb(0, 255, 0));
  EXPECT_EQ(colorFromJson(encodingsParse("{}")), Color::byLayer());
  // The method text is matched case by case, so lower-case "aci" falls through to ByLayer.
  EXPECT_EQ(colorFromJson(encodingsParse(R"({"method": "aci", "aci": 3})")), Color::byLayer());
  // A null value is not an object and raises the type error instead of giving a default.
  EXPECT_THROW((void)colorFromJson(Json()), Json::type_error);
}

TEST(FileEncodings, PackedColoursTellWhatTheLowBitsHold) {
  // The top byte 0xC2 marks low bits that hold RGB; bits of the RGB argument above the low 24 are
  // dropped, as the next line shows.
  EXPECT_EQ(packTrueColor(5, 0x123456), 0xC2123456u);
  EXPECT_EQ(packTrueColor(5, 0x7F123456), 0xC2123456u);
  // With -1 for RGB the word carries an index; indexes 0, 256 and 257 each get their own top byte
  // and zero low bits.
  EXPECT_EQ(packTrueColor(0, -1), 0xC1000000u);
  EXPECT_EQ(packTrueColor(256, -1), 0xC0000000u);
  EXPECT_EQ(packTrueColor(257, -1), 0xC8000000u);
  // Any other index gets top byte 0xC3 and its low byte, here 300 & 0xFF = 0x2C.
  EXPECT_EQ(packTrueColor(300, -1), 0xC300002Cu);
  for (int index : {0, 1, 42, 255, 256, 257}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(packedColorToAci(packTrueColor(index, -1)), index);
  }
  // A packed RGB word maps to the nearest palette index, so pure red gives 1.
  EXPECT_EQ(packedColorToAci(0xC2FF0000u), 1);
  // A word without those top bits comes back as its own value.
  EXPECT_EQ(packedColorToAci(0x00000017u), 0x17);
}

TEST(FileEncodings, TheNearestIndexPrefersTheLowestOfEquals) {
  EXPECT_EQ(nearestAci(255, 0, 0), 1);
  EXPECT_GE(nearestAci(0, 0, 0), 1);  // index 0, black itself, is never chosen
  EXPECT_EQ(nearestAci(255, 255, 255), 7);
  // Across the whole palette each colour finds an entry of the same colour at an index no later
  // than its own, so repeated colours resolve to their first index.
  for (int index = 1; index <= 255; ++index) {
    const Rgb rgb = paletteColor(static_cast<std::uint8_t>(index));
    const int found = nearestAci(rgb.red, rgb.green, rgb.blue);
    EXPECT_EQ(paletteColor(static_cast<std::uint8_t>(found)), rgb) << index;
    EXPECT_LE(found, index);
  }
}

TEST(FileEncodings, PointsAndVectorsNeedTheirElementCounts) {
  const Json o = encodingsParse(R"({"one": [1], "two": [1, 2], "three": [1, 2, 3], "four": [1, 2, 3, 4],
                                    "bad": [1, "x"], "text": "1,2"})");
  const math::Vector2 d2{9, 9};
  const math::Vector3 d3{9, 9, 9};
  EXPECT_EQ(pointFromMember(o, "one", d2), d2);
  // pointFromMember takes the first two of three numbers, while readPointMember below needs
  // exactly two and otherwise leaves its target as it was.
  EXPECT_EQ(pointFromMember(o, "three", d2), (math::Vector2{1, 2}));
  EXPECT_EQ(pointFromMember(o, "text", d2), d2);
  math::Vector2 p = d2;
  readPointMember(o, "three", p);
  EXPECT_EQ(p, d2);
  readPointMember(o, "two", p);
  EXPECT_EQ(p, (math::Vector2{1, 2}));
  EXPECT_EQ(vectorFromMember(o, "four", d3), d3);
  EXPECT_EQ(vectorFromMember(o, "three", d3), (math::Vector3{1, 2, 3}));
  math::Vector3 v = d3;
  readVectorMember(o, "two", v);
  EXPECT_EQ(v, d3);
  // pointFromJson on a too-short array gives the zero point, not a default.
  EXPECT_EQ(pointFromJson(o["one"]), (math::Vector2{}));
  // A wrong element type is not skipped but raises the library's type error.
  EXPECT_THROW((void)pointFromMember(o, "bad", d2), Json::type_error);
  // The list reader drops short entries and non-arrays and keeps the first two numbers of longer
  // ones.
  EXPECT_EQ(pointListFromJson(encodingsParse(R"([[1, 2], [3], "x", [4, 5, 6]])")),
            (std::vector<math::Vector2>{{1, 2}, {4, 5}}));
  EXPECT_TRUE(pointListFromJson(o["text"]).empty());
}

TEST(FileEncodings, PointsAndVectorsAreWrittenAsReals) {
  // Whole values still carry ".0", so readers see reals rather than integers.
  EXPECT_EQ(vectorToJson({1, 2.5, 0}).dump(), "[1.0,2.5,0.0]");
  EXPECT_EQ(pointListToJson({{1, 2}, {3, 4}}).dump(), "[[1.0,2.0],[3.0,4.0]]");
  const auto back = pointListFromJson(pointListToJson({{0.1, -7}}));
  EXPECT_EQ(back, (std::vector<math::Vector2>{{0.1, -7}}));
}

TEST(FileEncodings, GroupListsTakeOnlyIntegerCodeAndTextPairs) {
  const Json list = encodingsParse(R"([[90, "5"], [40, 2.5], ["1", "x"], [1, "y", "z"], [1.0, "w"], [2, "ok"]])");
  // Only pairs of an integer code and a text value survive: a real value, a text code, a third
  // element and the real code 1.0 each drop their entry.
  EXPECT_EQ(groupsFromJson(list), (std::vector<RawGroup>{{90, "5"}, {2, "ok"}}));
  // An object yields no groups, even one holding valid pairs.
  EXPECT_TRUE(groupsFromJson(encodingsParse(R"({"a": [1, "x"]})")).empty());
}

TEST(FileEncodings, GroupValuesAreWrittenAsText) {
  std::vector<GroupValue> groups;
  appendTextGroup(groups, 1, "name");
  appendIntGroup(groups, 90, -12);
  // Group 91 equals its default of 3 and is left out, while 92 differs and is written.
  appendIntGroupUnlessDefault(groups, 91, 3, 3);
  appendIntGroupUnlessDefault(groups, 92, 0, 3);
  appendRealGroup(groups, 40, 1.0, 0.0);
  appendRealGroup(groups, 41, 0.5, 0.5);
  // 0.1 and 1/3 are written with 17 significant digits, enough to read back the same double, while
  // 1.0 is written as "1" and 41, equal to its default, is dropped.
  appendRealGroup(groups, 42, 0.1, 0.0);
  appendRealGroup(groups, 43, 1.0 / 3.0, 0.0);
  // -0.0 keeps its sign, and NaN is written as "nan" because NaN never compares equal to its
  // default.
  appendRealGroup(groups, 44, -0.0, 1.0);
  appendRealGroup(groups, 45, std::nan(""), std::nan(""));
  EXPECT_EQ(groupsToJson(groups).dump(),
            R"([[1,"name"],[90,"-12"],[92,"0"],[40,"1"],[42,"0.10000000000000001"],)"
            R"([43,"0.33333333333333331"],[44,"-0"],[45,"nan"]])");
  EXPECT_EQ(rawGroupsToJson({{1000, "a"}, {-5, ""}}).dump(), R"([[1000,"a"],[-5,""]])");
}

TEST(FileEncodings, Base64RoundTripsEveryLengthAndSkipsForeignCharacters) {
  std::vector<std::uint8_t> bytes;
  for (int n = 0; n < 40; ++n) {
    SCOPED_TRACE(n);
    const std::string text = base64Encode(bytes);
    // Padded length: for example 5 bytes give (5 + 2) / 3 * 4 = 8 characters.
    EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
    EXPECT_EQ(base64Decode(text), bytes);
    bytes.push_back(static_cast<std::uint8_t>(n * 37 + 251));
  }
  const std::vector<std::uint8_t> hello{'H', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(base64Encode(hello), "SGVsbG8=");
  // Spaces, tabs and line breaks between characters are ignored.
  EXPECT_EQ(base64Decode("SG V\nsb\r\tG8="), hello);
  // Two characters carry one whole byte, while a lone character carries none and decodes to
  // nothing.
  EXPECT_EQ(base64Decode("SG"), (std::vector<std::uint8_t>{'H'}));
  EXPECT_TRUE(base64Decode("S").empty());
  EXPECT_EQ(base64Encode(std::vector<std::uint8_t>{0xFB, 0xFF}), "+/8=");
}

}  // namespace
}  // namespace torv::engine
