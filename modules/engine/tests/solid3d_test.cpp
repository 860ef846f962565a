/*
 * Tests for Solid3DEntity. They cover its defaults, the lazy body() that caches errors as well as
 * bodies, setBody refusing bodies or passing on writer errors without changing anything, and
 * setAcisData renewing the guid and clearing caches. Further tests cover the guid generator,
 * transforms that move the wireframe, cached body and records, clones that share caches, and
 * bounds, grips and nearest points taken from the wireframe. unreadableSab, unitBox, lineBody and
 * offsetSheet supply data the reader refuses, a solid, a body with no solid or sheet, and a sheet
 * the writer refuses. solidWithData builds one solid carrying all of these fields, and isGuidText
 * checks the braced UUID layout.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pnt.hxx>

#include "fixtures.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/engine/ocs.hpp"
#include "torv/engine/procedural_records.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/geom/acis.hpp"
#include "torv/geom/primitives.hpp"

namespace torv::engine {
namespace {

using fixture::near;
using fixture::pi;
using math::Matrix4;
using math::Vector2;
using math::Vector3;

// Eight text bytes that the geometry reader refuses with code notAcis.
const std::vector<std::uint8_t> unreadableSab = {'n', 'o', 't', ' ', 'A', 'C', 'I', 'S'};

geom::Body unitBox() { return core::valueOf(geom::makeBox(geom::Frame{}, 1, 1, 1)); }

// A single edge, with no solid or sheet, so setBody refuses it.
geom::Body lineBody() { return geom::Body(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge()); }

// A sheet on an offset surface, which the ACIS writer refuses.
geom::Body offsetSheet() {
  // A plane offset by 1, trimmed to [0, 1] x [0, 1] with tolerance 1e-7.
  const Handle(Geom_Surface) offset = new Geom_OffsetSurface(new Geom_Plane(gp::XOY()), 1);
  return geom::Body(BRepBuilderAPI_MakeFace(offset, 0, 1, 0, 1, 1e-7).Face());
}

// A solid that holds data (which the geometry layer cannot read), a
// wireframe, a guid and a primitive record.
std::unique_ptr<Solid3DEntity> solidWithData() {
  // Kind Region and modeler version 7 make it possible to tell later whether a refused setBody
  // changed anything.
  auto solid = std::make_unique<Solid3DEntity>(SolidKind::Region, unreadableSab, std::vector<std::string>{}, 7);
  solid->wireframe = {{{0, 0, 0}, {1, 0, 0}}};
  solid->guid = newGuidText();
  PrimitiveRecord box;
  box.kindName = "Box";
  box.origin = {1, 0, 0};
  box.parameters = {{"Length", 2}};
  solid->setPrimitiveRecord(box);
  return solid;
}

::testing::AssertionResult isGuidText(const std::string& guid) {
  if (guid.size() != 38 || guid.front() != '{' || guid.back() != '}')
    return ::testing::AssertionFailure() << guid << " is not 38 braced characters";
  for (std::size_t i = 1; i < 37; ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    const char c = guid[i];
    if (dash ? c != '-' : !(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f')))
      return ::testing::AssertionFailure() << guid << " has " << c << " at " << i;
  }
  if (guid[15] != '4') return ::testing::AssertionFailure() << guid << " is not of version 4";
  if (std::string("89ab").find(guid[20]) == std::string::npos)
    return ::testing::AssertionFailure() << guid << " is not of variant 1";
  return ::testing::AssertionSuccess();
}

TEST(Solid3D, ANewSolidHasTheListedDefaults) {
  const Solid3DEntity solid;
  EXPECT_EQ(solid.type(), EntityType::Solid3D);
  EXPECT_EQ(solid.kind, SolidKind::Solid3D);
  EXPECT_TRUE(solid.sab.empty() && solid.sat.empty());
  EXPECT_EQ(solid.modelerVersion, 1);
  EXPECT_TRUE(solid.guid.empty());
  EXPECT_FALSE(solid.hasHistory);
  EXPECT_EQ(solid.surface.className, "SURFACE");
  EXPECT_EQ(solid.surface.u, 6);
  EXPECT_EQ(solid.surface.v, 6);
  EXPECT_TRUE(solid.surface.fields.empty());
  EXPECT_EQ(solid.isolineCacheDensity, 4);
  EXPECT_FALSE(solid.bodyCache);
}

TEST(Solid3D, ASolidWithoutDataHasNoBodyAndKeepsThatAnswer) {
  const Solid3DEntity solid;
  const core::Result<geom::Body>& first = solid.body();
  ASSERT_TRUE(core::isError(first));
  EXPECT_EQ(core::errorOf(first).code, core::code::refused);
  EXPECT_EQ(core::errorOf(first).message, "The solid has no ACIS model");
  // The second call returns the same object, so even the error is computed only once.
  EXPECT_EQ(&solid.body(), &first);
}

TEST(Solid3D, DataTheReaderRefusesAreCachedUntilTheDataChange) {
  Solid3DEntity solid(SolidKind::Solid3D, unreadableSab, {}, 1);
  const core::Result<geom::Body>& first = solid.body();
  ASSERT_TRUE(core::isError(first));
  EXPECT_EQ(core::errorOf(first).code, core::code::notAcis);
  EXPECT_EQ(core::errorOf(first).message, "not an ACIS model");
  const auto cached = solid.bodyCache;
  // body() returns the object held in bodyCache. setAcisData then drops it, and the next call
  // reads the new, empty data.
  EXPECT_EQ(&solid.body(), cached.get());
  solid.setAcisData({}, {}, 1);
  EXPECT_FALSE(solid.bodyCache);
  EXPECT_EQ(core::errorOf(solid.body()).message, "The solid has no ACIS model");
}

TEST(Solid3D, ABodyWithoutSolidsOrSheetsIsRefusedAndChangesNothing) {
  // An empty body and an edge-only body are both refused. Data, kind, primitive record and
  // revision all stay as they were.
  const geom::Body bodies[] = {geom::Body{}, lineBody()};
  for (const geom::Body& body : bodies) {
    auto solid = solidWithData();
    const std::uint64_t revision = solid->revision;
    const auto result = solid->setBody(body);
    ASSERT_TRUE(core::isError(result));
    EXPECT_EQ(core::errorOf(result).code, core::code::refused);
    EXPECT_EQ(core::errorOf(result).message, "A 3D solid needs a solid or surface body");
    EXPECT_EQ(solid->sab, unreadableSab);
    EXPECT_EQ(solid->kind, SolidKind::Region);
    EXPECT_TRUE(solid->primitiveRecord());
    EXPECT_EQ(solid->revision, revision);
  }
}

TEST(Solid3D, AWriterFailureIsReturnedUnchangedAndChangesNothing) {
  auto solid = solidWithData();
  const std::string guid = solid->guid;
  const geom::Body sheet = offsetSheet();
  // The writer is called directly to get the error setBody must pass on with the same code and
  // message.
  const auto expected = geom::acis::fromBody(sheet);
  ASSERT_TRUE(core::isError(expected));
  const auto result = solid->setBody(sheet);
  ASSERT_TRUE(core::isError(result));
  EXPECT_EQ(core::errorOf(result).code, core::errorOf(expected).code);
  EXPECT_EQ(core::errorOf(result).message, core::errorOf(expected).message);
  EXPECT_EQ(solid->sab, unreadableSab);
  EXPECT_EQ(solid->guid, guid);
  EXPECT_TRUE(solid->primitiveRecord());
}

TEST(Solid3D, NewDataRenewAGuidAndTakeANewRevision) {
  Solid3DEntity solid;
  // Text lines that do not convert are kept in sat, and sab stays empty. A guid that was empty
  // stays empty.
  solid.setAcisData({}, {"700 0 1 0", "body $-1 $-1 $-1 $-1 #"}, 21800);
  // Lines that do not convert stay as lines.
  EXPECT_TRUE(solid.sab.empty());
  EXPECT_EQ(solid.sat.size(), 2u);
  EXPECT_EQ(solid.modelerVersion, 21800);
  EXPECT_TRUE(solid.guid.empty());

  solid.guid = "{kept-from-a-file}";
  solid.isolineCache = std::make_shared<const Solid3DEntity::Wireframe>();
  const std::uint64_t revision = solid.revision;
  // Once a guid exists, new data replaces it with a fresh one, drops the isoline cache and the
  // wireframe, and raises the revision.
  solid.setAcisData(unreadableSab, {}, 1);
  EXPECT_TRUE(isGuidText(solid.guid));
  EXPECT_FALSE(solid.isolineCache);
  EXPECT_GT(solid.revision, revision);
  EXPECT_TRUE(solid.wireframe.empty());
}

TEST(Solid3D, GuidTextsAreRandomVersionFourUuids) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string guid = newGuidText();
    ASSERT_TRUE(isGuidText(guid));
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 200u);
  // Another thread has a generator of its own, seeded apart.
  std::string other;
  // A guid made on another thread is new too, because each thread has its own generator.
  std::thread([&other] { other = newGuidText(); }).join();
  EXPECT_TRUE(isGuidText(other));
  EXPECT_EQ(seen.count(other), 0u);
}

TEST(Solid3D, MovingASolidMovesItsWireframeAndRenewsItsGuid) {
  auto solid = solidWithData();
  const std::string guid = solid->guid;
  const std::uint64_t revision = solid->revision;
  solid->isolineCache = std::make_shared<const Solid3DEntity::Wireframe>();
  // The wireframe moves by (1, 2, 3), the guid is renewed and the isoline cache is dropped. The
  // primitive origin moves from (1, 0, 0) to (2, 2, 3).
  transformEntity(*solid, Matrix4::translation({1, 2, 3}));
  ASSERT_EQ(solid->wireframe.size(), 1u);
  EXPECT_EQ(solid->wireframe[0], (std::vector<Vector3>{{1, 2, 3}, {2, 2, 3}}));
  EXPECT_TRUE(isGuidText(solid->guid));
  EXPECT_NE(solid->guid, guid);
  EXPECT_GT(solid->revision, revision);
  EXPECT_FALSE(solid->isolineCache);
  // Data the geometry layer cannot read stay as they were.
  EXPECT_EQ(solid->sab, unreadableSab);
  EXPECT_TRUE(near(solid->primitiveRecord()->origin, {2, 2, 3}, 0));

  Solid3DEntity plain;
  plain.wireframe = {{{0, 0, 0}, {1, 0, 0}}};
  // A solid without a guid does not get one from a transform.
  plain.transform(Matrix4::translation({1, 2, 3}));
  EXPECT_TRUE(plain.guid.empty());
}

TEST(Solid3D, TheCachedBodyIsMovedAndAFailedReadingIsDropped) {
  Solid3DEntity solid;
  solid.bodyCache = std::make_shared<const core::Result<geom::Body>>(unitBox());
  // The cached body follows the translation: its minimum x goes from 0 to 10.
  solid.transform(Matrix4::translation({10, 0, 0}));
  ASSERT_TRUE(solid.bodyCache);
  ASSERT_FALSE(core::isError(*solid.bodyCache));
  EXPECT_NEAR(core::valueOf(*solid.bodyCache).bounds().min.x, 10, 1e-9);

  // A matrix the body cannot follow drops it.
  solid.transform(Matrix4::scaling({1, 2, 1}));
  EXPECT_FALSE(solid.bodyCache);

  (void)solid.body();
  ASSERT_TRUE(solid.bodyCache);
  solid.transform(Matrix4::identity());
  EXPECT_FALSE(solid.bodyCache);
}

TEST(Solid3D, ASurfaceCountsTheCurvesItCouldNotMove) {
  Solid3DEntity solid;
  SurfaceData data;
  data.className = "EXTRUDEDSURFACE";
  data.u = 3;
  data.fields.resize(20);
  data.fields[0].curves = {EmbeddedEntity{35, 0, {}}, EmbeddedEntity{36, 0, {}}};
  solid.setSurfaceData(data);
  EXPECT_EQ(solid.surface.u, 3);
  solid.transform(Matrix4::identity());
  // Curves are counted only while the kind is Surface.
  EXPECT_EQ(solid.untransformedCurves, 0);  // not a surface
  solid.kind = SolidKind::Surface;
  solid.transform(Matrix4::identity());
  solid.transform(Matrix4::identity());
  // Each of the two transforms adds the two embedded curves that could not be moved: 2 + 2 = 4.
  EXPECT_EQ(solid.untransformedCurves, 4);
}

TEST(Solid3D, RecordsFollowRotationsAndAreDroppedByMirrors) {
  auto solid = solidWithData();
  solid->setLoftRecord(LoftRecord{});
  // A quarter turn about Z moves the origin from (1, 0, 0) to (0, 1, 0).
  solid->transform(Matrix4::rotationZ(pi / 2));
  ASSERT_TRUE(solid->primitiveRecord());
  EXPECT_TRUE(near(solid->primitiveRecord()->origin, {0, 1, 0}, 1e-15));

  // A mirror drops the primitive record, and the loft record then equals a default one.
  solid->transform(Matrix4::scaling({-1, 1, 1}));
  EXPECT_FALSE(solid->primitiveRecord());
  EXPECT_EQ(solid->loftRecord(), LoftRecord{});
}

TEST(Solid3D, ACloneKeepsGuidAndRevisionAndSharesTheCaches) {
  auto solid = solidWithData();
  solid->hasHistory = true;
  solid->untransformedCurves = 2;
  solid->isolineCacheDensity = 9;
  solid->isolineCache = std::make_shared<const Solid3DEntity::Wireframe>();
  solid->spareCaches[0] = std::make_shared<int>(1);
  (void)solid->body();
  const auto copy = solid->clone();
  const auto& c = static_cast<const Solid3DEntity&>(*copy);
  // The clone has a new id but keeps the guid and revision. The body and isoline caches are shared
  // pointers, while spareCaches[0] is not carried over.
  EXPECT_NE(c.id, solid->id);
  EXPECT_EQ(c.kind, SolidKind::Region);
  EXPECT_EQ(c.sab, solid->sab);
  EXPECT_EQ(c.modelerVersion, 7);
  EXPECT_EQ(c.guid, solid->guid);
  EXPECT_EQ(c.revision, solid->revision);
  EXPECT_TRUE(c.hasHistory);
  EXPECT_EQ(c.untransformedCurves, 2);
  EXPECT_EQ(c.wireframe, solid->wireframe);
  EXPECT_EQ(c.bodyCache, solid->bodyCache);
  EXPECT_EQ(c.isolineCache, solid->isolineCache);
  EXPECT_EQ(c.isolineCacheDensity, 9);
  EXPECT_FALSE(c.spareCaches[0]);
  EXPECT_EQ(c.primitiveRecord(), solid->primitiveRecord());
}

TEST(Solid3D, TheBoxGripAndNearestPointComeFromTheWireframe) {
  Solid3DEntity empty;
  // With no wireframe: empty bounds, no grips, a closest point of (0, 0), and a moveGrip that
  // leaves the revision unchanged.
  EXPECT_TRUE(empty.bounds().isEmpty());
  EXPECT_TRUE(empty.gripPoints().empty());
  EXPECT_EQ(empty.closestPoint({3, 4}), (Vector2{0, 0}));
  const std::uint64_t revision = empty.revision;
  empty.moveGrip(0, {5, 5});
  EXPECT_EQ(empty.revision, revision);

  Solid3DEntity solid;
  // Two segments equally near (0, 1): the first one met wins.
  solid.wireframe = {{{-1, 0, 5}, {1, 0, 5}}, {{-1, 2, 0}, {1, 2, 0}}, {{9, 9, 9}}};
  // Bounds use x and y only. The single-point polyline (9, 9, 9) counts, giving (-1, 0) to (9, 9).
  EXPECT_TRUE(near(solid.bounds(), math::Bounds2{{-1, 0}, {9, 9}}, 0));
  EXPECT_EQ(solid.closestPoint({0, 1}), (Vector2{0, 0}));
  // From (5, 3), the end (1, 2) at about 4.12 beats (1, 0) at 5 and (9, 9) at about 7.2.
  EXPECT_EQ(solid.closestPoint({5, 3}), (Vector2{1, 2}));
  // The single grip is the centre of the bounds: ((-1 + 9) / 2, (0 + 9) / 2) = (4, 4.5).
  ASSERT_EQ(solid.gripPoints(), (std::vector<Vector2>{{4, 4.5}}));
  // Dragging the grip by (1, 1) moves every point, so (-1, 0, 5) becomes (0, 1, 5); z is
  // unchanged.
  solid.moveGrip(0, {5, 5.5});
  EXPECT_EQ(solid.wireframe[0][0], (Vector3{0, 1, 5}));
  // Index 1 is past the only grip and is ignored.
  solid.moveGrip(1, {0, 0});
  EXPECT_EQ(solid.wireframe[0][0], (Vector3{0, 1, 5}));
}

}  // namespace
}  // namespace torv::engine
