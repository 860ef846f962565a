/*
 * Checks the saved-body record written by saveBody and read by loadBody and savedBodyInfo. As the
 * offsets used here show, a record is the 8-byte TORVBREP text, a 4-byte format version, a 4-byte
 * length L and the kernel version text, an 8-byte shape size S and the shape bytes, then counts F,
 * E and M, each followed by 10-byte face tags, 10-byte edge tags or 4-byte markers, and last an
 * 8-byte FNV-1a hash of everything before it, all little-endian. Tests build records byte by byte,
 * then cut, pad, flip or overwrite fields and rehash, expecting damaged, newer-format or kernel
 * errors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <BRepMesh_IncrementalMesh.hxx>

#include "fixtures.hpp"
#include "saved_records.hpp"
#include "torv/geom/body_io.hpp"
#include "torv/geom/kernel_version.hpp"

namespace torv::geom {
namespace {

using namespace testing;

// The version text length shifts every offset after byte 16.
std::size_t versionLength() { return kernelVersion().version.size(); }

Bytes saved(const Body& body) { return expectValue(saveBody(body)); }

void expectDamaged(const core::Result<Body>& r) {
  // Any damage is reported with one code and message, so every corruption test checks just this.
  expectError(r, core::code::damaged, "not a saved body, or damaged");
}

TEST(SavedBody, EmptyBodyIsTheSmallestRecordAndLoadsEmpty) {
  const Bytes b = saved(Body());
  // Even empty, a record holds 8 + 4 + 4 bytes of header, an 8-byte S, three 4-byte counts and an
  // 8-byte hash: 44 bytes plus the version text.
  ASSERT_EQ(b.size(), 44 + versionLength());
  EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "TORVBREP");
  EXPECT_EQ(expectValue(loadBody(b)).impl(), nullptr);
}

TEST(SavedBody, RecordLayoutIsFixedByteForByte) {
  const Body body = box(1, 1, 1).withFaceTags({SubshapeColor{7, 0x123456}}).withMarkers({-3});
  const Bytes b = saved(body);
  const std::size_t l = versionLength();
  EXPECT_EQ(b[8], 1);
  EXPECT_EQ(b[12], l);
  EXPECT_EQ(std::string(b.begin() + 16, b.begin() + 16 + l), kernelVersion().version);
  std::uint64_t s = 0;
  // S is read as a little-endian 64-bit count of shape bytes.
  for (int i = 0; i < 8; ++i) s |= std::uint64_t(b[16 + l + i]) << (8 * i);
  // Tags start after 16 + l bytes of header and text, 8 bytes of S and the S shape bytes.
  const std::size_t tags = 24 + l + s;
  const Bytes expected = {1, 0, 0, 0,                               // F
                          1, 7, 0, 0, 0, 1, 0x56, 0x34, 0x12, 0,  // the face tag
                          0, 0, 0, 0,                               // E
                          1, 0, 0, 0, 0xfd, 0xff, 0xff, 0xff};      // M and -3
  // Only the tag section and the 8-byte hash follow the shape.
  ASSERT_EQ(b.size(), tags + expected.size() + 8);
  EXPECT_EQ(Bytes(b.begin() + tags, b.end() - 8), expected);
  // The last 8 bytes, read little-endian, must equal the FNV-1a hash of all bytes before them.
  EXPECT_EQ(fnv1a(b, b.size() - 8), [&] {
    std::uint64_t h = 0;
    for (int i = 0; i < 8; ++i) h |= std::uint64_t(b[b.size() - 8 + i]) << (8 * i);
    return h;
  }());
}

TEST(SavedBody, HashHelperMatchesPublishedFnv1aValues) {
  // Anchors the hand-built records below to the published FNV-1a 64 values.
  EXPECT_EQ(fnv1a(Bytes{}, 0), 0xcbf29ce484222325ull);
  EXPECT_EQ(fnv1a(text("a"), 1), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(fnv1a(text("foobar"), 6), 0x85944171f73967e8ull);
}

TEST(SavedBody, EmptyBodyRecordIsExactlyTheHandBuiltBytes) {
  EXPECT_EQ(saved(Body()), handBuilt({}, {}, 0, {}, 0, {}, 0));
}

TEST(SavedBody, TaggedBodyRecordIsExactlyTheHandBuiltBytes) {
  const Body body = box(1, 2, 3)
                        .withFaceTags({std::nullopt, SubshapeColor{3, std::nullopt}, std::nullopt,
                                       SubshapeColor{0x01020304, 0xabcdef}})
                        .withEdgeTags({SubshapeColor{255, 1}})
                        .withMarkers({7, -2});
  // With false, the kernel bytes leave triangulation out; on a meshed shape, true gives more
  // bytes.
  const Bytes shape = kernelBytes(body.shape(), false);
  const Bytes faces = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // no colour
                       1, 3, 0, 0, 0, 0, 0, 0, 0, 0,  // colour 3, no rgb
                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // no colour
                       1, 4, 3, 2, 1, 1, 0xef, 0xcd, 0xab, 0};
  const Bytes edges = {1, 255, 0, 0, 0, 1, 1, 0, 0, 0};
  const Bytes markers = {0xfe, 0xff, 0xff, 0xff, 7, 0, 0, 0};  // sorted: -2, 7
  // Counts 4, 1 and 2 go with the four face tags, one edge tag and two markers.
  const Bytes expected = handBuilt(shape, faces, 4, edges, 1, markers, 2);
  const Bytes b = saved(body);
  ASSERT_EQ(b.size(), expected.size());
  // mismatch gives the first differing offset, which points at the broken field when sizes agree.
  const auto differ = std::mismatch(b.begin(), b.end(), expected.begin());
  EXPECT_EQ(differ.first, b.end()) << "first differing byte at " << (differ.first - b.begin());
}

TEST(SavedBody, MeshedBodySavesItsShapeWithoutTriangulation) {
  const Body body = box(1, 2, 3);
  BRepMesh_IncrementalMesh mesh(body.shape(), 0.1);
  ASSERT_TRUE(mesh.IsDone());
  const Bytes withoutMesh = kernelBytes(body.shape(), false);
  // Confirms the mesh is really in the shape, so the size check below is not trivially true.
  ASSERT_LT(withoutMesh.size(), kernelBytes(body.shape(), true).size());
  const Bytes b = saved(body);
  const std::size_t s = 16 + versionLength();
  // 44 + l fixed bytes plus the unmeshed shape bytes and nothing more.
  ASSERT_EQ(b.size(), 44 + versionLength() + withoutMesh.size());
  EXPECT_EQ(Bytes(b.begin() + s + 8, b.begin() + s + 8 + withoutMesh.size()), withoutMesh);
}

TEST(SavedBody, RecordCutAtEveryLengthIsRefused) {
  const Bytes good = saved(box(1, 1, 1).withFaceTags({SubshapeColor{2, 9}}).withMarkers({5}));
  // Every strict prefix, from 0 bytes up to one short of the record, must be refused by both the
  // loader and the header reader.
  for (std::size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    const Bytes cut(good.begin(), good.begin() + n);
    expectDamaged(loadBody(cut));
    EXPECT_FALSE(savedBodyInfo(cut).has_value());
    // The same cut with a fresh hash, so that the field checks must find it.
    if (n + 8 >= good.size()) continue;
    Bytes resealed = joined({Bytes(good.begin(), good.begin() + n), Bytes(8)});
    rehash(resealed);
    expectDamaged(loadBody(resealed));
  }
}

TEST(SavedBody, HostileValueInEveryCountFieldIsRefused) {
  const Body body = box(1, 1, 1).withFaceTags({std::nullopt, SubshapeColor{2, 9}}).withEdgeTags({SubshapeColor{1, {}}})
                        .withMarkers({5, -1});
  const Bytes good = saved(body);
  const std::size_t l = versionLength();
  const std::size_t s = 16 + l;
  std::uint64_t shapeSize = 0;
  for (int i = 0; i < 8; ++i) shapeSize |= std::uint64_t(good[s + i]) << (8 * i);
  // Offsets of F, E and M: two 10-byte face tags follow F and one edge tag follows E.
  const std::size_t f = s + 8 + shapeSize, e = f + 4 + 10 * 2, m = e + 4 + 10 * 1;
  ASSERT_EQ(m + 4 + 4 * 2 + 8, good.size());
  const std::size_t end = good.size() - 8;
  const std::uint64_t huge32[] = {0xffffffffull, 0x80000000ull, 50'000'001, 50'000'000, 0x19999999ull};
  // For the 8-byte S, values that wrap around when an offset is added, plus the whole record size.
  const std::uint64_t huge64[] = {~0ull, ~0ull - 7, 1ull << 63, 0xffffffffull, good.size()};
  // Each count field, with the smallest value whose records no longer fit.
  const struct {
    const char* field;
    std::size_t offset;
    int size;
    std::uint64_t justTooMany;
  } fields[] = {{"L", 12, 4, 65},
                {"S", s, 8, end - (s + 8) + 1},
                {"F", f, 4, (end - (f + 4)) / 10 + 1},
                {"E", e, 4, (end - (e + 4)) / 10 + 1},
                {"M", m, 4, (end - (m + 4)) / 4 + 1}};
  // L = 65 is one past the 64-byte version text that still loads; S, F, E and M take one byte or
  // one record more than fits before the hash, e.g. F allows (end - (f + 4)) / 10 records.
  for (const auto& field : fields) {
    std::vector<std::uint64_t> values = {field.justTooMany};
    if (field.size == 8) values.insert(values.end(), std::begin(huge64), std::end(huge64));
    else values.insert(values.end(), std::begin(huge32), std::end(huge32));
    for (std::uint64_t value : values) {
      SCOPED_TRACE(std::string(field.field) + " = " + std::to_string(value));
      Bytes b = good;
      // Only this field changes, and the fresh hash means the field check alone must refuse it.
      putAt(b, field.offset, value, field.size);
      rehash(b);
      expectDamaged(loadBody(b));
      // The header reader still answers when a later count is bad; only a bad L, at offset 12,
      // stops it too.
      EXPECT_EQ(savedBodyInfo(b).has_value(), field.offset != 12);
    }
  }
}

TEST(SavedBody, TagsAndMarkersComeBackAsStored) {
  const std::vector<SubshapeTag> faces = {std::nullopt, SubshapeColor{3, std::nullopt}, std::nullopt,
                                          SubshapeColor{0, 0xabcdef}};
  const Body body = box(2, 3, 4).withFaceTags(faces).withEdgeTags({SubshapeColor{255, 1}}).withMarkers({4, 1});
  const Body back = expectValue(loadBody(saved(body)));
  EXPECT_EQ(back.faceTags(), faces);
  EXPECT_EQ(back.edgeTags(), body.edgeTags());
  // Markers come back sorted, 1 before 4, as they are stored.
  EXPECT_EQ(back.markers(), (std::vector<std::int32_t>{1, 4}));
  EXPECT_EQ(back.faceCount(), 6);
  EXPECT_TRUE(back.isValid());
  expectBounds(back.bounds(), {0, 0, 0}, {2, 3, 4});
}

TEST(SavedBody, EveryFlippedByteIsRefusedAsDamaged) {
  const Bytes good = saved(box(1, 1, 1).withEdgeTags({SubshapeColor{1, std::nullopt}}));
  for (std::size_t i = 0; i < good.size(); ++i) {
    Bytes b = good;
    // Flipping the low bit of any byte, hash bytes included, must be caught with no rehash.
    b[i] ^= 0x01;
    SCOPED_TRACE(i);
    expectDamaged(loadBody(b));
  }
}

TEST(SavedBody, CutOrPaddedRecordsAreRefused) {
  const Bytes good = saved(box(1, 1, 1));
  Bytes cut(good.begin(), good.end() - 1);
  expectDamaged(loadBody(cut));
  Bytes padded = good;
  // One extra zero just before a fresh hash, so only the length check can refuse it.
  padded.insert(padded.end() - 8, 0);
  rehash(padded);
  expectDamaged(loadBody(padded));
  // Any length below 44, the smallest record, is too short to be a record.
  for (std::size_t n = 0; n < 44; ++n) {
    const Bytes tiny(good.begin(), good.begin() + std::min(n, good.size()));
    expectDamaged(loadBody(tiny));
    EXPECT_FALSE(savedBodyInfo(tiny).has_value());
  }
}

TEST(SavedBody, NewerFormatIsRefusedButItsHeaderIsReported) {
  Bytes b = saved(box(1, 1, 1));
  // Format version 2 with a fresh hash, so it is not taken as damage.
  putAt(b, 8, 2, 4);
  rehash(b);
  expectError(loadBody(b), core::code::newerSavedBody, "the saved body is of a newer format");
  const auto info = savedBodyInfo(b);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->version, 2u);
  // The version text is untouched, so the header still names the running kernel.
  EXPECT_TRUE(info->sameKernel);
}

// An empty-body record with a version text of `length` bytes.
Bytes withVersionText(std::size_t length) {
  // 16 bytes of header, the text, an 8-byte S, three zero 4-byte counts and an 8-byte hash.
  Bytes b(16 + length + 8 + 12 + 8, 0);
  std::memcpy(b.data(), "TORVBREP", 8);
  putAt(b, 8, 1, 4);
  putAt(b, 12, length, 4);
  // A text of 'x' bytes, which cannot match the running kernel's version.
  std::fill_n(b.begin() + 16, length, 'x');
  rehash(b);
  return b;
}

TEST(SavedBody, VersionTextOfAnotherKernelLoadsUpToItsLimit) {
  const Bytes at64 = withVersionText(64);
  EXPECT_EQ(expectValue(loadBody(at64)).impl(), nullptr);
  const auto info = savedBodyInfo(at64);
  ASSERT_TRUE(info.has_value());
  EXPECT_FALSE(info->sameKernel);
  EXPECT_EQ(info->kernel, std::string(64, 'x'));
  expectDamaged(loadBody(withVersionText(65)));
}

TEST(SavedBody, HostileCountsAreRefusedBeforeAnythingIsReserved) {
  const std::size_t f = 24 + versionLength();  // offset of F in an empty-body record
  const struct {
    std::size_t offset;
    std::uint64_t value;
    int size;
  } cases[] = {{f, 50'000'001, 4}, {f, 1, 4}, {f + 4, 0xffffffff, 4}, {f + 8, 3, 4}, {f - 8, 1ull << 63, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    // A fresh empty record for each case, so only one field differs.
    Bytes b = saved(Body());
    putAt(b, c.offset, c.value, c.size);
    rehash(b);
    expectDamaged(loadBody(b));
  }
}

TEST(SavedBody, ZeroShapeBytesGiveTheEmptyBodyWhateverTheTags) {
  Bytes b = saved(Body());
  const std::size_t f = 24 + versionLength();
  putAt(b, f, 1, 4);
  // One 10-byte face tag after F = 1 keeps the record well formed apart from having no shape.
  b.insert(b.begin() + f + 4, {1, 5, 0, 0, 0, 0, 0, 0, 0, 0});
  rehash(b);
  // No shape bytes mean an empty body, and the face tag goes with it.
  EXPECT_EQ(expectValue(loadBody(b)).impl(), nullptr);
}

TEST(SavedBody, ShapeBytesTheKernelReadsAsANullShapeAreAKernelFailure) {
  // Bytes the kernel parses into a null shape are a kernel error, while bytes it cannot parse at
  // all count as damaged.
  expectError(loadBody(recordAround(kernelBytes(TopoDS_Shape()))), core::code::kernel,
              "load body failed in the geometry kernel: the kernel could not read the saved shape");
}

TEST(SavedBody, ShapeBytesInNoFormOfTheKernelAreDamaged) {
  expectDamaged(loadBody(recordAround(text("nope"))));
}

TEST(SavedBody, SavingRefusesWhatLoadingWouldRefuse) {
  // Duplicates collapse, so build an over-long list of distinct markers.
  std::vector<std::int32_t> many(50'000'001);
  // Each marker is distinct, 0 to 50,000,000, so removing duplicates cannot shorten the list.
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = std::int32_t(i);
  // Saving fails with writeFailed instead of writing a record that loading would refuse.
  expectError(saveBody(box(1, 1, 1).withMarkers(std::move(many))), core::code::writeFailed,
              "the body could not be written");
}

}  // namespace
}  // namespace torv::geom
