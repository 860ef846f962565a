/*
 * Checks the ACIS readers. parseSab turns binary data built with AcisSab into a Model of typed
 * records, their tokens and their byte offsets. summarizeAcis and modelFrame take SAB bytes and
 * SAT text lines and report face, edge and vertex counts, point bounds and the first body's
 * transform as a 4×4 frame. The binary cases fix the byte layout exactly, so their offsets are
 * worked from the builder's sizes: a bare tag is one byte, an integer or pointer is five, and an
 * identifier is two bytes plus its text.
 */
#include <gtest/gtest.h>

#include "acis_sab_builder.hpp"
#include "torv/geom/acis.hpp"

namespace torv::geom {
namespace {

using acis::TokenKind;
using testing::AcisSab;

TEST(AcisSab, OneBodyRecordWithTagsKept) {
  // The header is the 15-byte signature plus four 4-byte integers, 31 bytes in all, so the first
  // record begins at offset 31.
  const AcisSab sab = AcisSab::withHeader(21200).body().endMarker();
  acis::Model model;
  ASSERT_TRUE(acis::parseSab(model, sab.bytes));
  EXPECT_TRUE(model.binary);
  EXPECT_EQ(model.version, 21200);
  ASSERT_EQ(model.records.size(), 1u);
  const acis::Record& body = model.records[0];
  EXPECT_EQ(body.type, "body");
  // The type identifier is not kept as a token; the six tokens are the attribute pointer, the
  // integer and the four pointers that follow.
  ASSERT_EQ(body.tokens.size(), 6u);
  EXPECT_EQ(body.tokens[1].kind, TokenKind::Number);
  EXPECT_EQ(body.tokens[1].tag, 4);
  EXPECT_EQ(body.tokens[1].number, -1);
  EXPECT_EQ(body.tokens[3].kind, TokenKind::Pointer);
  EXPECT_EQ(body.tokens[3].pointer, 1);
  EXPECT_EQ(body.tokens[3].tag, 12);
  EXPECT_EQ(model.headerTokens, 3);
  EXPECT_EQ(model.recordsBegin, 31);
  EXPECT_EQ(body.begin, 31);
  // "body" takes 6 bytes (tag, length byte, four letters), the six tagged values take 5 bytes each
  // and the terminator takes 1, so the record ends at 31 + 37 = 68.
  EXPECT_EQ(body.end, 31 + 6 + 5 * 6 + 1);
  EXPECT_EQ(model.recordsEnd, body.end);
  // The model holds the whole input, header and end marker included, not just the record bytes.
  EXPECT_EQ(model.bytes, sab.bytes);
}

// Every case must make parseSab return false; what names the failing case. For example, "a length
// past the end" declares 1000 bytes with two present, "thirty bytes" is one short of the 31-byte
// header, and "a huge length" gives -1 as a 4-byte length.
TEST(AcisSab, DamagedOrIncompleteDataFail) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"no record", AcisSab::withHeader(21200).bytes},
      {"only the end marker", AcisSab::withHeader(21200).endMarker().bytes},
      {"no end marker", AcisSab::withHeader(21200).body().bytes},
      {"tag 24", AcisSab::withHeader(21200).identifier("body").tag(24).terminator().endMarker().bytes},
      {"tag 0", AcisSab::withHeader(21200).identifier("body").tag(0).terminator().endMarker().bytes},
      {"tag 1", AcisSab::withHeader(21200).identifier("body").tag(1).terminator().endMarker().bytes},
      {"a length past the end", AcisSab::withHeader(21200).identifier("body").tag(18).int32(1000).raw("ab").bytes},
      {"a huge length", AcisSab::withHeader(21200).identifier("body").tag(9).int32(-1).raw("ab").bytes},
      {"a cut double", AcisSab::withHeader(21200).identifier("body").tag(19).float64(1).float64(2).bytes},
      {"a cut identifier", AcisSab::withHeader(21200).tag(13).byte(9).raw("bod").bytes},
      {"the marker inside a record", AcisSab::withHeader(21200).identifier("body").endMarker().bytes},
      {"thirty bytes", AcisSab{}.raw("ACIS BinaryFile").int32(7).int32(0).int32(0).raw("abc").bytes},
      {"thirteen bytes", AcisSab{}.raw("ASM BinaryFil").bytes},
      {"another signature", AcisSab{}.raw("ACIS BinaryFilX").int32(1).int32(0).int32(0).int32(0).body().endMarker().bytes},
  };
  for (const auto& c : cases) {
    acis::Model model;
    EXPECT_FALSE(acis::parseSab(model, c.bytes)) << c.what;
  }
}

// "ASM BinaryFile4" is 15 bytes like the ACIS signature, and the data ends with the chain
// End-of-ASM-data.
TEST(AcisSab, AnAsmSignatureTakesAnyFifteenthByte) {
  AcisSab sab;
  sab.raw("ASM BinaryFile4").int32(22300).int32(0).int32(0).int32(0).body().endMarker("ASM");
  acis::Model model;
  ASSERT_TRUE(acis::parseSab(model, sab.bytes));
  EXPECT_EQ(model.version, 22300);
  EXPECT_EQ(model.records.size(), 1u);
}

TEST(AcisSab, EveryTagBecomesItsTokens) {
  AcisSab sab = AcisSab::withHeader(700);
  // Tag 2 reads one signed byte, so 0xFE gives -2. Tag 3 reads two little-endian bytes, so 00 80
  // gives 0x8000, which is -32768. Tag 5 reads a 4-byte float.
  sab.identifier("thing").tag(2).byte(0xFE).tag(3).byte(0x00).byte(0x80).integer(-7).tag(5);
  sab.bytes.insert(sab.bytes.end(), {0x00, 0x00, 0xC0, 0x3F});  // 1.5f
  // Tag 7 has a one-byte length and tag 8 a two-byte length (here 2, then "de"). Tags 9 and 18 on
  // the next line have 4-byte lengths, and 18 with length 0 gives an empty string.
  sab.number(2.25).tag(23).float64(-3).enumeration(2).text(7, "abc").tag(8).byte(2).byte(0).raw("de");
  // Tags 10 and 11 become the words T and F. The sub-identifier "exact" and the identifier
  // "spl_sur" join with a hyphen into one Word carrying tag 13.
  sab.tag(9).int32(1).raw("f").tag(18).int32(0).tag(10).tag(11).pointer(-1).tag(15).sub("exact").identifier("spl_sur");
  // Tags 19 and 20 each give three Number tokens carrying that tag, and tag 22 followed by two
  // doubles gives two.
  sab.tag(16).triple(19, 1, 2, 3).triple(20, 4, 5, 6).tag(22).float64(7).float64(8).terminator();
  sab.integer(99).terminator();  // dropped between records
  sab.endMarker();
  acis::Model model;
  ASSERT_TRUE(acis::parseSab(model, sab.bytes));
  ASSERT_EQ(model.records.size(), 1u);
  const auto& t = model.records[0].tokens;
  const struct {
    TokenKind kind;
    std::uint8_t tag;
    double number;
    const char* text;
  } expected[] = {
      {TokenKind::Number, 2, -2, ""},        {TokenKind::Number, 3, -32768, ""},
      {TokenKind::Number, 4, -7, ""},        {TokenKind::Number, 5, 1.5, ""},
      {TokenKind::Number, 6, 2.25, ""},      {TokenKind::Number, 23, -3, ""},
      {TokenKind::Number, 21, 2, ""},        {TokenKind::String, 7, 0, "abc"},
      {TokenKind::String, 8, 0, "de"},       {TokenKind::String, 9, 0, "f"},
      {TokenKind::String, 18, 0, ""},        {TokenKind::Word, 10, 0, "T"},
      {TokenKind::Word, 11, 0, "F"},         {TokenKind::Pointer, 12, 0, ""},
      {TokenKind::SubtypeBegin, 15, 0, ""},  {TokenKind::Word, 13, 0, "exact-spl_sur"},
      {TokenKind::SubtypeEnd, 16, 0, ""},    {TokenKind::Number, 19, 1, ""},
      {TokenKind::Number, 19, 2, ""},        {TokenKind::Number, 19, 3, ""},
      {TokenKind::Number, 20, 4, ""},        {TokenKind::Number, 20, 5, ""},
      {TokenKind::Number, 20, 6, ""},        {TokenKind::Number, 22, 7, ""},
      {TokenKind::Number, 22, 8, ""},
  };
  // There are 25 tokens: one for each scalar, string, word, pointer and brace, three per triple
  // and two for tag 22.
  ASSERT_EQ(t.size(), std::size(expected));
  for (std::size_t i = 0; i < t.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t[i].kind, expected[i].kind);
    EXPECT_EQ(t[i].tag, expected[i].tag);
    EXPECT_EQ(t[i].text, expected[i].text);
    if (t[i].kind == TokenKind::Number) {
      EXPECT_EQ(t[i].number, expected[i].number);
    }
  }
  // Only the tokens from tags 10 and 11 carry truth; token 13 is the pointer.
  EXPECT_TRUE(t[11].truth);
  EXPECT_FALSE(t[12].truth);
  EXPECT_EQ(t[13].pointer, -1);
}

TEST(AcisSab, AChainedTypeStartsAtItsFirstPiece) {
  AcisSab sab = AcisSab::withHeader(700).body();
  // This offset is taken before the chain is written, so it is the position of the
  // sub-identifier's tag byte.
  const std::size_t chainAt = sab.bytes.size();
  sab.sub("tcoedge").identifier("coedge").pointer(-1).terminator().endMarker();
  acis::Model model;
  ASSERT_TRUE(acis::parseSab(model, sab.bytes));
  ASSERT_EQ(model.records.size(), 2u);
  EXPECT_EQ(model.records[1].type, "tcoedge-coedge");
  // The record begins at its first piece, "tcoedge", not at the identifier "coedge".
  EXPECT_EQ(model.records[1].begin, std::int64_t(chainAt));
  EXPECT_EQ(model.recordsEnd, model.records[1].end);
}

TEST(AcisSummary, CountsBoundsAndTheFirstBodysFrame) {
  const std::vector<std::string> lines = {
      "700 0 1 0",
      "body $-1 -1 $-1 $-1 $2 #",
      "body $-1 -1 $-1 $-1 $-1 #",
      "transform $-1 -1 0 1 0 -1 0 0 0 0 1 5 6 7 2 rotate no_reflect no_shear #",
      "face $-1 -1 # face $-1 -1 # edge $-1 -1 # tedge-edge $-1 -1 # vertex $-1 -1 # tvertex-vertex $-1 -1 #",
      "point $-1 -1 1 -2 3 # point $-1 -1 -4 5 0 # point $-1 -1 9 #",
      "End-of-ACIS-data"};
  // With no bytes, the text lines are read. Records count from 0 after the header line, so the
  // first body's $2 names the transform.
  const auto summary = acis::summarizeAcis({}, lines);
  ASSERT_TRUE(summary);
  // Both face records count; "edge" and "tedge-edge" both count as edges, and "vertex" and
  // "tvertex-vertex" both count as vertices.
  EXPECT_EQ(summary->faces, 2);
  EXPECT_EQ(summary->edges, 2);
  EXPECT_EQ(summary->vertices, 2);
  // Bounds come from (1,-2,3) and (-4,5,0); the point with only the coordinate 9 does not enter
  // them, as upper.x stays 1.
  EXPECT_EQ(summary->lower.x, -4);
  EXPECT_EQ(summary->lower.y, -2);
  EXPECT_EQ(summary->lower.z, 0);
  EXPECT_EQ(summary->upper.x, 1);
  EXPECT_EQ(summary->upper.y, 5);
  EXPECT_EQ(summary->upper.z, 3);
  // Row 0 of the matrix, scaled, is column 0; the translation is not scaled.
  EXPECT_EQ(summary->frame.at(0, 0), 0);
  // Row 0 (0 1 0) times scale 2 gives column 0 (0,2,0), and row 1 (-1 0 0) gives column 1
  // (-2,0,0). The translation (5,6,7) fills column 3 unscaled.
  EXPECT_EQ(summary->frame.at(1, 0), 2);
  EXPECT_EQ(summary->frame.at(0, 1), -2);
  EXPECT_EQ(summary->frame.at(2, 2), 2);
  EXPECT_EQ(summary->frame.at(0, 3), 5);
  EXPECT_EQ(summary->frame.at(2, 3), 7);
  EXPECT_EQ(summary->frame.at(3, 3), 1);
}

TEST(AcisSummary, SabFirstThenSatAndNothingWithoutABody) {
  const AcisSab sab = AcisSab::withHeader(21200).body().endMarker();
  const std::vector<std::string> withPoint = {"700 0 1 0", "body $-1 -1 $-1 $-1 $-1 #", "point $-1 -1 1 1 1 #"};
  // SAB bytes that parse are used ahead of the text lines.
  auto summary = acis::summarizeAcis(sab.bytes, withPoint);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->upper.x, 0);  // the SAB model has no points
  // Three bytes do not parse as SAB, so the text lines are used instead.
  summary = acis::summarizeAcis({1, 2, 3}, withPoint);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->upper.x, 1);
  // Nothing is returned with no usable data, or with text that has no body record.
  EXPECT_FALSE(acis::summarizeAcis({1, 2, 3}, {}));
  EXPECT_FALSE(acis::summarizeAcis({}, {"700 0 1 0", "point $-1 -1 1 1 1 #"}));
  EXPECT_FALSE(acis::summarizeAcis({}, {}));
}

TEST(AcisModelFrame, IdentityWithoutABodyAndNothingForAShortTransform) {
  const std::vector<std::string> noBody = {"700 0 1 0", "face $-1 #", "point $-1 1 2 3 #"};
  // Without a body the frame is the identity, but counts and bounds are still filled in.
  auto frame = acis::modelFrame({}, noBody);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->frame == math::Matrix4::identity());
  EXPECT_EQ(frame->faces, 1);
  EXPECT_EQ(frame->upper.z, 3);
  const std::vector<std::string> shortTransform = {"700 0 1 0", "body $-1 -1 $-1 $-1 $1 #",
                                                   "transform $-1 -1 0 1 0 -1 0 0 #"};
  // A transform with only six numbers makes the whole call return nothing.
  EXPECT_FALSE(acis::modelFrame({}, shortTransform));
  const std::vector<std::string> noTransform = {"700 0 1 0", "body $-1 -1 $-1 $-1 $-1 #"};
  // A body whose transform pointer is -1 gives the identity.
  ASSERT_TRUE(acis::modelFrame({}, noTransform));
  EXPECT_TRUE(acis::modelFrame({}, noTransform)->frame == math::Matrix4::identity());
}

TEST(AcisModelFrame, BinaryDataWhenPresentElseTheText) {
  const std::vector<std::string> withPoint = {"700 0 1 0", "body $-1 -1 $-1 $-1 $-1 #", "point $-1 -1 1 1 1 #"};
  // Unlike summarizeAcis, modelFrame does not fall back to the text: non-empty bytes that fail to
  // parse give nothing.
  EXPECT_FALSE(acis::modelFrame({1, 2, 3}, withPoint));
  const AcisSab sab = AcisSab::withHeader(21200).body().endMarker();
  auto frame = acis::modelFrame(sab.bytes, withPoint);
  ASSERT_TRUE(frame);
  // The SAB model has no points, so the bounds stay at 0.
  EXPECT_EQ(frame->upper.x, 0);
  frame = acis::modelFrame({}, withPoint);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->upper.x, 1);
  EXPECT_FALSE(acis::modelFrame({}, {}));
}

}  // namespace
}  // namespace torv::geom
