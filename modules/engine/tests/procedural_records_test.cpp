/*
 * Tests the xdata encodings of loft, sweep, revolve and primitive records. Writers such as
 * loftValues turn a record into a list of XdataValues led by a version text, and parsers return an
 * optional record, giving nothing for any list that breaks the format. Older versions parse with
 * defaults and are written back in the newest version. Transform functions move a record under a
 * matrix, or return nothing where the record cannot follow it. transformProceduralRecords applies
 * this to the records stored on a Solid3DEntity. Builder helpers make the sample records compared
 * throughout.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "torv/engine/procedural_records.hpp"
#include "torv/engine/solid3d.hpp"

namespace torv::engine {
namespace {

using fixture::near;
using fixture::pi;
using math::Matrix4;
using math::Vector3;
using Values = std::vector<XdataValue>;

// These helpers build text, real and integer values with codes 1000, 1040 and 1070, matching the
// items the writers are expected to produce.
XdataValue text(std::string t) { return {1000, std::move(t)}; }
XdataValue real(double d) { return {1040, d}; }
XdataValue integer(std::int32_t i) { return {1070, i}; }

// A closed unit square at height z with constant width 0.5. The bulge list is left empty when
// withBulges is false, so tests can tell the two forms apart.
ProfileRecord square(double z = 0, bool withBulges = true) {
  ProfileRecord p;
  p.points = {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}};
  if (withBulges) p.bulges = {0, 0.5, 0, -0.25};
  p.closed = true;
  p.constantWidth = 0.5;
  return p;
}

// The second field is derived from the byte count as 8 * bytes - 2. Byte i is 0x5A + 7 i truncated
// to 8 bits, so byte 1 is 0x61 and byte 120 is 0xA2.
EmbeddedEntity someEntity(std::size_t bytes = 3) {
  EmbeddedEntity e{19, static_cast<std::int32_t>(8 * bytes - 2), {}};
  for (std::size_t i = 0; i < bytes; ++i) e.data.push_back(static_cast<std::uint8_t>(0x5A + 7 * i));
  return e;
}

// Only the first of the two sections has an embedded entity. matrix[3] = 7 is read later as a
// translation by 7 in x.
LoftRecord loftOfTwoSections() {
  LoftRecord r;
  r.sections = {square(0), square(5, false)};
  r.sectionEntities = {someEntity(), std::nullopt};
  r.normalOption = 3;
  r.draftAngles = {0.25, 0.5};
  r.draftMagnitudes = {1, 2};
  r.options = {true, false, true, false, true, false, true, false};
  r.matrix[3] = 7;
  return r;
}

SweepRecord sweepOfSquare() {
  SweepRecord r;
  r.profile = square();
  r.pathProfile.points = {{0, 0, 0}, {0, 0, 10}};
  r.secondMatrix[5] = 2;
  r.firstValue = 0.75;
  r.secondValue = 0.125;
  r.isExtrusion = true;
  r.extrusionVector = {0, 0, 10};
  r.extrusionValue = 3;
  r.sweepOption = 1;
  r.sweepFlags = {true, false, false};
  return r;
}

PrimitiveRecord pyramid() {
  PrimitiveRecord r;
  r.kindName = "Pyramid";
  r.origin = {1, 0, 0};
  r.kindFlag = true;
  r.parameters = {{"Height", 10}, {"Inscribed base radius", 2}, {"Number of sides", 5}};
  return r;
}

// A "SWEEP 1" list: profile, path, three matrices and the two values only.
Values sweepOneList() {
  // An empty profile and an empty path each take seven items. The default sweep list is therefore
  // cut to 1 + 7 + 7 + 48 + 2 = 65 items, with the 48 being three 16-value matrices.
  Values v = sweepValues(SweepRecord{});
  v.resize(1 + 7 + 7 + 48 + 2);
  v.front() = text("SWEEP 1");
  return v;
}

// Each writer's output parses back to a record equal to the one written.
TEST(ProceduralRecords, EveryRecordReadsBackAsWritten) {
  EXPECT_EQ(parseLoftRecord(loftValues(loftOfTwoSections())), loftOfTwoSections());
  EXPECT_EQ(parseSweepRecord(sweepValues(sweepOfSquare())), sweepOfSquare());
  EXPECT_EQ(parsePrimitiveRecord(primitiveValues(pyramid())), pyramid());

  RevolveRecord revolve;
  revolve.profile = square();
  // 130 bytes exceed the 120 that fit in one 240-digit text, so the source entity spans more than
  // one hex text.
  revolve.sourceEntity = someEntity(130);
  revolve.axisPoint = {1, 2, 3};
  revolve.axisDirection = {0, 1, 0};
  revolve.angles = {0.5, 2.5};
  revolve.matrix[11] = -4;
  const Values list = revolveValues(revolve);
  EXPECT_EQ(list.front(), text("REVOLVE 1"));
  EXPECT_EQ(parseRevolveRecord(list), revolve);
  // A revolve's list is no sweep's, and the other way round.
  EXPECT_FALSE(parseSweepRecord(list));
  EXPECT_FALSE(parseRevolveRecord(sweepValues(sweepOfSquare())));
}

// A path or guides make the writer emit version "LOFT 2". someEntity(0) checks that an entity with
// no bytes survives the round trip.
TEST(ProceduralRecords, ALoftWithPathAndGuidesReadsBackAsWritten) {
  LoftRecord r = loftOfTwoSections();
  r.guideEntities = {someEntity(1), someEntity(0)};
  r.pathEntity = someEntity(2);
  r.hasPathCurve = true;
  r.pathCurve = square(1);
  r.guideCurves = {square(2), square(3, false)};
  const Values list = loftValues(r);
  EXPECT_EQ(list.front(), text("LOFT 2"));
  EXPECT_EQ(parseLoftRecord(list), r);
}

// The profile starts with three integers, the normal's three reals and the width; the middle
// integer is the point count. Each point then gives x, y, z and a bulge. The second point gets
// bulge 0 because the bulge list is shorter than the point list.
TEST(ProceduralRecords, AProfileIsWrittenItemByItem) {
  ProfileRecord p;
  p.points = {{1, 2, 3}, {4, 5, 6}};
  p.bulges = {0.5};
  p.normal = {0, 1, 0};
  p.constantWidth = 2;
  Values out;
  appendProfileValues(out, p);
  const Values expected = {integer(0), integer(2), integer(1), real(0), real(1), real(0), real(2),
                           real(1),    real(2),    real(3),    real(0.5), real(4), real(5), real(6), real(0)};
  EXPECT_EQ(out, expected);
}

// An entity with no bytes writes a presence of 1 and three 1071 integers, and no text.
TEST(ProceduralRecords, EmbeddedBytesAreWrittenAsHexadecimalTextsOf240Digits) {
  Values none;
  appendEmbeddedEntityValues(none, EmbeddedEntity{18, 0, {}});
  EXPECT_EQ(none, (Values{integer(1), {1071, 18}, {1071, 0}, {1071, 0}}));

  Values out;
  // 121 bytes need 242 digits: one full 240-digit text for 120 bytes, then a 2-digit text for the
  // last byte.
  appendEmbeddedEntityValues(out, someEntity(121));
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(std::get<std::string>(out[4].value).size(), 240u);
  EXPECT_EQ(std::get<std::string>(out[5].value), "A2");  // (0x5A + 7 * 120) mod 256, upper case
  EXPECT_EQ(std::get<std::string>(out[4].value).substr(0, 4), "5A61");

  // An absent entity is only a presence of 0.
  Values absent;
  appendEmbeddedEntityValues(absent, std::nullopt);
  EXPECT_EQ(absent, (Values{integer(0)}));
}

// The lambda places a text before the presence flag, then three 1071 items whose last is the byte
// count, then the given texts. A record counts only if the cursor stayed ok after reading.
TEST(ProceduralRecords, HexadecimalTextIsReadInEitherCaseAndNothingElse) {
  const auto read = [](std::vector<std::string> texts, std::int32_t count) {
    Values v = {text("version"), integer(1), {1071, 19}, {1071, 16}, {1071, count}};
    for (auto& t : texts) v.push_back(text(std::move(t)));
    ValueCursor in(v);
    const std::optional<EmbeddedEntity> e = in.readEmbeddedEntity();
    return in.ok ? e : std::nullopt;
  };
  // Either letter case is read, but a non-hex letter, a space, an odd digit count, too few digits
  // for the count or a huge count with no text all fail.
  EXPECT_EQ(read({"aB", "0f"}, 2)->data, (std::vector<std::uint8_t>{0xAB, 0x0F}));
  EXPECT_FALSE(read({"AG"}, 1));
  EXPECT_FALSE(read({"A 0F"}, 2));
  EXPECT_FALSE(read({"ABC"}, 1));
  EXPECT_FALSE(read({"AB"}, 2));
  EXPECT_FALSE(read({}, 16777217));
}

TEST(ProceduralRecords, ListsThatBreakTheirFormatGiveNoRecord) {
  // withItem replaces one item of a copy. Index 2 of a sweep list is the profile's point count,
  // index 5 a real of the profile, and index 1 of a loft list its section count.
  const auto withItem = [](Values v, std::size_t at, XdataValue item) {
    v[at] = std::move(item);
    return v;
  };
  const Values sweep = sweepValues(sweepOfSquare());
  const Values loft = loftValues(loftOfTwoSections());
  const struct {
    Values list;
    bool (*parses)(const Values&);
    const char* says;
  } cases[] = {
      {withItem(sweep, 0, integer(3)), [](const Values& v) { return parseSweepRecord(v).has_value(); },
       "a sweep list led by an integer"},
      {withItem(sweep, 0, text("SWEEP 4")), [](const Values& v) { return parseSweepRecord(v).has_value(); },
       "an unknown sweep version"},
      {withItem(sweep, 2, integer(100001)), [](const Values& v) { return parseSweepRecord(v).has_value(); },
       "a profile of 100001 points"},
      {withItem(sweep, 2, integer(40)), [](const Values& v) { return parseSweepRecord(v).has_value(); },
       "a profile of more points than the list holds"},
      {withItem(sweep, 5, integer(0)), [](const Values& v) { return parseSweepRecord(v).has_value(); },
       "an integer where a real belongs"},
      {Values(sweep.begin(), sweep.end() - 1), [](const Values& v) { return parseSweepRecord(v).has_value(); },
       "a sweep list cut short"},
      {withItem(loft, 1, integer(4097)), [](const Values& v) { return parseLoftRecord(v).has_value(); },
       "4097 sections"},
      {withItem(loft, 1, integer(-1)), [](const Values& v) { return parseLoftRecord(v).has_value(); },
       "a negative section count"},
      {withItem(loft, 1, real(2)), [](const Values& v) { return parseLoftRecord(v).has_value(); },
       "a section count that is no integer"},
      {Values{text("LOFT 2")}, [](const Values& v) { return parseLoftRecord(v).has_value(); },
       "a loft list of one item"},
      {withItem(loft, 0, text("LOFT 3")), [](const Values& v) { return parseLoftRecord(v).has_value(); },
       "an unknown loft version"},
      {withItem(revolveValues({}), 0, text("REVOLVE 2")),
       [](const Values& v) { return parseRevolveRecord(v).has_value(); }, "an unknown revolve version"},
  };
  // SCOPED_TRACE labels each failure with the case's description.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    EXPECT_FALSE(c.parses(c.list));
  }
}

// With no parameters a primitive list has exactly eleven items. Each parameter adds a text name
// followed by a real value.
TEST(ProceduralRecords, APrimitiveListNeedsElevenItemsThenWholePairs) {
  PrimitiveRecord bare = pyramid();
  bare.parameters.clear();
  const Values eleven = primitiveValues(bare);
  ASSERT_EQ(eleven.size(), 11u);
  EXPECT_EQ(parsePrimitiveRecord(eleven), bare);

  // A lone name, a value before its name, ten items or a real at index 10 each make the parse
  // fail.
  Values twelve = eleven;
  twelve.push_back(text("Height"));
  EXPECT_FALSE(parsePrimitiveRecord(twelve));
  Values swapped = eleven;
  swapped.push_back(real(1));
  swapped.push_back(text("Height"));
  EXPECT_FALSE(parsePrimitiveRecord(swapped));
  EXPECT_FALSE(parsePrimitiveRecord(Values(eleven.begin(), eleven.end() - 1)));
  Values realFlag = eleven;
  realFlag[10] = real(1);
  EXPECT_FALSE(parsePrimitiveRecord(realFlag));
}

// The 65-item "SWEEP 1" list gets defaults: no extrusion, option 2 and flags {false, false, true}.
// Written back it becomes "SWEEP 3", ending with the option 2 and then 4 for those flags.
TEST(ProceduralRecords, ASweepOneListTakesTheDefaultsAndIsWrittenBackAsSweepThree) {
  const std::optional<SweepRecord> r = parseSweepRecord(sweepOneList());
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->isExtrusion);
  EXPECT_EQ(r->sweepOption, 2);
  EXPECT_EQ(r->sweepFlags, (std::array<bool, 3>{false, false, true}));
  const Values back = sweepValues(*r);
  EXPECT_EQ(back.front(), text("SWEEP 3"));
  EXPECT_EQ(back[back.size() - 2], integer(2));
  EXPECT_EQ(back.back(), integer(4));

  // A "SWEEP 2" list ends after the source entity.
  Values two = sweepValues(sweepOfSquare());
  // Dropping the last two items and relabelling gives a "SWEEP 2" list. It keeps its extrusion but
  // takes option 2 by default.
  two.resize(two.size() - 2);
  two.front() = text("SWEEP 2");
  const std::optional<SweepRecord> second = parseSweepRecord(two);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->isExtrusion);
  EXPECT_EQ(second->sweepOption, 2);
}

TEST(ProceduralRecords, ALoftOneListHasNoCurvesAndAPathFlagOfTwoReadsNone) {
  Values one = loftValues(loftOfTwoSections());
  one.resize(one.size() - 2);  // no path-curve flag, no guide-curve count
  one.front() = text("LOFT 1");
  const std::optional<LoftRecord> first = parseLoftRecord(one);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->hasPathCurve);
  EXPECT_TRUE(first->guideCurves.empty());
  EXPECT_EQ(first->sections, loftOfTwoSections().sections);

  // The path-curve flag is the second-last item. Replacing it with 2 still leaves the record with
  // no path curve.
  Values two = loftValues(loftOfTwoSections());
  two[two.size() - 2] = integer(2);
  const std::optional<LoftRecord> second = parseLoftRecord(two);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->hasPathCurve);
}

// An empty loft writes its guide count as item 2. Raising it to 2 and inserting one presence of 0
// and one full entity reads back a single guide, since the absent one is skipped.
TEST(ProceduralRecords, AGuideEntityOfPresenceZeroIsSkipped) {
  LoftRecord r;
  Values v = loftValues(r);
  // After the version and the section count 0: the guide count.
  ASSERT_EQ(v[2], integer(0));
  v[2] = integer(2);
  v.insert(v.begin() + 3, integer(0));
  Values guide;
  appendEmbeddedEntityValues(guide, someEntity());
  v.insert(v.begin() + 4, guide.begin(), guide.end());
  const std::optional<LoftRecord> read = parseLoftRecord(v);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->guideEntities, (std::vector<EmbeddedEntity>{someEntity()}));
}

// A quarter turn about z maps the pyramid origin (1,0,0) and its x axis to (0,1,0), and leaves the
// named parameters as they are.
TEST(ProceduralTransforms, ARotationAboutZMovesEveryRecord) {
  const Matrix4 turn = Matrix4::rotationZ(pi / 2);
  const std::optional<PrimitiveRecord> primitive = transformPrimitiveRecord(pyramid(), turn);
  ASSERT_TRUE(primitive);
  EXPECT_TRUE(near(primitive->origin, {0, 1, 0}, 1e-15));
  EXPECT_TRUE(near(primitive->xAxis, {0, 1, 0}, 1e-15));
  EXPECT_EQ(primitive->parameters, pyramid().parameters);

  // The profile corner (1,0,0) goes to (0,1,0). A rotation keeps bulges, and the z extrusion
  // vector is unchanged.
  const std::optional<SweepRecord> sweep = transformSweepRecord(sweepOfSquare(), turn);
  ASSERT_TRUE(sweep);
  EXPECT_TRUE(near(sweep->profile.points[1], {0, 1, 0}, 1e-15));
  EXPECT_EQ(sweep->profile.bulges, square().bulges);
  EXPECT_TRUE(near(sweep->extrusionVector, {0, 0, 10}, 1e-15));
  EXPECT_NEAR(sweep->matrix[4], 1, 1e-15);  // row 1, column 0: x now points along y

  LoftRecord plainLoft = loftOfTwoSections();
  // The section corner (1,0,5) goes to (0,1,5). The first section's embedded entity is not carried
  // over.
  const std::optional<LoftRecord> loft = transformLoftRecord(plainLoft, turn);
  ASSERT_TRUE(loft);
  EXPECT_TRUE(near(loft->sections[1].points[1], {0, 1, 5}, 1e-15));
  EXPECT_FALSE(loft->sectionEntities[0]);
  // The loft's matrix was a translation by x 7; now by y 7.
  EXPECT_NEAR(loft->matrix[3], 0, 1e-14);
  EXPECT_NEAR(loft->matrix[7], 7, 1e-14);

  RevolveRecord revolve;
  revolve.profile = square();
  revolve.axisPoint = {2, 0, 0};
  revolve.axisDirection = {1, 0, 0};
  revolve.angles = {0, pi};
  // Scaling by 3 and turning maps the axis point (2,0,0) to (0,6,0). The axis direction stays a
  // unit vector and the angles do not change.
  const std::optional<RevolveRecord> turned = transformRevolveRecord(revolve, turn * Matrix4::scaling(3));
  ASSERT_TRUE(turned);
  EXPECT_TRUE(near(turned->axisPoint, {0, 6, 0}, 1e-14));
  EXPECT_TRUE(near(turned->axisDirection, {0, 1, 0}, 1e-15));
  EXPECT_EQ(turned->angles, revolve.angles);
}

// Height 10 and radius 2 double to 20 and 4, but the side count stays 5 and the x axis stays a
// unit vector.
TEST(ProceduralTransforms, AScaleByTwoDoublesLengthsButNotCounts) {
  const Matrix4 twice = Matrix4::scaling(2);
  const std::optional<PrimitiveRecord> primitive = transformPrimitiveRecord(pyramid(), twice);
  ASSERT_TRUE(primitive);
  EXPECT_EQ(primitive->parameters,
            (std::vector<std::pair<std::string, double>>{{"Height", 20}, {"Inscribed base radius", 4},
                                                         {"Number of sides", 5}}));
  EXPECT_EQ(primitive->xAxis, (Vector3{1, 0, 0}));
  // The width 0.5 becomes 1 and the extrusion vector doubles, while the normal and the extrusion
  // value 3 stay the same.
  const std::optional<SweepRecord> sweep = transformSweepRecord(sweepOfSquare(), twice);
  ASSERT_TRUE(sweep);
  EXPECT_EQ(sweep->profile.constantWidth, 1);
  EXPECT_EQ(sweep->profile.normal, (Vector3{0, 0, 1}));
  EXPECT_EQ(sweep->extrusionVector, (Vector3{0, 0, 20}));
  EXPECT_EQ(sweep->extrusionValue, 3);
}

// For a mirror, a non-uniform scale, a shear or a zero scale, every record kind transforms to
// nothing. The one exception is a loft with no sections, which comes back equal to itself.
TEST(ProceduralTransforms, OnlyNonMirroringSimilaritiesAreFollowed) {
  Matrix4 shear;
  shear.at(0, 1) = 0.5;
  const struct {
    Matrix4 m;
    const char* says;
  } cases[] = {
      {Matrix4::scaling({-1, 1, 1}), "a mirror"},
      {Matrix4::scaling({1, 2, 1}), "a non-uniform scale"},
      {shear, "a shear"},
      {Matrix4::scaling(0), "a zero scale"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    EXPECT_FALSE(transformPrimitiveRecord(pyramid(), c.m));
    EXPECT_FALSE(transformSweepRecord(sweepOfSquare(), c.m));
    EXPECT_FALSE(transformLoftRecord(loftOfTwoSections(), c.m));
    EXPECT_FALSE(transformRevolveRecord(RevolveRecord{}, c.m));
    // A loft without sections has nothing to move and stays as it is.
    EXPECT_EQ(transformLoftRecord(LoftRecord{}, c.m), LoftRecord{});
  }
}

// Any guide entity, guide curve, path entity or path-curve flag makes the loft transform fail,
// even for the identity.
TEST(ProceduralTransforms, ALoftWithAGuideOrPathCannotFollowEvenTheIdentity) {
  for (int spoil = 0; spoil < 4; ++spoil) {
    SCOPED_TRACE(spoil);
    LoftRecord r = loftOfTwoSections();
    if (spoil == 0) r.guideEntities = {someEntity()};
    if (spoil == 1) r.guideCurves = {square()};
    if (spoil == 2) r.pathEntity = someEntity();
    if (spoil == 3) r.hasPathCurve = true;
    EXPECT_FALSE(transformLoftRecord(r, Matrix4::identity()));
  }
}

// After a move the sweep no longer holds its source entity, since the moved profile stands for it.
// With no profile points to stand for it, the transform gives nothing.
TEST(ProceduralTransforms, ASourceEntityIsDroppedWhenAProfileStandsForIt) {
  SweepRecord r = sweepOfSquare();
  r.sourceEntity = someEntity();
  const std::optional<SweepRecord> moved = transformSweepRecord(r, Matrix4::translation({1, 0, 0}));
  ASSERT_TRUE(moved);
  EXPECT_FALSE(moved->sourceEntity);
  r.profile.points.clear();
  EXPECT_FALSE(transformSweepRecord(r, Matrix4::translation({1, 0, 0})));
}

// A turn by pi moves the pyramid origin from (1,0,0) to (-1,0,0) and rewrites the old sweep list
// as "SWEEP 3".
TEST(ProceduralTransforms, AnEntitysRecordsAreMovedRewrittenOrRemoved) {
  Solid3DEntity solid;
  solid.setPrimitiveRecord(pyramid());
  LoftRecord bare;
  solid.setLoftRecord(bare);
  solid.setXdata(kSweepApplication, sweepOneList());
  transformProceduralRecords(solid, Matrix4::rotationZ(pi));
  ASSERT_TRUE(solid.primitiveRecord());
  EXPECT_TRUE(near(solid.primitiveRecord()->origin, {-1, 0, 0}, 1e-15));
  // An older list comes back in the newest version.
  EXPECT_EQ(solid.xdata(kSweepApplication)->front(), text("SWEEP 3"));

  // A mirror removes the primitive record and the sweep list. The bare loft stays, matching the
  // rule for a loft without sections.
  transformProceduralRecords(solid, Matrix4::scaling({-1, 1, 1}));
  EXPECT_FALSE(solid.primitiveRecord());
  EXPECT_EQ(solid.xdata(kPrimitiveApplication), nullptr);
  EXPECT_EQ(solid.xdata(kSweepApplication), nullptr);
  EXPECT_EQ(solid.loftRecord(), bare);
}

}  // namespace
}  // namespace torv::engine
