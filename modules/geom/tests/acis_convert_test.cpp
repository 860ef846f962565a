/*
 * Tests acis::satToSab, which turns text ACIS lines into binary bytes. Each test builds SAT lines
 * and converts them through acisConvert, or through acisConvertRecord, which wraps one record in a
 * fixed header and end line. It then takes one of three checks: it compares the bytes with those
 * built by testing::AcisSab, or reads them back with acis::parseSab and compares token tags, or
 * matches the error text, which names the record and the field. The cases cover header defaults,
 * record layouts that change with the version, counted and long strings, B-spline counts, laws,
 * skin sections and nesting depth.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "acis_sab_builder.hpp"
#include "torv/geom/acis.hpp"

namespace torv::geom {
namespace {

using acis::TokenKind;

// On failure `bytes` is empty and `error` holds the reason.
struct AcisConverted {
  std::optional<std::vector<std::uint8_t>> bytes;
  std::string error;
};

// The address of `error` is passed so that satToSab can fill it in; one test also calls it without
// an address.
AcisConverted acisConvert(const std::vector<std::string>& lines) {
  AcisConverted out;
  out.bytes = acis::satToSab(lines, &out.error);
  return out;
}

// One record at a version, with the usual header lines.
AcisConverted acisConvertRecord(int version, const std::string& record) {
  // A version line, a line of counted strings, then two numbers; the given record is always record
  // 0.
  return acisConvert({std::to_string(version) + " 0 1 0", "4 Test 3 one 0", "1 9.9999999999999995e-07 1e-10",
                      record, "End-of-ACIS-data"});
}

// Reads four bytes at `at` in host byte order. The header integers sit at offsets 15, 19, 23 and
// 27, right after the 15-byte "ACIS BinaryFile" mark.
std::int32_t acisInt32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// The one record of converted data, read back.
acis::Record acisReadBack(int version, const std::string& record) {
  // Both a failed conversion and a failed read-back are reported. An empty Record comes back so
  // that the caller's own checks fail instead of stopping the test.
  const AcisConverted c = acisConvertRecord(version, record);
  EXPECT_TRUE(c.bytes) << c.error;
  acis::Model model;
  if (!c.bytes || !acis::parseSab(model, *c.bytes) || model.records.size() != 1) {
    ADD_FAILURE() << "does not read back: " << record;
    return {};
  }
  return model.records[0];
}

// Token tags in record order, for comparing layouts.
std::vector<std::uint8_t> acisTagsOf(const acis::Record& record) {
  std::vector<std::uint8_t> tags;
  for (const auto& t : record.tokens) tags.push_back(t.tag);
  return tags;
}

// The second header integer comes out as 0, not the 14 given. The third number line holds only two
// values, so 1e-10 fills the third, as the defaults test also shows.
TEST(AcisSatToSab, HeaderIntegersStringsUnitsAndEndMarker) {
  const AcisConverted c = acisConvert({"21200 14 2 26", "7 Example 20 ABCDEFGHIJ0123456789 0", "2.5 0.01",
                                       "body $-1 -1 $-1 $1 $-1 $-1 #", "End-of-ACIS-data"});
  ASSERT_TRUE(c.bytes) << c.error;
  const auto& b = *c.bytes;
  EXPECT_EQ(std::string(b.begin(), b.begin() + 15), "ACIS BinaryFile");
  EXPECT_EQ(acisInt32At(b, 15), 21200);
  EXPECT_EQ(acisInt32At(b, 19), 0);
  EXPECT_EQ(acisInt32At(b, 23), 2);
  EXPECT_EQ(acisInt32At(b, 27), 26);
  const auto expected = testing::AcisSab{}
                            .text(7, "Example")
                            .text(7, "ABCDEFGHIJ0123456789")
                            .text(7, "")
                            .number(2.5)
                            .number(0.01)
                            .number(1e-10)
                            .body()
                            .endMarker()
                            .bytes;
  // Everything after the 31-byte header must match byte for byte: the strings, numbers, record and
  // end marker.
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 31, b.end()), expected);
  // The end marker takes the last 21 bytes.
  EXPECT_EQ(std::vector<std::uint8_t>(b.end() - 21, b.end()), testing::AcisSab{}.endMarker().bytes);
}

// A lone version line is enough, with no string line, number line or end line. The header integers
// default to 1 and 0, the strings to empty, and the numbers to 1, 1e-6 and 1e-10.
TEST(AcisSatToSab, DefaultsForMissingHeaderNumbersAndTheAsmMarker) {
  const AcisConverted c = acisConvert({"22300", "body $-1 -1 $-1 $1 $-1 $-1 #"});
  ASSERT_TRUE(c.bytes) << c.error;
  const auto& b = *c.bytes;
  EXPECT_EQ(acisInt32At(b, 15), 22300);
  EXPECT_EQ(acisInt32At(b, 23), 1);
  EXPECT_EQ(acisInt32At(b, 27), 0);
  const auto expected = testing::AcisSab{}
                            .text(7, "")
                            .text(7, "")
                            .text(7, "")
                            .number(1.0)
                            .number(0.000001)
                            .number(1e-10)
                            .body()
                            .endMarker("ASM")
                            .bytes;
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 31, b.end()), expected);
  // One version below 22300 gets the plain marker, so 22300 is the first version that carries
  // "ASM".
  const AcisConverted older = acisConvert({"22299", "body $-1 -1 $-1 $-1 $-1 $-1 #"});
  ASSERT_TRUE(older.bytes);
  EXPECT_EQ(std::vector<std::uint8_t>(older.bytes->end() - 21, older.bytes->end()),
            testing::AcisSab{}.endMarker().bytes);
}

// The same lines are parsed as SAT and, once converted, as SAB. Each record must keep its type,
// and each token its kind, number and pointer.
TEST(AcisSatToSab, ConvertedDataReadBackAsTheSameRecords) {
  const std::vector<std::string> lines = {
      "21200 0 1 0", "body $-1 -1 $-1 $1 $-1 $-1 #", "lump $-1 -1 $-1 $-1 $2 $0 #",
      "shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #", "face $-1 -1 $-1 $-1 $-1 $2 $-1 $4 forward single #",
      "plane-surface $-1 -1 $-1 0 0 1 0 0 1 1 0 0 forward_v I I I I #",
      "tcoedge-coedge $-1 -1 $-1 $-1 $-1 $-1 $-1 reversed $-1 $-1 0 1 #",
      "ref_vt-eye-attrib $-1 -1 $-1 $-1 $-1 $-1 $-1 #", "Begin-of-ACIS-History-data", "point $-1 #"};
  const AcisConverted c = acisConvert(lines);
  ASSERT_TRUE(c.bytes) << c.error;
  acis::Model sat;
  acis::Model sab;
  ASSERT_TRUE(acis::parseSat(sat, lines));
  ASSERT_TRUE(acis::parseSab(sab, *c.bytes));
  ASSERT_EQ(sab.records.size(), sat.records.size());
  for (std::size_t i = 0; i < sat.records.size(); ++i) {
    SCOPED_TRACE(sat.records[i].type);
    EXPECT_EQ(sab.records[i].type, sat.records[i].type);
    ASSERT_EQ(sab.records[i].tokens.size(), sat.records[i].tokens.size());
    for (std::size_t j = 0; j < sat.records[i].tokens.size(); ++j) {
      EXPECT_EQ(sab.records[i].tokens[j].kind, sat.records[i].tokens[j].kind);
      EXPECT_EQ(sab.records[i].tokens[j].number, sat.records[i].tokens[j].number);
      EXPECT_EQ(sab.records[i].tokens[j].pointer, sat.records[i].tokens[j].pointer);
    }
  }
  // The body's "-1" reads back as tag 4, the same tag that integers get in the layout tests.
  EXPECT_EQ(sab.records[0].tokens[1].tag, 4);
  EXPECT_EQ(sab.headerTokens, 3);
  // The history after the records is not carried over.
  EXPECT_EQ(sab.recordsEnd, std::int64_t(c.bytes->size() - 21));
}

// Twelve points are records 0 to 11, so the face is record 12. Fields count the tokens after the
// name from 1, so the "7" is field 7, where a word is expected.
TEST(AcisSatToSab, FailuresNameTheRecordAndTheField) {
  std::vector<std::string> lines = {"600 0 1 0"};
  for (int i = 0; i < 12; ++i) lines.push_back("point $-1 1 2 3 #");
  lines.push_back("face $-1 $-1 $-1 $-1 $-1 $-1 7 forward #");
  const AcisConverted c = acisConvert(lines);
  EXPECT_FALSE(c.bytes);
  EXPECT_EQ(c.error, "face (record 12, field 7): expected a word");
  // Without an error string the conversion fails the same way.
  EXPECT_FALSE(acis::satToSab(lines));

  // Each expected text is matched only as the end of the error. −2147483648 is rejected here,
  // while −2147483647 passes in the layout tests; 3e9 is out of range and 3.5 is not whole.
  const struct {
    int version;
    std::string record;
    const char* error;
  } cases[] = {
      {21200, "body $-1 -1 $-1 $-1 $-1 $-1 $-1 #", "body (record 0, field 6): fields left in body"},
      {700, "body $-1 -1 $-1 $-1 $-1 $-1 #", "body (record 0, field 5): fields left in body"},
      {700, "body $-1 -1 $-1 #", "body (record 0, field 3): end of record"},
      {700, "body $-1 3.5 $-1 $-1 $-1 #", "body (record 0, field 2): expected an integer"},
      {700, "body $-1 3e9 $-1 $-1 $-1 #", "body (record 0, field 2): expected an integer"},
      {700, "body $-1 -2147483648 $-1 $-1 $-1 #", "body (record 0, field 2): expected an integer"},
      {700, "body -1 -1 $-1 $-1 $-1 #", "body (record 0, field 1): expected a pointer"},
      {700, "straight-curve $-1 -1 0 0 0 1 0 0 F x I #", "straight-curve (record 0, field 10): expected a number"},
      {700, "straight-curve $-1 -1 0 0 0 1 0 0 T I #", "straight-curve (record 0, field 9): expected a bound"},
      {700, "straight-curve $-1 -1 0 0 0 1 0 0 $1 I #", "straight-curve (record 0, field 9): expected a word"},
      {700, "point $-1 -1 0 x 0 #", "point (record 0, field 4): expected a coordinate"},
      {700, "wibble $-1 -1 #", "wibble (record 0, field 2): record wibble"},
      {21200, "point $-1 -1 $-1 0 0 0 # -attrib $-1 -1 $-1 #", "-attrib (record 1, field 3): record -attrib"},
      {21200, "color-adesk-attrib $-1 -1 $-1 $-1 $-1 7 x #",
       "color-adesk-attrib (record 0, field 7): expected an integer"},
      {700, std::string(256, 'q') + " $-1 -1 #", "(record 0, field 0): identifier too long"},
      {700, "pcurve $-1 -1 1 forward { ref 1 } 0 1 2 #", "pcurve (record 0, field 10): fields left in pcurve"},
      {700, "pcurve $-1 -1 1 forward ref 1 } 0 1 #", "pcurve (record 0, field 5): expected {"},
      {700, "pcurve $-1 -1 1 forward { ref 1 0 1 #", "pcurve (record 0, field 8): expected }"},
      {700, "pcurve $-1 -1 1 forward { _int_cur } 0 1 #", "pcurve (record 0, field 6): subtype _int_cur"},
      {700, "pcurve $-1 -1 1 forward { " + std::string(256, 'n') + " } 0 1 #",
       "pcurve (record 0, field 6): identifier too long"},
      {700, "pcurve $-1 -1 1 forward { exppc nubs 1 nope #", "pcurve (record 0, field 9): unknown enum nope"},
      {700, "pcurve $-1 -1 1 forward { exppc nubs 1 3e9 #", "pcurve (record 0, field 9): expected an enum"},
      {700, "pcurve $-1 -1 1 forward { exppc bezier #", "pcurve (record 0, field 7): bs curve bezier"},
      {700, "intcurve-curve $-1 -1 forward { exactcur 0 bogus #",
       "intcurve-curve (record 0, field 7): unknown form bogus"},
      {700, "intcurve-curve $-1 -1 forward { exactcur 0 nullbs 0 wobbly #",
       "intcurve-curve (record 0, field 9): surface wobbly"},
      {700, "intcurve-curve $-1 -1 forward { parcur 0 nullbs 0 null_surface null_surface bendy #",
       "intcurve-curve (record 0, field 11): bs curve bendy"},
  };
  // Each case is one record at its version, behind the fixed header.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.record);
    const AcisConverted got = acisConvertRecord(k.version, k.record);
    EXPECT_FALSE(got.bytes);
    EXPECT_TRUE(got.error.ends_with(k.error)) << got.error;
  }
}

// An empty input and a header with no records give the same message.
TEST(AcisSatToSab, NotSatDataSayWhy) {
  for (const std::vector<std::string>& lines : {std::vector<std::string>{}, std::vector<std::string>{"700 0 1 0"}}) {
    const AcisConverted c = acisConvert(lines);
    EXPECT_FALSE(c.bytes);
    EXPECT_EQ(c.error, "not a SAT file");
  }
}

// The body layout changes with the version: 21200 has one more pointer than 700, and 600 drops the
// integer after the first pointer. The transform and the color attribute check layouts of other
// record types.
TEST(AcisRecordLayouts, HeadersFollowTheVersion) {
  EXPECT_EQ(acisTagsOf(acisReadBack(21200, "body $-1 -1 $-1 $-1 $-1 $-1 #")),
            (std::vector<std::uint8_t>{12, 4, 12, 12, 12, 12}));
  EXPECT_EQ(acisTagsOf(acisReadBack(700, "body $-1 -1 $-1 $-1 $-1 #")),
            (std::vector<std::uint8_t>{12, 4, 12, 12, 12}));
  EXPECT_EQ(acisTagsOf(acisReadBack(600, "body $-1 $-1 $-1 $-1 #")), (std::vector<std::uint8_t>{12, 12, 12, 12}));
  const auto transform =
      acisReadBack(20800, "transform $-1 -1 1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate no_reflect no_shear #");
  EXPECT_EQ(acisTagsOf(transform), (std::vector<std::uint8_t>{12, 4, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,
                                                               6, 11, 11, 11}));
  // The smallest integer that passes, one above the value rejected in the failures test.
  EXPECT_EQ(acisReadBack(700, "body $-1 -2147483647 $-1 $-1 $-1 #").tokens[1].number, -2147483647);
  EXPECT_EQ(acisTagsOf(acisReadBack(21200, "color-adesk-attrib $-1 -1 $-1 $-1 $-1 7 #")),
            (std::vector<std::uint8_t>{12, 4, 12, 12, 12, 4}));
  // A face may end in one more word: 9 tokens without it, 10 with it.
  EXPECT_EQ(acisTagsOf(acisReadBack(700, "face $-1 -1 $-1 $-1 $-1 $-1 $-1 forward single #")).size(), 9u);
  EXPECT_EQ(acisTagsOf(acisReadBack(700, "face $-1 -1 $-1 $-1 $-1 $-1 $-1 forward single out #")).size(), 10u);
}

// How a word reads depends on its field. In the face, "reversed" and "F" get different tags, and
// in the straight-curve "F" gets the tag that "reversed" got in the face.
TEST(AcisRecordLayouts, LogicalsUseTheirOwnTrueWords) {
  const auto face = acisReadBack(700, "face $-1 -1 $-1 $-1 $-1 $-1 $-1 forward reversed F #");
  const auto tags = acisTagsOf(face);
  EXPECT_EQ(std::vector<std::uint8_t>(tags.end() - 3, tags.end()), (std::vector<std::uint8_t>{11, 10, 11}));
  const auto curve = acisReadBack(700, "straight-curve $-1 -1 0 0 0 1 0 0 F -2 I #");
  EXPECT_EQ(acisTagsOf(curve), (std::vector<std::uint8_t>{12, 4, 19, 19, 19, 20, 20, 20, 10, 6, 11}));
  // The "-2" after F keeps its value on read-back.
  EXPECT_EQ(curve.tokens[9].number, -2);
}

// 255 characters keep tag 7; at 256 the string switches to tag 18.
TEST(AcisRecordLayouts, LongStringsTakeAFourByteLength) {
  const auto shortOne = acisReadBack(700, "asmheader $-1 -1 @255 " + std::string(255, 's') + " #");
  EXPECT_EQ(shortOne.tokens.back().tag, 7);
  EXPECT_EQ(shortOne.tokens.back().text.size(), 255u);
  const auto longOne = acisReadBack(700, "asmheader $-1 -1 @256 " + std::string(256, 's') + " #");
  EXPECT_EQ(longOne.tokens.back().tag, 18);
  EXPECT_EQ(longOne.tokens.back().text, std::string(256, 's'));
}

// At version 600 a string is a character count followed by words. "7 ab cdef" joins two words and
// a space into seven characters, while a count of 0 or less gives an empty string and takes no
// words.
TEST(AcisRecordLayouts, OldStringsAreCountedWords) {
  const struct {
    const char* fields;
    const char* text;
    std::size_t tokens;
  } cases[] = {{"7 ab cdef", "ab cdef", 3}, {"0", "", 1}, {"-5", "", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    const auto r = acisReadBack(600, std::string("eye_refinement $-1 ") + c.fields + " #");
    ASSERT_EQ(r.tokens.size(), 2u);
    EXPECT_EQ(r.tokens[1].text, c.text);
  }
  // With a count of 7 only "ab" is taken, and 2.5 reads back as a token of its own.
  const auto word = acisReadBack(600, "eye_refinement $-1 4 grid 7 ab 2.5 #");
  ASSERT_EQ(word.tokens.size(), 5u);
  EXPECT_EQ(word.tokens[1].text, "grid");
  EXPECT_EQ(word.tokens[2].tag, 4);
  EXPECT_EQ(word.tokens[3].text, "ab");
  EXPECT_EQ(word.tokens[4].tag, 6);
  // A count of 2 takes one word and leaves the next for the next field.
  EXPECT_EQ(acisConvertRecord(600, "eye_refinement $-1 2 gr id 4 #").error,
            "eye_refinement (record 0, field 4): expected a number");
  // Nine characters are more than "ab cdef" holds, so reading runs off the end of the record.
  EXPECT_EQ(acisConvertRecord(600, "eye_refinement $-1 9 ab cdef #").error,
            "eye_refinement (record 0, field 4): end of record");
}

// A parameter-space curve holding B-spline data of `points` control values.
std::string acisPcurve(const std::string& kind, const std::string& knots, int values) {
  // Each value is written as 0.5; 0.001 and null_surface follow the values.
  std::string s = "pcurve $-1 -1 0 forward { exppc " + kind + " " + knots;
  for (int i = 0; i < values; ++i) s += " 0.5";
  return s + " 0.001 null_surface } 0 1 #";
}

TEST(AcisGeometryRecords, BSplineCurvesTakeTheirControlPoints) {
  const char* knots = "3 open 2 0 4 1 4";  // degree 3, multiplicities 4 + 4: 8 - 3 + 1 = 6 points
  // Six points take 12 values for nubs and 18 for nurbs, so 2 and 3 values per point.
  EXPECT_TRUE(acisConvertRecord(700, acisPcurve("nubs", knots, 12)).bytes);
  EXPECT_TRUE(acisConvertRecord(700, acisPcurve("nurbs", knots, 18)).bytes);
  // The 14 fields before the values put the 11 values at fields 15 to 25. The 0.001 is then read
  // as the twelfth value, and null_surface, at field 27, is where a number is expected.
  EXPECT_EQ(acisConvertRecord(700, acisPcurve("nubs", knots, 11)).error,
            "pcurve (record 0, field 27): expected a number");
  // At degree 0 with one knot, multiplicity 999999 gives 1000000 points and passes the count,
  // failing only at the missing values. 1000000 gives one point more and is rejected at the count
  // itself.
  EXPECT_EQ(acisConvertRecord(700, "pcurve $-1 -1 0 forward { exppc nubs 0 open 1 0 1000000 } 0 1 #").error,
            "pcurve (record 0, field 12): control point count");
  EXPECT_EQ(acisConvertRecord(700, "pcurve $-1 -1 0 forward { exppc nubs 0 open 1 0 999999 } 0 1 #").error,
            "pcurve (record 0, field 13): expected a number");
  // A multiplicity must be a whole number.
  EXPECT_EQ(acisConvertRecord(700, "pcurve $-1 -1 0 forward { exppc nubs 0 open 1 0 2.5 } 0 1 #").error,
            "pcurve (record 0, field 12): expected an integer");

  // A ref subtype reads back with its word as token 5.
  const auto read = acisReadBack(700, "pcurve $-1 -1 0 forward { ref 3 } 0 1 #");
  EXPECT_EQ(acisTagsOf(read), (std::vector<std::uint8_t>{12, 4, 4, 11, 15, 13, 4, 16, 6, 6}));
  ASSERT_GT(read.tokens.size(), 5u);
  EXPECT_EQ(read.tokens[5].text, "ref");
}

// A spline surface whose fit data are directly B-spline data with point
// multiplicity sums `su` and `sv` of degree 0.
std::string acisSplineSurface(const std::string& su, const std::string& sv, int values) {
  std::string s = "spline-surface $-1 -1 forward { exactsur 0 nubs 0 0 open open none none 1 1 0 " + su + " 0 " + sv;
  for (int i = 0; i < values; ++i) s += " 0.5";
  return s + " 0.001 0 0 0 0 0 0 I I I I } I I I I #";
}

TEST(AcisGeometryRecords, BSplineSurfacesAndOldNames) {
  // Degree 0: sums 1 and 2 give 2 by 3 points.
  const auto read = acisReadBack(700, acisSplineSurface("1", "2", 18));
  ASSERT_GT(read.tokens.size(), 4u);
  EXPECT_EQ(read.tokens[4].text, "exactsur");
  // Eighteen values are 6 points of 3; with 17, the 0.001 becomes the last coordinate and later
  // fields shift back one, so the "I" at field 44 meets an integer field.
  EXPECT_EQ(acisConvertRecord(700, acisSplineSurface("1", "2", 17)).error,
            "spline-surface (record 0, field 44): expected an integer");
  // Sums of 10000000 by 0 give 10000001 points and fail at the count, at field 19. 9999999 passes,
  // and with no values the "I" at field 27 is where a number is expected.
  EXPECT_EQ(acisConvertRecord(700, acisSplineSurface("10000000", "0", 0)).error,
            "spline-surface (record 0, field 19): control point count");
  EXPECT_EQ(acisConvertRecord(700, acisSplineSurface("9999999", "0", 0)).error,
            "spline-surface (record 0, field 27): expected a number");
  // Sums this large still fail at the count, although their product would not fit in 32 bits.
  EXPECT_EQ(acisConvertRecord(700, acisSplineSurface("2147483647", "2147483647", 0)).error,
            "spline-surface (record 0, field 19): control point count");
}

// An intersection curve with null B-spline data and null surfaces, tail `tail`.
std::string acisExactIntCur(const std::string& tail) {
  return "intcurve-curve $-1 -1 $-1 forward { exact_int_cur 0 nullbs 0 null_surface null_surface nullbs nullbs I I 0 0 0 " +
         tail + " } I I #";
}

// From version 21200 an integer comes before the tail, and 21100 goes without it; two more words
// after the tail are accepted.
TEST(AcisGeometryRecords, IntCurDataTakeAnIntegerFromVersion21200) {
  EXPECT_TRUE(acisConvertRecord(21100, acisExactIntCur("I I")).bytes);
  EXPECT_TRUE(acisConvertRecord(21200, acisExactIntCur("5 I I")).bytes);
  EXPECT_TRUE(acisConvertRecord(21200, acisExactIntCur("5 I I open closed")).bytes);
  EXPECT_EQ(acisConvertRecord(21200, acisExactIntCur("I I")).error,
            "intcurve-curve (record 0, field 19): expected an integer");
}

// A sweep surface around its law, with empty spline data after it.
std::string acisSweep(const std::string& law) {
  return "spline-surface $-1 -1 forward { sweep_sur 0 forward 0 null_curve I I forward 0 0 0 0 0 1 0 0 0 1 0 0 "
         "0 1 0 0 0 1 0 forward null_curve I I 1 forward " +
         law + " nullbs 0 0 0 0 0 0 0 forward } I I I I #";
}

// A law is null_law or a counted string followed by items. An EDGE item passes, a FACE item is
// rejected by name, and a bare number is not a law.
TEST(AcisGeometryRecords, LawsAreStringsWithEdgeItems) {
  EXPECT_TRUE(acisConvertRecord(700, acisSweep("null_law")).bytes);
  EXPECT_TRUE(acisConvertRecord(700, acisSweep("@6 linear 1 EDGE null_curve 0 1")).bytes);
  EXPECT_TRUE(acisConvertRecord(700, acisSweep("@6 linear 1 FACE null_curve 0 1")).error.ends_with("law data FACE"));
  EXPECT_TRUE(acisConvertRecord(700, acisSweep("7")).error.ends_with("expected a law"));
}

// A skin surface of one section whose count token is `count`.
std::string acisSkin(const std::string& count, int values) {
  std::string s = "spline-surface $-1 -1 forward { skinsur 0 forward forward forward 1 0 0 0 0 0 1 1 null_curve "
                  "null_surface nullbs forward " +
                  count + " 0 0";
  for (int i = 0; i < values; ++i) s += " 0.5";
  return s + " forward null_curve 0 0 0 0 1 1 null_law null_curve 0 nullbs 0 0 0 0 0 0 0 forward } I I I I #";
}

// A count of 212 takes four numbers and 213 takes six; 213 with only four fails, and a count that
// is not a number fails at field 22.
TEST(AcisGeometryRecords, SkinSectionsTakeFourOrSixNumbers) {
  EXPECT_TRUE(acisConvertRecord(700, acisSkin("212", 4)).bytes);
  EXPECT_TRUE(acisConvertRecord(700, acisSkin("213", 6)).bytes);
  EXPECT_FALSE(acisConvertRecord(700, acisSkin("213", 4)).bytes);
  EXPECT_EQ(acisConvertRecord(700, acisSkin("x", 4)).error, "spline-surface (record 0, field 22): expected a number");
}

TEST(AcisGeometryRecords, SubtypeBlocksNestAtMostSixtyFourDeep) {
  // Depth d writes d − 1 offsur blocks and one ref block, so d braces open and one closes.
  const auto nested = [](int depth) {
    std::string s = "spline-surface $-1 -1 forward";
    for (int i = 1; i < depth; ++i) s += " { offsur 0 spline forward";
    return s + " { ref 1 } #";
  };
  // At 64 levels only the missing closing braces fail; one level more fails on depth, and 5000
  // levels fail the same way.
  EXPECT_TRUE(acisConvertRecord(700, nested(64)).error.ends_with("end of record"));
  EXPECT_TRUE(acisConvertRecord(700, nested(65)).error.ends_with("subtype nested too deep"));
  EXPECT_TRUE(acisConvertRecord(700, nested(5000)).error.ends_with("subtype nested too deep"));
}

}  // namespace
}  // namespace torv::geom
