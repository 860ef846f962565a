#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "torv/geom/acis.hpp"

namespace torv::geom {
namespace {

using acis::TokenKind;

const std::vector<std::string> acisOneBody = {"700 0 1 0", "", "body $-1 -1 $-1 $-1 $-1 $-1 #", "End-of-ACIS-data"};

// Parses lines that must parse.
acis::Model acisSatModel(const std::vector<std::string>& lines) {
  acis::Model model;
  EXPECT_TRUE(acis::parseSat(model, lines));
  return model;
}

// The tokens of the one record of a record holding `fields`.
std::vector<acis::Token> acisTokensOf(const std::string& fields) {
  const acis::Model model = acisSatModel({"700 0 1 0", "thing " + fields + " #"});
  return model.records.empty() ? std::vector<acis::Token>{} : model.records[0].tokens;
}

TEST(AcisSat, OneBodyRecordWithItsOffsetsAndHeaderSize) {
  const acis::Model model = acisSatModel(acisOneBody);
  EXPECT_FALSE(model.binary);
  EXPECT_EQ(model.version, 700);
  ASSERT_EQ(model.records.size(), 1u);
  EXPECT_EQ(model.records[0].type, "body");
  EXPECT_EQ(model.records[0].tokens.size(), 6u);
  EXPECT_EQ(model.headerTokens, 3);
  EXPECT_EQ(model.recordsBegin, 11);
  EXPECT_EQ(model.recordsEnd, 41);
  EXPECT_EQ(model.records[0].begin, 11);
  EXPECT_EQ(model.records[0].end, 40);
  EXPECT_EQ(model.replaced.size(), 1u);
  EXPECT_EQ(model.bytes.size(), 58u);
  EXPECT_EQ(model.records[0].tokens[1].kind, TokenKind::Number);
  EXPECT_EQ(model.records[0].tokens[1].number, -1);
  EXPECT_EQ(model.records[0].tokens[2].pointer, -1);
}

TEST(AcisSat, EachTokenKindIsRecognised) {
  const auto t = acisTokensOf("@7 unknown $5 $ - .5 F forward { } 1e-10 +4 reversed");
  ASSERT_EQ(t.size(), 12u);
  EXPECT_EQ(t[0].kind, TokenKind::String);
  EXPECT_EQ(t[0].text, "unknown");
  EXPECT_EQ(t[1].kind, TokenKind::Pointer);
  EXPECT_EQ(t[1].pointer, 5);
  EXPECT_EQ(t[2].kind, TokenKind::Word);
  EXPECT_EQ(t[2].text, "$");
  EXPECT_EQ(t[3].kind, TokenKind::Number);
  EXPECT_EQ(t[3].number, 0);
  EXPECT_EQ(t[4].number, 0.5);
  EXPECT_EQ(t[5].text, "F");
  EXPECT_TRUE(t[5].truth);
  EXPECT_EQ(t[6].text, "forward");
  EXPECT_FALSE(t[6].truth);
  EXPECT_EQ(t[7].kind, TokenKind::SubtypeBegin);
  EXPECT_EQ(t[8].kind, TokenKind::SubtypeEnd);
  EXPECT_EQ(t[9].number, 1e-10);
  EXPECT_EQ(t[10].number, 4);
  EXPECT_TRUE(t[11].truth);
  for (const auto& token : t) {
    EXPECT_EQ(token.tag, 0);
    if (token.kind != TokenKind::Pointer) {
      EXPECT_EQ(token.pointer, -1);
    }
  }
}

TEST(AcisSat, TruthFollowsTheSatWordList) {
  for (const char* word : {"reversed", "double", "in", "F", "reversed_v", "rotate", "reflect", "shear", "T", "TRUE",
                           "true"}) {
    SCOPED_TRACE(word);
    const auto t = acisTokensOf(word);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_TRUE(t[0].truth);
  }
  for (const char* word : {"forward", "single", "no_rotate", "surf1", "I"}) {
    SCOPED_TRACE(word);
    EXPECT_FALSE(acisTokensOf(word).at(0).truth);
  }
}

TEST(AcisSat, OutOfRangeValuesSaturateWithoutThrowing) {
  const auto t = acisTokensOf("$99999999999999999999 $-99999999999999999999 1e999 -1e999 1e-999 $x 12abc");
  ASSERT_EQ(t.size(), 7u);
  EXPECT_EQ(t[0].pointer, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(t[1].pointer, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(t[2].number, std::numeric_limits<double>::infinity());
  EXPECT_EQ(t[3].number, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(t[4].number, 0);
  EXPECT_EQ(t[5].pointer, 0);
  EXPECT_EQ(t[6].number, 12);
}

TEST(AcisSat, StringLengthsZeroCutAndHuge) {
  auto t = acisTokensOf("@0  x");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].kind, TokenKind::String);
  EXPECT_EQ(t[0].text, "");
  EXPECT_EQ(t[1].text, "x");

  acis::Model model;
  ASSERT_FALSE(acis::parseSat(model, {"700 0 1 0", "thing @9 abc"}));
  // A string that runs past the end takes the joining newline and stops there.
  ASSERT_FALSE(acis::parseSat(model, {"700 0 1 0", "thing @99999999999999999999999 abc"}));
  model = acisSatModel({"700 0 1 0", "thing @5 ab", "c #"});
  ASSERT_EQ(model.records.size(), 1u);
  EXPECT_EQ(model.records[0].tokens[0].text, "ab\nc ");
}

TEST(AcisSat, TabsSeparateTokensAndFormFeedsDoNot) {
  const auto t = acisTokensOf("a\tb c\fd");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[2].text, "c\fd");
}

TEST(AcisSat, DataWithoutRecordsOrEndingInsideARecordFail) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"700 0 1 0"},
      {"700 0 1 0", "", "12 3 4"},
      {"700 0 1 0", "End-of-ACIS-data"},
      {"700 0 1 0", "body $-1 $1 $-1 $-1 #", "point $-1 1 2 3"},
  };
  for (const auto& lines : cases) {
    acis::Model model;
    EXPECT_FALSE(acis::parseSat(model, lines)) << ::testing::PrintToString(lines);
  }
}

TEST(AcisSat, DataMayEndAfterARecordAndBeginOfEndsThem) {
  acis::Model model = acisSatModel({"400 0 1 0", "point $-1 1 2 3 # point $-1 4 5 6 #"});
  EXPECT_EQ(model.records.size(), 2u);
  EXPECT_EQ(model.recordsEnd, std::int64_t(model.bytes.size()));
  EXPECT_EQ(model.version, 400);
  EXPECT_EQ(model.headerTokens, 1);

  model = acisSatModel({"700 0 1 0", "point $-1 1 2 3 #", "Begin-of-ACIS-History-Data", "point $-1 1 #"});
  EXPECT_EQ(model.records.size(), 1u);
  EXPECT_EQ(model.recordsEnd, 28);

  model = acisSatModel({"no version", "point $-1 1 2 3 #"});
  EXPECT_EQ(model.version, 0);
}

TEST(AcisSat, TheFirstBodyDecidesTheHeaderSize) {
  const struct {
    const char* body;
    std::int32_t header;
  } cases[] = {{"body $-1 $1 $-1 $-1 #", 1}, {"body $-1 -1 $1 $-1 $-1 #", 2},
               {"body $-1 -1 $-1 $1 $-1 $-1 $-1 $-1 #", 3}, {"body #", 1}, {"point $-1 1 2 3 #", 1},
               {"body $-1 $1 $-1 $-1 # body $-1 -1 $-1 $1 $-1 $-1 #", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(acisSatModel({"21200 0 1 0", c.body, "point $-1 1 2 3 #"}).headerTokens, c.header);
  }
}

TEST(AcisView, FieldsSkipTheHeaderAndATransformsAtMostTwo) {
  const acis::Model model = acisSatModel(
      {"21200 0 1 0", "body $-1 -1 $-1 $-1 $-1 $1 #",
       "transform $-1 -1 1 0 0 0 1 0 0 0 1 5 6 7 2 no_rotate no_reflect no_shear #", "point $-1 -1 $-1 #"});
  const acis::detail::View view(model);
  EXPECT_EQ(view.fields(model.records[0]).size(), 3u);
  EXPECT_EQ(view.fields(model.records[1]).size(), 16u);
  EXPECT_TRUE(view.fields(model.records[2]).empty());
  EXPECT_EQ(view.pointers(model.records[0]), (std::vector<std::int64_t>{-1, -1, 1}));
  EXPECT_EQ(view.pointer(model.records[0], 2), 1);
  EXPECT_EQ(view.pointer(model.records[0], 3), -1);
  EXPECT_EQ(view.numbers(model.records[1], 2), (std::vector<double>{1, 0}));

  const auto moved = view.bodyTransform(0);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->translation, (std::array<double, 3>{5, 6, 7}));
  EXPECT_EQ(moved->scale, 2);
  EXPECT_FALSE(view.bodyTransform(1));
  EXPECT_FALSE(view.bodyTransform(-1));
  EXPECT_FALSE(view.bodyTransform(3));
}

TEST(AcisView, NumbersStopAtASubtypeBlock) {
  const acis::Model model = acisSatModel({"700 0 1 0", "thing $-1 1 $3 2 { x 3 } 4 #"});
  EXPECT_EQ(acis::detail::View(model).numbers(model.records[0], 64), (std::vector<double>{1, 2}));
}

TEST(AcisView, ABodyWithoutAUsableTransformHasTheIdentity) {
  const char* transforms[] = {"$-1", "$7", "$0", "$1"};
  for (const char* t : transforms) {
    SCOPED_TRACE(t);
    const acis::Model model = acisSatModel({"700 0 1 0", std::string("body $-1 -1 $-1 $-1 ") + t + " #",
                                            "transform $-1 1 0 0 0 1 0 0 0 1 5 6 #"});
    const auto found = acis::detail::View(model).bodyTransform(0);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->scale, 1);
    EXPECT_EQ(found->translation, (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(found->matrix[1][1], 1);
  }
}

}  // namespace
}  // namespace torv::geom
