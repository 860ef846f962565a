/*
 * Tests the STL reader and writer by building files byte by byte in a scratch folder, reading them
 * with readStlFile into an StlData, and checking the kind, the name, the facets and the exact
 * refusal text. The helpers write and read raw bytes, encode 32-bit integers and floats lowest
 * byte first, and assemble binary files whose floats count up from 1, so each field's expected
 * value follows from its position. The writer tests compare the exact bytes writeStlFile produces,
 * read them back, and check that no ".part" neighbour is left after success or failure.
 */
#include "torv/interop/stl_file.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "fixtures.hpp"

namespace torv::kest::interop {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;
using testing::text;
using namespace std::string_literals;

// Binary mode keeps zero bytes and "\r\n" exactly as given, and an existing file is truncated, so
// one path can be reused across cases.
void put(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Reads the whole file as raw bytes through stream buffer iterators, with no line-end translation.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lowest byte first: 0x01020304 becomes the bytes 04 03 02 01, and 0xFFFFFFFF becomes four 0xFF
// bytes.
std::string u32(std::uint32_t v) {
  std::string out;
  for (int shift = 0; shift < 32; shift += 8) out.push_back(char((v >> shift) & 0xFF));
  return out;
}

// memcpy copies the float's bit pattern into an integer without conversion, so its four bytes come
// out in the same order as any other count.
std::string f32(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return u32(bits);
}

// A binary file with the given header text (padded to 80 bytes) and facets
// whose twelve floats run 1, 2, 3, ... from the first facet on.
std::string binaryFile(const std::string& header, std::uint32_t count) {
  // resize pads a short header with zero bytes and cuts a long one, so the facet count always
  // starts at offset 80.
  std::string out = header;
  out.resize(80, '\0');
  out += u32(count);
  // With a count of 2, facet 0 holds 1 to 12 (normal 1, 2, 3, then corners 4 to 12) and facet 1
  // starts at 13.
  float value = 1;
  for (std::uint32_t i = 0; i < count; ++i) {
    for (int k = 0; k < 12; ++k) out += f32(value++);
    // The s suffix matters: a plain literal stops at the embedded zero, so only one byte would be
    // appended and each facet would be 49 bytes instead of 50.
    out += "\x07\x00"s;
  }
  return out;
}

// Builds an StlTriangle from the normal followed by its three corners.
StlTriangle facet(math::Vector3 normal, math::Vector3 a, math::Vector3 b, math::Vector3 c) {
  return {normal, {a, b, c}};
}

TEST(StlFile, EmptyBinaryFileReadsAsBinaryWithNoFacets) {
  ScratchFolder folder;
  // 84 bytes: an all-zero header and a count of 0.
  put(folder / "zero.stl", binaryFile("", 0));
  StlData data;
  // A leftover name checks that the reader replaces the name rather than keeping it.
  data.name = "left over";
  // The empty string means success; any other text is the refusal.
  EXPECT_EQ(readStlFile(folder / "zero.stl", data), "");
  EXPECT_TRUE(data.binary);
  EXPECT_EQ(data.name, "");
  EXPECT_TRUE(data.triangles.empty());
}

TEST(StlFile, LengthNotHeaderDecidesTheKind) {
  ScratchFolder folder;
  // A binary file whose header begins with "solid" is binary when the length matches.
  put(folder / "b.stl", binaryFile("solid from a tool", 2));
  StlData data;
  // 84 + 2 × 50 = 184 bytes matches the count of 2, so the file is binary even though its header
  // starts with "solid".
  ASSERT_EQ(readStlFile(folder / "b.stl", data), "");
  EXPECT_TRUE(data.binary);
  // The name is the header up to its first zero byte.
  EXPECT_EQ(data.name, "solid from a tool");
  ASSERT_EQ(data.triangles.size(), 2u);
  EXPECT_EQ(data.triangles[0].normal.x, 1);
  // The third corner's z is the facet's twelfth float.
  EXPECT_EQ(data.triangles[0].corners[2].z, 12);
  // The second facet's floats continue from 13.
  EXPECT_EQ(data.triangles[1].normal.x, 13);

  // A 100-byte file beginning "solid" whose count does not fit is ASCII.
  std::string ascii = "solid thing\nfacet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet\n";
  // After padding, bytes 80 to 83 are text, and read as a count they promise far more facets than
  // the 16 bytes after offset 84 can hold.
  ascii.resize(100, ' ');
  put(folder / "a.stl", ascii);
  // The same StlData is reused, so the flag, the name and the facets must all be replaced by this
  // read.
  ASSERT_EQ(readStlFile(folder / "a.stl", data), "");
  EXPECT_FALSE(data.binary);
  // The name is the rest of the "solid" line without its surrounding blanks.
  EXPECT_EQ(data.name, "thing");
  EXPECT_EQ(data.triangles.size(), 1u);
}

TEST(StlFile, HeaderWithoutZeroIsAllEightyBytes) {
  ScratchFolder folder;
  // With no zero byte in the header, all 80 bytes become the name.
  put(folder / "full.stl", binaryFile(std::string(80, 'h'), 0));
  StlData data;
  ASSERT_EQ(readStlFile(folder / "full.stl", data), "");
  EXPECT_EQ(data.name, std::string(80, 'h'));
}

// A count that promises far more facets than the file holds is not trusted:
// the file is read as text and refused, with nothing reserved from the count.
TEST(StlFile, HugeDeclaredCountIsNotTrusted) {
  ScratchFolder folder;
  std::string bytes = binaryFile("", 1);
  // Overwrites the count at offset 80 with the largest 32-bit value, although the file holds 134
  // bytes.
  bytes.replace(80, 4, u32(0xFFFFFFFFu));
  put(folder / "huge.stl", bytes);
  StlData data;
  EXPECT_EQ(readStlFile(folder / "huge.stl", data), "Not an STL file: " + text(folder / "huge.stl") + ".");
}

TEST(StlFile, RefusalsNameTheFile) {
  ScratchFolder folder;
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;  // before the path
  };
  // Each case expects its message, then the path as text() gives it, then a period. "solid" must
  // be lower case and followed by a blank, a facet with fewer than three corners counts for
  // nothing, and nan or inf is refused.
  const Case cases[] = {
      {"short upper case", "SOLID cube\nendsolid\n", "Not an STL file: "},
      {"empty", "", "Not an STL file: "},
      {"short other text", "hello world", "Not an STL file: "},
      {"solid glued to a word", "solidcube\nfacet normal 0 0 1\n", "Not an STL file: "},
      {"no facets", "solid\nendsolid\n", "No facets in "},
      {"only a two-corner facet", "solid a\nfacet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 endloop endfacet\n",
       "No facets in "},
      {"facet without normal", "solid a\nfacet 0 0 1\n", "Bad facet in "},
      {"normal not a number", "solid a\nfacet normal 0 x 1\n", "Bad facet in "},
      {"normal nan", "solid a\nfacet normal 0 nan 1\n", "Bad facet in "},
      {"facet at the end", "solid a\nfacet normal 0 0", "Bad facet in "},
      {"vertex inf", "solid a\nfacet normal 0 0 1 outer loop vertex 0 inf 0\n", "Bad vertex in "},
      {"vertex cut short", "solid a\nfacet normal 0 0 1 outer loop vertex 0 0", "Bad vertex in "},
  };
  for (const auto& c : cases) {
    const fs::path path = folder / "bad.stl";
    put(path, c.bytes);
    StlData data;
    // Every case overwrites the same path; << c.what names the failing case.
    EXPECT_EQ(readStlFile(path, data), c.message + text(path) + ".") << c.what;
  }
  // A 20-byte file beginning with the word in capitals.
  put(folder / "caps.stl", "SOLID twenty bytes!!");
  StlData data;
  EXPECT_EQ(readStlFile(folder / "caps.stl", data), "Not an STL file: " + text(folder / "caps.stl") + ".");
  // A file that cannot be opened gets a message of its own.
  EXPECT_EQ(readStlFile(folder / "missing.stl", data), "Cannot open " + text(folder / "missing.stl") + ".");
}

TEST(StlFile, AsciiNameFansAndSeveralSolids) {
  ScratchFolder folder;
  const fs::path path = folder / "quad.stl";
  // Covers doubled blanks in the name, "\r\n" line ends, tabs, a four-corner loop, and a second
  // solid whose facets are appended to the first.
  put(path,
      "solid  part one \r\n"
      "facet normal 0 0 -1.5e0\r\n outer loop\r\n"
      "  vertex 0 0 0\r\n vertex 1 0 0\r\n vertex 1 1 0\r\n vertex 0 1 0\r\n"
      " endloop\r\nendfacet\r\n"
      "endsolid part one\r\n"
      "solid second\nfacet normal 1 0 0\n\touter loop vertex 0 0 0 vertex 0 1 0 vertex 0 0 1 endloop endfacet\n");
  StlData data;
  ASSERT_EQ(readStlFile(path, data), "");
  EXPECT_FALSE(data.binary);
  // The name is taken from the first solid only, with its outer blanks trimmed and the inner
  // double blank kept.
  EXPECT_EQ(data.name, "part one");
  // The four-corner loop fans into (c0, c1, c2) and (c0, c2, c3), and the second solid adds one
  // more: 2 + 1 = 3.
  ASSERT_EQ(data.triangles.size(), 3u);
  const auto& [first, second, third] = std::tie(data.triangles[0], data.triangles[1], data.triangles[2]);
  // Both fan triangles carry the loop's normal, parsed from the exponent form "-1.5e0".
  EXPECT_EQ(first.normal.z, -1.5);
  EXPECT_EQ(second.normal.z, -1.5);
  EXPECT_EQ(first.corners[1].x, 1);
  EXPECT_EQ(first.corners[2].y, 1);
  EXPECT_EQ(second.corners[0].x, 0);
  EXPECT_EQ(second.corners[1].y, 1);  // (c0, c2, c3)
  EXPECT_EQ(second.corners[2].x, 0);
  EXPECT_EQ(second.corners[2].y, 1);
  EXPECT_EQ(third.normal.x, 1);
}

TEST(StlFile, AsciiOutputIsExact) {
  ScratchFolder folder;
  const fs::path path = folder / "out.stl";
  const std::vector<StlTriangle> triangles{
      facet({-0.0, 1e-301, 12.5}, {-0.001, 1, 2}, {3, 4, 5}, {6, 7, 1e300})};
  ASSERT_EQ(writeStlFile(path, triangles, false, "part"), "");
  // Every number is written in exponent form with seven digits after the point, nested under 3, 6
  // and 9 spaces.
  EXPECT_EQ(contents(path),
            "solid part\n"
            "   facet normal 0.0000000e+00 0.0000000e+00 1.2500000e+01\n"
            "      outer loop\n"
            "         vertex -1.0000000e-03 1.0000000e+00 2.0000000e+00\n"
            "         vertex 3.0000000e+00 4.0000000e+00 5.0000000e+00\n"
            "         vertex 6.0000000e+00 7.0000000e+00 1.0000000e+300\n"
            "      endloop\n"
            "   endfacet\n"
            "endsolid part\n");
  StlData data;
  ASSERT_EQ(readStlFile(path, data), "");
  EXPECT_EQ(data.name, "part");
  ASSERT_EQ(data.triangles.size(), 1u);
  // "-1.0000000e-03" parses back to exactly the same double as -0.001.
  EXPECT_EQ(data.triangles[0].corners[0].x, -0.001);
  // The write goes through an "out.stl.part" neighbour, which must be gone once it succeeds.
  EXPECT_FALSE(fs::exists(folder / "out.stl.part"));
}

TEST(StlFile, BinaryOutputReadsBack) {
  ScratchFolder folder;
  const fs::path empty = folder / "empty.stl";
  // An empty binary file is the 80-byte header and the 4-byte count, with nothing after them.
  ASSERT_EQ(writeStlFile(empty, {}, true, "part"), "");
  const std::string bytes = contents(empty);
  ASSERT_EQ(bytes.size(), 84u);
  // The header is the name followed by " solid", then zero bytes.
  EXPECT_EQ(bytes.substr(0, 11), "part solid\0"s);
  EXPECT_EQ(bytes.substr(80), u32(0));
  StlData data;
  ASSERT_EQ(readStlFile(empty, data), "");
  EXPECT_TRUE(data.binary);
  // Reading back stops the name at the first zero byte.
  EXPECT_EQ(data.name, "part solid");

  const fs::path two = folder / "two.stl";
  const std::vector<StlTriangle> triangles{facet({0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
                                           facet({0, 0, -1}, {0.1, 0, 0}, {0, 1, 0}, {1, 0, 0})};
  // An empty name leaves the header starting with " solid".
  ASSERT_EQ(writeStlFile(two, triangles, true, ""), "");
  const std::string twoBytes = contents(two);
  // 84 + 2 × 50 = 184 bytes.
  ASSERT_EQ(twoBytes.size(), 84u + 100u);
  EXPECT_EQ(twoBytes.substr(0, 80), " solid" + std::string(74, '\0'));
  // Offset 84 + 48 is the first facet's two attribute bytes, right after its twelve 4-byte floats;
  // they are written as zeros.
  EXPECT_EQ(twoBytes.substr(84 + 48, 2), "\0\0"s);
  ASSERT_EQ(readStlFile(two, data), "");
  ASSERT_EQ(data.triangles.size(), 2u);
  EXPECT_EQ(data.triangles[1].normal.z, -1);
  // Binary facets store single precision, so 0.1 comes back as the float nearest 0.1, widened to
  // double.
  EXPECT_EQ(data.triangles[1].corners[0].x, double(0.1f));  // rounded to single precision

  const fs::path longName = folder / "long.stl";
  // An 85-character name is cut to the 80 header bytes, leaving no room for " solid".
  ASSERT_EQ(writeStlFile(longName, {}, true, std::string(85, 'n')), "");
  EXPECT_EQ(contents(longName).substr(0, 80), std::string(80, 'n'));
}

TEST(StlFile, FailedWriteKeepsTheOldFile) {
  ScratchFolder folder;
  const fs::path missingFolder = folder / "nowhere" / "x.stl";
  // The parent folder does not exist, so the file cannot even be opened.
  EXPECT_EQ(writeStlFile(missingFolder, {}, true, "x"), "Cannot open " + text(missingFolder) + " for writing.");

  // The target is a folder: the neighbour is written but cannot be moved over it.
  const fs::path target = folder / "taken.stl";
  // A folder at the target path makes the final move fail, while the file inside it must survive
  // and the neighbour must be removed.
  fs::create_directory(target);
  put(target / "keep", "old");
  EXPECT_EQ(writeStlFile(target, {}, false, "x"), "Cannot write " + text(target) + ".");
  EXPECT_EQ(contents(target / "keep"), "old");
  EXPECT_FALSE(fs::exists(folder / "taken.stl.part"));
}

}  // namespace
}  // namespace torv::kest::interop
