/*
 * Tests decodeEntity on records made by the testing helpers, and the bit-stream readers underneath
 * it. decodeOne passes a whole record at offset 0 with an optional class table; entityAs checks
 * that an entity was built and casts it to the class the type number should select. The tests
 * cover dispatch by type number in each release, the fields each simple entity reads, compressed
 * coordinates that default to earlier ones, the boundary between data and handle references, true
 * colour, R2000 link handles, class-table lookups for types from 500 up, graphics skipping,
 * lineweight indexes, and the defaulted-double, extrusion and thickness encodings.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "drawing_builder.hpp"
#include "torv/dwg/acis_entities.hpp"
#include "torv/dwg/entity_decoding.hpp"
#include "torv/dwg/file_sections.hpp"
#include "torv/dwg/hatch_entity.hpp"
#include "torv/dwg/simple_entities.hpp"

namespace kdraw::dwg {
namespace entity_decoding_test {

using testing::Bytes;
using testing::EntitySpec;
using Fields = std::function<void(BitWriter&)>;

// Angles are written in radians; arcs and shapes must come back in degrees, so π/2 and π read as
// 90 and 180.
constexpr double kPi = 3.141592653589793;

DecodedEntity decodeOne(const Bytes& record, DwgVersion version, const DwgClasses* classes = nullptr) {
  return decodeEntity(record.data(), record.size(), 0, version, classes);
}

// The cast to a reference throws std::bad_cast when dispatch built a different class, so a wrong
// type number fails the test instead of passing silently.
template <class T>
const T& entityAs(const DecodedEntity& d) {
  EXPECT_TRUE(d.decoded);
  EXPECT_NE(d.entity, nullptr);
  return dynamic_cast<const T&>(*d.entity);
}

void expectPoint(const Point3& p, double x, double y, double z) {
  EXPECT_EQ(p.x, x);
  EXPECT_EQ(p.y, y);
  EXPECT_EQ(p.z, z);
}

// Releases from R2000 to R2018, so any change in the common entity header between them is
// exercised by the line test.
const DwgVersion kReleases[] = {DwgVersion::R2000, DwgVersion::R2004, DwgVersion::R2007,
                                DwgVersion::R2010, DwgVersion::R2013, DwgVersion::R2018};

TEST(EntityDispatch, LineInEveryRelease) {
  for (const DwgVersion version : kReleases) {
    SCOPED_TRACE(versionName(version));
    EntitySpec spec;
    spec.color = 3;
    spec.lineweightIndex = 5;
    spec.linetypeScale = 2.5;
    const DecodedEntity d =
        decodeOne(testing::entityRecord(spec, 19, version, testing::lineFields({1, 2, 3}, {4, 5, 6})), version);
    EXPECT_TRUE(d.isEntity);
    EXPECT_EQ(d.type, 19);
    EXPECT_EQ(d.handle, spec.handle);
    EXPECT_EQ(d.entityMode, 2);
    const auto& line = entityAs<LineEntity>(d);
    expectPoint(line.start, 1, 2, 3);
    expectPoint(line.end, 4, 5, 6);
    EXPECT_EQ(line.handle, spec.handle);
    EXPECT_EQ(line.colorIndex, 3);
    EXPECT_EQ(line.lineweight, 18);
    EXPECT_EQ(line.linetypeScale, 2.5);
    ASSERT_EQ(d.handleRefs.size(), version == DwgVersion::R2000 ? 2u : 1u);  // R2000 has the xdictionary
    // layerRefIndex points at the layer reference inside handleRefs, whose position depends on the
    // release.
    EXPECT_EQ(d.handleRefs[d.layerRefIndex].value, spec.layer);
  }
}

TEST(EntityDispatch, SimpleEntitiesReadTheirFields) {
  const DwgVersion version = DwgVersion::R2004;
  // Every entity here uses a default EntitySpec in R2004, so only the type-specific fields differ
  // between cases.
  const auto decode = [&](std::int32_t type, const Fields& fields) {
    return decodeOne(testing::entityRecord(EntitySpec{}, type, version, fields), version);
  };
  const auto point = decode(27, [](BitWriter& d) {
    writePoint3(d, {1, 2, 3});
    writeThickness(d, 0.5);
  });
  expectPoint(entityAs<PointEntity>(point).position, 1, 2, 3);
  EXPECT_EQ(point.entity->thickness, 0.5);

  const auto arc = decode(17, [](BitWriter& d) {
    writePoint3(d, {1, 1, 0});
    d.writeBitDouble(4);
    writeThickness(d, 0);
    writeExtrusion(d, 0, 0, 1);
    d.writeBitDouble(kPi / 2);
    d.writeBitDouble(kPi);
  });
  EXPECT_DOUBLE_EQ(entityAs<ArcEntity>(arc).startAngle, 90);
  EXPECT_DOUBLE_EQ(entityAs<ArcEntity>(arc).endAngle, 180);
  EXPECT_EQ(entityAs<ArcEntity>(arc).radius, 4);

  const auto circle = decode(18, [](BitWriter& d) {
    writePoint3(d, {1, 1, 0});
    d.writeBitDouble(2);
    writeThickness(d, 0);
    // The extrusion written as (0, 1, 0) is stored as the circle's normal.
    writeExtrusion(d, 0, 1, 0);
  });
  expectPoint(entityAs<CircleEntity>(circle).normal, 0, 1, 0);

  const auto ellipse = decode(35, [](BitWriter& d) {
    writePoint3(d, {0, 0, 0});
    writePoint3(d, {5, 0, 0});
    writePoint3(d, {0, 0, 1});
    d.writeBitDouble(0.5);
    d.writeBitDouble(kPi / 2);
    d.writeBitDouble(kPi);
  });
  EXPECT_EQ(entityAs<EllipseEntity>(ellipse).startParameter, kPi / 2);  // parameters stay in radians
  EXPECT_EQ(entityAs<EllipseEntity>(ellipse).ratio, 0.5);

  const Fields rayFields = [](BitWriter& d) {
    writePoint3(d, {1, 2, 3});
    writePoint3(d, {0, 1, 0});
  };
  expectPoint(entityAs<RayEntity>(decode(40, rayFields)).direction, 0, 1, 0);
  expectPoint(entityAs<XlineEntity>(decode(41, rayFields)).basePoint, 1, 2, 3);

  // Written as thickness, elevation 7, four raw 2D corners (i, 10 + i), then extrusion; every
  // corner takes the elevation as z, so corner 3 is (3, 13, 7).
  const Fields solidFields = [](BitWriter& d) {
    writeThickness(d, 0);
    d.writeBitDouble(7);
    for (int i = 0; i < 4; ++i) writeRawDoublePair(d, i, 10 + i);
    writeExtrusion(d, 0, 0, 1);
  };
  const auto& solid = entityAs<SolidEntity>(decode(31, solidFields));
  EXPECT_FALSE(solid.isTrace);
  expectPoint(solid.corners[3], 3, 13, 7);
  // Type 32 reads exactly the same fields as type 31 and only sets isTrace.
  const auto trace = decode(32, solidFields);
  EXPECT_TRUE(entityAs<SolidEntity>(trace).isTrace);
  expectPoint(entityAs<SolidEntity>(trace).corners[0], 0, 10, 7);

  const auto shape = decode(33, [](BitWriter& d) {
    writePoint3(d, {1, 2, 0});
    d.writeBitDouble(2.5);
    d.writeBitDouble(kPi);
    d.writeBitDouble(0.8);
    d.writeBitDouble(kPi / 4);
    d.writeBitDouble(0.25);
    d.writeBitShort(135);
    writePoint3(d, {0, 0, 1});
  });
  const auto& s = entityAs<ShapeEntity>(shape);
  EXPECT_EQ(s.number, 135);
  EXPECT_EQ(s.size, 2.5);
  EXPECT_DOUBLE_EQ(s.rotation, 180);
  EXPECT_DOUBLE_EQ(s.oblique, 45);
  EXPECT_EQ(s.thickness, 0.25);
  EXPECT_TRUE(s.name.empty());
}

TEST(EntityDispatch, FaceCornersDefaultToThePreviousCorner) {
  const auto decode = [](const Fields& fields) {
    return decodeOne(testing::entityRecord(EntitySpec{}, 28, DwgVersion::R2004, fields), DwgVersion::R2004);
  };
  // The expected x of corner 3: the bit pattern of 1.5 with only its low four bytes XORed with
  // 0x12345678, because the 01 code replaces just those bytes of the previous corner's x.
  const double x3 = std::bit_cast<double>(std::bit_cast<std::uint64_t>(1.5) ^ 0x12345678);
  const auto face = decode([](BitWriter& d) {
    d.writeBit(false);  // flags follow
    d.writeBit(false);  // z present
    d.writeRawDouble(1.5);
    d.writeRawDouble(2.5);
    d.writeRawDouble(3.5);
    // Each of the three coordinates of corner 2 gets the 00 code and repeats corner 1.
    d.writeBits(0, 6);  // corner 2: all three kept
    d.writeBits(0b01, 2);  // corner 3: x's low four bytes replaced
    // The 32 bits are byte-swapped because the decoder takes them lowest byte first, as the
    // defaulted-double test below shows.
    d.writeBits(__builtin_bswap32(static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(1.5) ^ 0x12345678)), 32);
    d.writeBits(0, 4);
    d.writeBits(0b11, 2);  // corner 4: x raw
    d.writeRawDouble(9);
    d.writeBits(0, 4);
    // Read only because the first bit said flags follow; it yields invisibleEdges 5.
    d.writeBitShort(5);
  });
  const auto& f = entityAs<Face3DEntity>(face);
  expectPoint(f.corners[1], 1.5, 2.5, 3.5);
  expectPoint(f.corners[2], x3, 2.5, 3.5);
  expectPoint(f.corners[3], 9, 2.5, 3.5);
  EXPECT_EQ(f.invisibleEdges, 5);

  const auto flat = decode([](BitWriter& d) {
    // Both leading bits set: no edge flags, and z is zero without being stored.
    d.writeBit(true);  // no flags
    d.writeBit(true);  // z zero
    d.writeRawDouble(1);
    d.writeRawDouble(2);
    // Eighteen zero bits are nine 00 codes: x and y of corners 2, 3 and 4 repeat (1, 2), and z
    // stays 0.
    d.writeBits(0, 18);
    d.writeBitShort(5);  // not read
  });
  // With no flags the trailing short is never read, so invisibleEdges keeps 0.
  EXPECT_EQ(entityAs<Face3DEntity>(flat).invisibleEdges, 0);
  expectPoint(entityAs<Face3DEntity>(flat).corners[3], 1, 2, 0);
}

TEST(EntityDispatch, LineWithZerosEndsAtItsStart) {
  const auto d = decodeOne(testing::entityRecord(EntitySpec{}, 19, DwgVersion::R2004,
                                                 [](BitWriter& b) {
                                                   // With the z-zero flag set, each end coordinate
                                                   // coded 00 repeats the start, so the end becomes (1,
                                                   // 2, 0).
                                                   b.writeBit(true);
                                                   b.writeRawDouble(1);
                                                   b.writeBits(0, 2);
                                                   b.writeRawDouble(2);
                                                   b.writeBits(0, 2);
                                                   b.writeBit(true);
                                                 }),
                           DwgVersion::R2004);
  expectPoint(entityAs<LineEntity>(d).end, 1, 2, 0);
}

TEST(EntityDispatch, FieldsNeverReadIntoTheHandleStream) {
  // A line whose record ends after the z flag: its coordinates read zeros,
  // not the references that follow the data.
  EntitySpec spec;
  // If the coordinates read past the data into the handle references, these large handle values
  // would show up as nonzero coordinates.
  spec.layer = 0x7FFFFFFFFFFFFFFF;
  spec.moreHandles = {0x7FFFFFFFFFFFFFFF, 0x7FFFFFFFFFFFFFFF};
  const auto d = decodeOne(testing::entityRecord(spec, 19, DwgVersion::R2004, [](BitWriter& b) { b.writeBit(false); }),
                           DwgVersion::R2004);
  const auto& line = entityAs<LineEntity>(d);
  expectPoint(line.start, 0, 0, 0);
  expectPoint(line.end, 0, 0, 0);
  // The layer plus the two extra handles are all still found after the short data.
  EXPECT_EQ(d.handleRefs.size(), 3u);
}

TEST(EntityDispatch, TrueColourNeedsItsMarker) {
  EntitySpec spec;
  // The colour value 0x8000 in the spec asks for a true colour to follow.
  spec.color = 0x8000;
  spec.trueColor = 0xC2FF8000;
  const auto rgb = decodeOne(testing::entityRecord(spec, 19, DwgVersion::R2010, testing::lineFields({}, {1, 0, 0})),
                             DwgVersion::R2010);
  EXPECT_EQ(rgb.entity->colorIndex, 0);
  // Marker byte C2 gives colorIndex 0, a first byte of 1 and the three low bytes FF, 80, 00 in
  // order.
  EXPECT_EQ(rgb.entity->trueColor, (std::array<std::uint8_t, 4>{1, 255, 128, 0}));
  EXPECT_TRUE(rgb.common.isTrueColour);
  EXPECT_EQ(rgb.common.colourEncoding, 0);  // two bytes

  // With marker byte C3 instead, no RGB is kept: trueColor[0] stays 0 and isTrueColour is false.
  spec.trueColor = 0xC3FF8000;
  const auto indexed = decodeOne(
      testing::entityRecord(spec, 19, DwgVersion::R2010, testing::lineFields({}, {1, 0, 0})), DwgVersion::R2010);
  EXPECT_EQ(indexed.entity->colorIndex, 0);
  EXPECT_EQ(indexed.entity->trueColor[0], 0);
  EXPECT_FALSE(indexed.common.isTrueColour);
}

TEST(EntityDispatch, R2000LinksAndLayerPosition) {
  EntitySpec spec;
  spec.handle = 0x40;
  // Entity mode 0 makes the owner reference appear first in the handle list.
  spec.entityMode = 0;
  spec.owner = 0x1F;
  spec.noLinks = false;
  spec.previous = 0x3E;
  spec.next = 0x44;
  const auto linked = decodeOne(testing::entityRecord(spec, 19, DwgVersion::R2000, testing::lineFields({}, {1, 1, 0})),
                                DwgVersion::R2000);
  EXPECT_EQ(linked.layerRefIndex, 4u);
  std::vector<std::uint64_t> refs;
  for (const HandleRef& ref : linked.handleRefs) refs.push_back(ref.value);
  // The order is owner, a zero reference, previous, next, then layer, so the layer sits at index
  // 4.
  EXPECT_EQ(refs, (std::vector<std::uint64_t>{0x1F, 0, 0x3E, 0x44, spec.layer}));
  EXPECT_EQ(linked.ownerHandle, 0x1Fu);
  EXPECT_EQ(linked.nextEntityHandle, 0x44u);
  EXPECT_FALSE(linked.common.noLinks);

  spec.noLinks = true;
  const auto unlinked = decodeOne(
      testing::entityRecord(spec, 19, DwgVersion::R2000, testing::lineFields({}, {1, 1, 0})), DwgVersion::R2000);
  // Without links, previous and next are not stored: the next handle becomes the entity's own
  // handle plus one (0x40 + 1 = 0x41), and the layer moves to index 2.
  EXPECT_EQ(unlinked.nextEntityHandle, 0x41u);
  EXPECT_EQ(unlinked.layerRefIndex, 2u);
}

TEST(EntityDispatch, NonEntitiesAndUnknownClasses) {
  for (const std::int32_t type : {4, 5, 6, 42, 43, 74, 79}) {
    // Each of these type numbers yields a record that is neither an entity nor decoded, yet its
    // type is still reported.
    const auto d = decodeOne(testing::plainObjectRecord(0x30, type, DwgVersion::R2004), DwgVersion::R2004);
    EXPECT_FALSE(d.isEntity) << type;
    EXPECT_FALSE(d.decoded);
    EXPECT_EQ(d.type, type);
  }
  DwgClasses classes;
  classes.ok = true;
  // Type numbers from 500 index this list in order, so 500 is HATCH and 505 is WIDGET.
  for (const char* name : {"HATCH", "planesurface", "Light", "REGION", "PLANESURFACE", "WIDGET"}) {
    DwgClass c;
    c.dxfName = name;
    c.isEntity = true;
    classes.classes.push_back(c);
  }
  // A seventh class, 506, copies HATCH but is not flagged as an entity.
  classes.classes.push_back(classes.classes[0]);
  classes.classes.back().isEntity = false;
  const auto decodeClass = [&](std::int32_t type) {
    // The record carries no type-specific fields, so each class that is built keeps its defaults,
    // such as layer "0" and no paths.
    return decodeOne(testing::entityRecord(EntitySpec{}, type, DwgVersion::R2004, nullptr), DwgVersion::R2004,
                     &classes);
  };
  const auto hatch = decodeClass(500);
  EXPECT_EQ(entityAs<HatchEntity>(hatch).layer, "0");
  EXPECT_TRUE(entityAs<HatchEntity>(hatch).paths.empty());
  EXPECT_FALSE(decodeClass(501).isEntity);  // surfaces compare case included
  const auto light = decodeClass(502);
  EXPECT_TRUE(light.isEntity);
  EXPECT_FALSE(light.decoded);  // before R2010 nothing builds a light here
  // REGION (503) builds a RegionEntity and PLANESURFACE (504) a SurfaceEntity that keeps the class
  // name.
  EXPECT_EQ(entityAs<RegionEntity>(decodeClass(503)).kind(), entitykind::region);
  EXPECT_EQ(entityAs<SurfaceEntity>(decodeClass(504)).surfaceClass, "PLANESURFACE");
  EXPECT_FALSE(decodeClass(505).isEntity);
  EXPECT_FALSE(decodeClass(506).isEntity);  // not marked as an entity class
  EXPECT_FALSE(decodeClass(507).isEntity);  // beyond the list

  std::int32_t kind = -1;
  // Kind lookup succeeds only with a class table and a class type number; 502 maps to the light
  // kind even though no light is decoded in R2004.
  EXPECT_TRUE(entityKindOfClass(502, &classes, kind));
  EXPECT_EQ(kind, entitykind::light);
  EXPECT_FALSE(entityKindOfClass(502, nullptr, kind));
  // Type 19 is a fixed type, not a class, so the lookup refuses it.
  EXPECT_FALSE(entityKindOfClass(19, &classes, kind));
}

TEST(CommonEntityData, GraphicsUpTo64MiBAreSkipped) {
  // 0x4000000 bytes is exactly 64 MiB and must be accepted; one byte more must be refused.
  for (const std::uint64_t bytes : {std::uint64_t{0x4000000}, std::uint64_t{0x4000001}}) {
    for (const DwgVersion version : {DwgVersion::R2004, DwgVersion::R2010}) {
      BitWriter bits;
      bits.writeHandle(0, 0x20);
      bits.writeBitShort(0);
      testing::writeGraphics(bits, bytes, version);
      BitReader data(bits.bytes.data(), bits.bitCount);
      std::uint64_t handle = 0;
      std::uint8_t mode = 9;
      std::uint8_t encoding = 9;
      CommonEntityData common;
      // The handle is read before the graphics, so it holds 0x20 whether or not the read succeeds.
      const bool read = readCommonEntityData(data, releaseFlagsOf(version), handle, mode, encoding, &common);
      EXPECT_EQ(read, bytes == 0x4000000) << bytes;
      EXPECT_EQ(handle, 0x20u);
      if (read) EXPECT_EQ(data.position, data.size);  // skipped up to the end of what is there
    }
  }
}

TEST(CommonEntityData, LineweightIndexes) {
  const struct {
    std::uint8_t index;
    std::int32_t weight;
  } cases[] = {{0, 0}, {7, 25}, {23, 211}, {24, -1}, {29, -1}, {30, -2}, {31, -3}, {255, -1}};
  for (const auto& c : cases) EXPECT_EQ(lineweightFromIndex(c.index), c.weight) << int{c.index};
}

TEST(CompositeFields, DefaultedDoublesReplaceBytesOfTheDefault) {
  const double fallback = std::bit_cast<double>(std::uint64_t{0x1122334455667788});
  BitWriter bits;
  // Code 00 returns the default unchanged.
  bits.writeBits(0b00, 2);
  bits.writeBits(0b01, 2);
  // Code 01: these 32 bits replace the default's low four bytes, lowest byte first, giving
  // 0x11223344DDCCBBAA.
  bits.writeBits(0xAABBCCDD, 32);  // DD bytes, lowest first
  bits.writeBits(0b10, 2);
  // Code 10: 16 bits replace bytes five and six, then 32 bits the low four, giving
  // 0x1122FFEEDDCCBBAA.
  bits.writeBits(0xEEFF, 16);
  bits.writeBits(0xAABBCCDD, 32);
  // Code 11: a full raw double, -2.5, ignoring the default.
  bits.writeBits(0b11, 2);
  bits.writeRawDouble(-2.5);
  BitReader data(bits.bytes.data(), bits.bitCount);
  EXPECT_EQ(data.readBitDoubleDefault(fallback), fallback);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(data.readBitDoubleDefault(fallback)), 0x11223344DDCCBBAAu);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(data.readBitDoubleDefault(fallback)), 0x1122FFEEDDCCBBAAu);
  EXPECT_EQ(data.readBitDoubleDefault(fallback), -2.5);

  BitWriter other;
  // A set bit means the extrusion (0, 0, 1) without further data; a clear bit means three
  // bit-doubles follow.
  other.writeBit(true);   // BE (0, 0, 1)
  other.writeBit(false);  // BE with three BD
  other.writeBitDouble(1);
  other.writeBitDouble(0);
  other.writeBitDouble(0);
  // A set bit means thickness 0; a clear bit means a bit-double follows.
  other.writeBit(true);   // BT 0
  other.writeBit(false);  // BT with a BD
  other.writeBitDouble(2.5);
  BitReader fields(other.bytes.data(), other.bitCount);
  expectPoint(fields.readBitExtrusion(), 0, 0, 1);
  expectPoint(fields.readBitExtrusion(), 1, 0, 0);
  EXPECT_EQ(fields.readBitThickness(), 0.0);
  EXPECT_EQ(fields.readBitThickness(), 2.5);
  // Reaching exactly the end shows that each reader consumed just its own bits.
  EXPECT_EQ(fields.position, fields.size);
}

}  // namespace entity_decoding_test
}  // namespace kdraw::dwg
