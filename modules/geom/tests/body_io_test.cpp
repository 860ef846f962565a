#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "fixtures.hpp"
#include "torv/geom/body_io.hpp"
#include "torv/geom/kernel_version.hpp"

namespace torv::geom {
namespace {

using namespace testing;
using Bytes = std::vector<std::uint8_t>;

std::uint64_t fnv1a(const Bytes& bytes, std::size_t n) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
  return h;
}

void putAt(Bytes& b, std::size_t at, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) b[at + i] = std::uint8_t(value >> (8 * i));
}

// Recomputes the trailing hash after an edit, so that only the edit is judged.
void rehash(Bytes& b) { putAt(b, b.size() - 8, fnv1a(b, b.size() - 8), 8); }

std::size_t versionLength() { return kernelVersion().version.size(); }

Bytes saved(const Body& body) { return expectValue(saveBody(body)); }

void expectDamaged(const core::Result<Body>& r) {
  expectError(r, core::code::damaged, "not a saved body, or damaged");
}

TEST(SavedBody, EmptyBodyIsTheSmallestRecordAndLoadsEmpty) {
  const Bytes b = saved(Body());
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
  for (int i = 0; i < 8; ++i) s |= std::uint64_t(b[16 + l + i]) << (8 * i);
  const std::size_t tags = 24 + l + s;
  const Bytes expected = {1, 0, 0, 0,                               // F
                          1, 7, 0, 0, 0, 1, 0x56, 0x34, 0x12, 0,  // the face tag
                          0, 0, 0, 0,                               // E
                          1, 0, 0, 0, 0xfd, 0xff, 0xff, 0xff};      // M and -3
  ASSERT_EQ(b.size(), tags + expected.size() + 8);
  EXPECT_EQ(Bytes(b.begin() + tags, b.end() - 8), expected);
  EXPECT_EQ(fnv1a(b, b.size() - 8), [&] {
    std::uint64_t h = 0;
    for (int i = 0; i < 8; ++i) h |= std::uint64_t(b[b.size() - 8 + i]) << (8 * i);
    return h;
  }());
}

TEST(SavedBody, TagsAndMarkersComeBackAsStored) {
  const std::vector<SubshapeTag> faces = {std::nullopt, SubshapeColor{3, std::nullopt}, std::nullopt,
                                          SubshapeColor{0, 0xabcdef}};
  const Body body = box(2, 3, 4).withFaceTags(faces).withEdgeTags({SubshapeColor{255, 1}}).withMarkers({4, 1});
  const Body back = expectValue(loadBody(saved(body)));
  EXPECT_EQ(back.faceTags(), faces);
  EXPECT_EQ(back.edgeTags(), body.edgeTags());
  EXPECT_EQ(back.markers(), (std::vector<std::int32_t>{1, 4}));
  EXPECT_EQ(back.faceCount(), 6);
  EXPECT_TRUE(back.isValid());
  expectBounds(back.bounds(), {0, 0, 0}, {2, 3, 4});
}

TEST(SavedBody, EveryFlippedByteIsRefusedAsDamaged) {
  const Bytes good = saved(box(1, 1, 1).withEdgeTags({SubshapeColor{1, std::nullopt}}));
  for (std::size_t i = 0; i < good.size(); i += 7) {
    Bytes b = good;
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
  padded.insert(padded.end() - 8, 0);
  rehash(padded);
  expectDamaged(loadBody(padded));
  for (std::size_t n = 0; n < 44; ++n) {
    const Bytes tiny(good.begin(), good.begin() + std::min(n, good.size()));
    expectDamaged(loadBody(tiny));
    EXPECT_FALSE(savedBodyInfo(tiny).has_value());
  }
}

TEST(SavedBody, NewerFormatIsRefusedButItsHeaderIsReported) {
  Bytes b = saved(box(1, 1, 1));
  putAt(b, 8, 2, 4);
  rehash(b);
  expectError(loadBody(b), core::code::newerSavedBody, "the saved body is of a newer format");
  const auto info = savedBodyInfo(b);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->version, 2u);
  EXPECT_TRUE(info->sameKernel);
}

// An empty-body record with a version text of `length` bytes.
Bytes withVersionText(std::size_t length) {
  Bytes b(16 + length + 8 + 12 + 8, 0);
  std::memcpy(b.data(), "TORVBREP", 8);
  putAt(b, 8, 1, 4);
  putAt(b, 12, length, 4);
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
  b.insert(b.begin() + f + 4, {1, 5, 0, 0, 0, 0, 0, 0, 0, 0});
  rehash(b);
  EXPECT_EQ(expectValue(loadBody(b)).impl(), nullptr);
}

TEST(SavedBody, ShapeBytesTheKernelCannotReadAreAKernelFailure) {
  Bytes b = saved(Body());
  const std::size_t s = 16 + versionLength();
  putAt(b, s, 4, 8);
  b.insert(b.begin() + s + 8, {'n', 'o', 'p', 'e'});
  rehash(b);
  const auto r = loadBody(b);
  ASSERT_TRUE(core::isError(r));
  EXPECT_EQ(core::errorOf(r).code, core::code::kernel);
  EXPECT_EQ(core::errorOf(r).message.rfind("load body failed in the geometry kernel", 0), 0u);
}

TEST(SavedBody, SavingRefusesWhatLoadingWouldRefuse) {
  // Duplicates collapse, so build an over-long list of distinct markers.
  std::vector<std::int32_t> many(50'000'001);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = std::int32_t(i);
  expectError(saveBody(box(1, 1, 1).withMarkers(std::move(many))), core::code::writeFailed,
              "the body could not be written");
}

}  // namespace
}  // namespace torv::geom
