/*
 * Tests decodeView, decodeUcs and viewport decoding through decodeEntity. Each test builds records
 * with the table_record_builder helpers, for every release in kAllReleases. A spec struct sets the
 * fields, the builder encodes them for the given release, and the test checks the decoded values.
 * Angles written in radians must come back in degrees, and several fields exist only from R2007
 * on. The tests also check that records of the wrong kind, or ones missing a name or texts, decode
 * with ok false.
 */
#include "torv/dwg/view_records.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "table_record_builder.hpp"
#include "torv/dwg/entity_decoding.hpp"
#include "torv/dwg/view_entities.hpp"

namespace kdraw::dwg {
namespace view_records_test {

using testing::Bytes;

// The tests loop over these six releases, so every field check runs once per release under a trace
// naming it.
const DwgVersion kAllReleases[] = {DwgVersion::R2000, DwgVersion::R2004, DwgVersion::R2007,
                                   DwgVersion::R2010, DwgVersion::R2013, DwgVersion::R2018};

// Builds a view record with handle 0x71 and decodes it with the same release, so builder and
// decoder always agree on the release.
DecodedView viewOf(const testing::ViewSpec& spec, DwgVersion version, const std::string& name = "Plan") {
  const Bytes record = testing::viewRecord(0x71, name, version, spec);
  return decodeView(record.data(), record.size(), 0, version);
}

TEST(View, FieldsInEveryRelease) {
  for (const DwgVersion version : kAllReleases) {
    SCOPED_TRACE(versionName(version));
    testing::ViewSpec spec;
    spec.height = 20;
    spec.width = 30;
    spec.center = {4, 5};
    spec.target = {1, 2, 3};
    spec.direction = {0, -1, 1};
    // π/2 radians, which the test expects back as 90 degrees.
    spec.twist = 1.5707963267948966;
    spec.lens = 35;
    spec.frontClip = 2;
    spec.backClip = -2;
    spec.renderMode = 3;
    spec.paperSpace = true;
    spec.cameraPlottable = true;
    // A single extended-data entry; the test checks only that one entry is decoded.
    spec.eed = {testing::eedOf(0x12, {0x46, 0x07, 0x00})};
    const DecodedView v = viewOf(spec, version);
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.handle, 0x71u);
    EXPECT_EQ(v.name, "Plan");
    EXPECT_EQ(v.height, 20);
    EXPECT_EQ(v.width, 30);
    EXPECT_EQ(v.center.x, 4);
    EXPECT_EQ(v.center.y, 5);
    EXPECT_EQ(v.target.z, 3);
    EXPECT_EQ(v.direction.y, -1);
    EXPECT_NEAR(v.twist, 90, 1e-12);
    EXPECT_EQ(v.lensLength, 35);
    EXPECT_EQ(v.frontClip, 2);
    EXPECT_EQ(v.backClip, -2);
    EXPECT_EQ(v.renderMode, 3);
    EXPECT_TRUE(v.isPaperSpace);
    // Before R2007 the flag decodes as false even though the spec sets it.
    EXPECT_EQ(v.cameraPlottable, version >= DwgVersion::R2007);
    ASSERT_EQ(v.eed.size(), 1u);
    // Without a UCS the view keeps the defaults.
    EXPECT_FALSE(v.hasUcs);
    // The default axes are the unit X and unit Y vectors.
    EXPECT_EQ(v.ucsXAxis.x, 1);
    EXPECT_EQ(v.ucsYAxis.y, 1);
    EXPECT_EQ(v.baseUcsHandle, 0u);
  }
}

// The first three bits add 1, 2 and 4. The fourth adds 16 when it is false. So all bits false
// gives 16, all true gives 7, and only bit 2 gives 4 + 16 = 20.
TEST(View, ModeBitsTheFourthInverted) {
  const struct {
    std::array<bool, 4> bits;
    std::int32_t mode;
  } cases[] = {{{false, false, false, false}, 16},
               {{true, true, true, true}, 7},
               {{true, false, false, false}, 17},
               {{false, true, false, true}, 2},
               {{false, false, true, false}, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    testing::ViewSpec spec;
    spec.modeBits = c.bits;
    const DecodedView v = viewOf(spec, DwgVersion::R2004);
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.viewMode, c.mode);
  }
}

// With hasUcs set, the record carries origin, axes, elevation, ortho view type and the base UCS
// handle 0x70, and every release must decode all of them.
TEST(View, AssociatedUcsAndItsBase) {
  for (const DwgVersion version : kAllReleases) {
    SCOPED_TRACE(versionName(version));
    testing::ViewSpec spec;
    spec.hasUcs = true;
    spec.ucsOrigin = {7, 8, 9};
    spec.ucsXAxis = {0, 1, 0};
    spec.ucsYAxis = {-1, 0, 0};
    spec.ucsElevation = 1.5;
    spec.ucsOrthoViewType = 3;
    spec.baseUcs = 0x70;
    const DecodedView v = viewOf(spec, version);
    ASSERT_TRUE(v.ok);
    EXPECT_TRUE(v.hasUcs);
    EXPECT_EQ(v.ucsOrigin.z, 9);
    EXPECT_EQ(v.ucsXAxis.y, 1);
    EXPECT_EQ(v.ucsYAxis.x, -1);
    EXPECT_EQ(v.ucsElevation, 1.5);
    EXPECT_EQ(v.ucsOrthoViewType, 3);
    EXPECT_EQ(v.baseUcsHandle, 0x70u);
  }
}

// Three records decodeView must refuse: an empty name, a view written without its texts, and a UCS
// record.
TEST(View, UnnamedOrWithoutStringsIsNotDecoded) {
  EXPECT_FALSE(viewOf({}, DwgVersion::R2004, "").ok);
  testing::ViewSpec bare;
  bare.omitTexts = true;
  EXPECT_FALSE(viewOf(bare, DwgVersion::R2007).ok);
  const Bytes ucs = testing::ucsRecord(0x70, "Front", DwgVersion::R2004);
  EXPECT_FALSE(decodeView(ucs.data(), ucs.size(), 0, DwgVersion::R2004).ok);
}

// Checks the UCS fields in each release. It also checks the reverse of the previous test:
// decodeUcs must refuse a view record.
TEST(Ucs, FieldsInEveryRelease) {
  for (const DwgVersion version : kAllReleases) {
    SCOPED_TRACE(versionName(version));
    testing::UcsSpec spec;
    spec.origin = {10, 20, 30};
    spec.xAxis = {0, 0, 1};
    spec.yAxis = {0, 1, 0};
    spec.elevation = 4;
    spec.orthoViewType = 5;
    const Bytes record = testing::ucsRecord(0x70, "Front", version, spec);
    const DecodedUcs u = decodeUcs(record.data(), record.size(), 0, version);
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(u.handle, 0x70u);
    EXPECT_EQ(u.name, "Front");
    EXPECT_EQ(u.origin.y, 20);
    EXPECT_EQ(u.xAxis.z, 1);
    EXPECT_EQ(u.yAxis.y, 1);
    EXPECT_EQ(u.elevation, 4);
    EXPECT_EQ(u.orthoViewType, 5);
    const Bytes view = testing::viewRecord(0x71, "Plan", version);
    EXPECT_FALSE(decodeUcs(view.data(), view.size(), 0, version).ok);
  }
}

// ---- Viewports, through the entity dispatch ----

DecodedEntity viewportOf(const testing::ViewportSpec& spec, DwgVersion version,
                         const std::vector<std::uint64_t>& frozen = {}) {
  // A viewport entity with handle 0x90. Its extra handles are the frozen-layer handles plus 0x95,
  // which the builder takes per release.
  testing::EntitySpec e;
  e.handle = 0x90;
  e.entityMode = 1;
  e.moreHandles = testing::viewportHandles(frozen, version, 0x95);
  const Bytes record = testing::entityRecord(e, 34, version, testing::viewportFields(spec, version));
  return decodeEntity(record.data(), record.size(), 0, version, nullptr);
}

TEST(Viewport, FieldsOfEachRelease) {
  for (const DwgVersion version : kAllReleases) {
    SCOPED_TRACE(versionName(version));
    testing::ViewportSpec spec;
    spec.center = {100, 50, 0};
    spec.width = 200;
    spec.height = 80;
    spec.target = {1, 1, 0};
    spec.direction = {1, 1, 1};
    spec.twist = 3.141592653589793;
    spec.viewHeight = 40;
    spec.lens = 1.0;  // the short form of BD
    spec.snapAngle = 1.5707963267948966;
    spec.viewCenter = {6, 7};
    // Matches the two frozen handles passed below, which the decoder reports as
    // trailingHandleCount 2.
    spec.frozenCount = 2;
    spec.renderMode = 4;
    spec.ucsOrigin = {3, 4, 5};
    spec.elevation = 2;
    spec.shadePlotMode = 3;
    const DecodedEntity d = viewportOf(spec, version, {0x31, 0x32});
    ASSERT_TRUE(d.decoded);
    EXPECT_EQ(d.trailingHandleCount, 2);
    const auto& v = dynamic_cast<const ViewportEntity&>(*d.entity);
    EXPECT_EQ(v.center.x, 100);
    EXPECT_EQ(v.width, 200);
    EXPECT_EQ(v.height, 80);
    EXPECT_EQ(v.viewDirection.z, 1);
    EXPECT_NEAR(v.twistAngle, 180, 1e-12);
    EXPECT_EQ(v.viewHeight, 40);
    EXPECT_EQ(v.lensLength, 1.0);
    EXPECT_NEAR(v.snapAngle, 90, 1e-12);
    EXPECT_EQ(v.viewCenter.y, 7);
    // Snap and grid spacing are not set in this spec, so the expected 0.5 and 2 come from the
    // spec's defaults.
    EXPECT_EQ(v.snapSpacing.x, 0.5);
    EXPECT_EQ(v.gridSpacing.y, 2);
    EXPECT_TRUE(v.on);
    EXPECT_EQ(v.status, 1);
    // Render mode, UCS origin, elevation, ortho type, shade plot mode and the UCS icon are decoded
    // only from R2007 on. Earlier releases leave them at 0 or false.
    const bool later = version >= DwgVersion::R2007;
    EXPECT_EQ(v.renderMode, later ? 4 : 0);
    EXPECT_EQ(v.ucsOrigin.z, later ? 5 : 0);
    EXPECT_EQ(v.elevation, later ? 2 : 0);
    EXPECT_EQ(v.ucsOrthoType, later ? 1 : 0);
    EXPECT_EQ(v.shadePlotMode, later ? 3 : 0);
    EXPECT_EQ(v.ucsIconAtOrigin, later);
    EXPECT_EQ(v.ucsPerViewport, !later);  // the default, or false as written
  }
}

// Status 0x28000 has bit 17 (0x20000) set, which turns the viewport off and leaves status 0.
// statusFlags keeps the whole 0x28000.
TEST(Viewport, StatusBit17TurnsItOff) {
  testing::ViewportSpec spec;
  spec.status = 0x20000 | 0x8000;
  const DecodedEntity d = viewportOf(spec, DwgVersion::R2004);
  ASSERT_TRUE(d.decoded);
  const auto& v = dynamic_cast<const ViewportEntity&>(*d.entity);
  EXPECT_FALSE(v.on);
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.statusFlags, 0x28000);
}

}  // namespace view_records_test
}  // namespace kdraw::dwg
