/*
 * Tests how area-like entities are written to DXF: hatches with their boundary paths, patterns and
 * ellipse edges, solids and traces, wipeouts, images with pixel sizes and clip outlines, and
 * viewports, plus one test of dimension text width. Most tests write a single entity through
 * areaWritten and split the text into (group code, value) pairs, then check the values of chosen
 * codes. Read-back tests save the whole drawing into a temporary folder and expect
 * dxfReadBackProblems to report nothing. Three global hooks are swapped for a test and put back by
 * scope guards or by hand: the current writer, the image size probe and the default text measure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <sstream>

#include "temp_folder.hpp"
#include "dxf_read_back.hpp"
#include "dxf_write_annotation_records.hpp"
#include "dxf_write_entity_records.hpp"
#include "dxf_write_services.hpp"
#include "dxf_writer_context.hpp"
#include "torv/engine/dimension_text_measure.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/hatch_pattern.hpp"
#include "torv/engine/image.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/viewport.hpp"
#include "torv/engine/wipeout.hpp"

namespace torv::io::dxf {
namespace {

namespace fs = std::filesystem;
using math::Vector2;

using AreaGroups = std::vector<std::pair<int, std::string>>;

// Reads the text two lines at a time, a code line and then a value line, and keeps the pairs in
// file order with duplicates. An odd last line is dropped, and std::stoi throws on a code line
// that is not a number.
AreaGroups areaGroupsOf(const std::string& text) {
  AreaGroups groups;
  std::istringstream in(text);
  std::string code;
  std::string value;
  while (std::getline(in, code) && std::getline(in, value)) groups.emplace_back(std::stoi(code), value);
  return groups;
}

// Collects the value of every group with this code, in file order; the result is empty when the
// code never occurs.
std::vector<std::string> areaValues(const AreaGroups& groups, int code) {
  std::vector<std::string> values;
  for (const auto& [c, v] : groups) {
    if (c == code) values.push_back(v);
  }
  return values;
}

// Each value is parsed with std::stod, which throws when a value is not a number.
std::vector<double> areaReals(const AreaGroups& groups, int code) {
  std::vector<double> values;
  for (const std::string& v : areaValues(groups, code)) values.push_back(std::stod(v));
  return values;
}

// Codes are matched within an inclusive range, so one call can show that a whole band of codes is
// absent.
std::vector<int> areaCodesFrom(const AreaGroups& groups, int first, int last) {
  std::vector<int> codes;
  for (const auto& [c, v] : groups) {
    if (c >= first && c <= last) codes.push_back(c);
  }
  return codes;
}

// Scope guard for the current writer: the constructor installs the context and keeps what
// setCurrentWriter returned, and the destructor puts that back. Copying is deleted so the old
// writer is restored only once.
class AreaCurrentWriter {
 public:
  explicit AreaCurrentWriter(WriterContext& context) : before_(setCurrentWriter(&context)) {}
  AreaCurrentWriter(const AreaCurrentWriter&) = delete;
  AreaCurrentWriter& operator=(const AreaCurrentWriter&) = delete;
  ~AreaCurrentWriter() { setCurrentWriter(before_); }

 private:
  WriterContext* before_;
};

// The context becomes current before planHandles and writeEntity run, and handles are planned
// before anything is written; the image test needs its 340 handle to be something other than "0".
AreaGroups areaWritten(const engine::Drawing& drawing, const engine::Entity& entity) {
  WriterContext context(drawing);
  const AreaCurrentWriter scope(context);
  planHandles(context);
  std::ostringstream out;
  writeEntity(out, entity);
  return areaGroupsOf(out.str());
}

using AreaFolder = testing::TempFolder;

// An axis-aligned square with corners (0,0), (side,0), (side,side), (0,side) in counter-clockwise
// order and no bulges.
engine::HatchLoop areaSquare(double side) {
  engine::HatchLoop loop;
  loop.vertices = {{0, 0}, {side, 0}, {side, side}, {0, side}};
  return loop;
}

// Builds the entity, keeps a raw pointer and hands ownership to the drawing. The pointer stays
// valid for as long as the drawing holds the entity.
template <class Kind, class... Args>
Kind* areaAdd(engine::Drawing& drawing, Args&&... args) {
  auto entity = std::make_unique<Kind>(std::forward<Args>(args)...);
  Kind* raw = entity.get();
  drawing.addEntity(std::move(entity));
  return raw;
}

// ---- hatches ----

TEST(DxfWriteHatch, PolylinePathWritesBulgesOnlyWhenOneIsSet) {
  // A straight square writes boundary flag 3, has-bulge 0 and no 42 groups. A loop with even one
  // bulge writes flag 2 and a 42 for every vertex, padding the missing bulges with 0.0.
  engine::Drawing drawing;
  auto* straight = areaAdd<engine::HatchEntity>(drawing, std::vector<engine::HatchLoop>{areaSquare(4)}, 0, "SOLID");
  const AreaGroups plain = areaWritten(drawing, *straight);
  EXPECT_EQ(areaValues(plain, 92), std::vector<std::string>{"3"});
  EXPECT_EQ(areaValues(plain, 72), std::vector<std::string>{"0"});
  EXPECT_TRUE(areaValues(plain, 42).empty());
  EXPECT_EQ(areaValues(plain, 70), std::vector<std::string>{"1"});

  engine::HatchLoop bulged = areaSquare(4);
  bulged.bulges = {1.0};
  bulged.inner = true;
  auto* round = areaAdd<engine::HatchEntity>(drawing, std::vector<engine::HatchLoop>{bulged}, 0, "SOLID");
  const AreaGroups groups = areaWritten(drawing, *round);
  EXPECT_EQ(areaValues(groups, 92), std::vector<std::string>{"2"});
  EXPECT_EQ(areaValues(groups, 42), (std::vector<std::string>{"1.0", "0.0", "0.0", "0.0"}));
}

TEST(DxfWriteHatch, EdgePathPutsEachEdgeAtItsIndex) {
  engine::Drawing drawing;
  // The square has four edges. Edge 0 has bulge 0 and stays a line (type 1). Edge 1 has bulge 0.5
  // and becomes an arc (type 2). Edge 2 is replaced by the ellipse whose segment is 2 (type 3),
  // and edge 3 stays a line. That gives the codes 1, 2, 3, 1.
  engine::HatchLoop loop = areaSquare(4);
  engine::HatchEllipseEdge ellipse;
  ellipse.segment = 2;
  ellipse.center = {2, 4};
  ellipse.u = {2, 0};
  ellipse.v = {0, 1};
  ellipse.t0 = 0;
  ellipse.t1 = std::numbers::pi;
  loop.ellipses.push_back(ellipse);
  loop.bulges = {0, 0.5};
  auto* hatch = areaAdd<engine::HatchEntity>(drawing, std::vector<engine::HatchLoop>{loop}, 0, "SOLID");
  // Radius from bulge b over chord c is c/4 · (b + 1/b) = 4/4 · (0.5 + 2) = 2.5.
  const AreaGroups groups = areaWritten(drawing, *hatch);
  EXPECT_EQ(areaValues(groups, 92), std::vector<std::string>{"1"});
  EXPECT_EQ(areaValues(groups, 72), (std::vector<std::string>{"1", "2", "3", "1"}));
  EXPECT_EQ(areaValues(groups, 40).front(), "2.5");  // the arc of bulge 0.5 over a chord of 4
}

TEST(DxfWriteHatch, UndefinedPatternGetsParallelLines) {
  engine::Drawing drawing;
  // Clearing the pattern table leaves ANSI31 undefined, so the writer falls back to a single
  // family of parallel lines.
  drawing.hatchPatterns.patterns.clear();
  auto* hatch = areaAdd<engine::HatchEntity>(drawing, std::vector<engine::HatchLoop>{areaSquare(4)}, 1, "ANSI31");
  hatch->patternScale = 2;
  hatch->patternAngle = std::numbers::pi / 4;
  AreaGroups groups = areaWritten(drawing, *hatch);
  EXPECT_EQ(areaValues(groups, 78), std::vector<std::string>{"1"});
  // The line angle is 45 degrees and its offset is scale · 3.175 turned a quarter turn past the
  // angle. With 6.35 · (−sin 45°, cos 45°) that is about (−4.49, 4.49). A double hatch adds a
  // second family at 45 + 90 = 135.
  EXPECT_NEAR(areaReals(groups, 53).at(0), 45, 1e-9);
  EXPECT_NEAR(areaReals(groups, 45).at(0), -2 * 3.175 * std::sin(std::numbers::pi / 4), 1e-9);
  EXPECT_NEAR(areaReals(groups, 46).at(0), 2 * 3.175 * std::cos(std::numbers::pi / 4), 1e-9);
  hatch->patternDouble = true;
  groups = areaWritten(drawing, *hatch);
  EXPECT_EQ(areaValues(groups, 78), std::vector<std::string>{"2"});
  EXPECT_NEAR(areaReals(groups, 53).at(1), 135, 1e-9);
}

TEST(DxfWriteHatch, UserDefinedDoubleHatchCrossesItsLines) {
  engine::Drawing drawing;
  // For a user-defined pattern the scale of 5 is the line spacing. A double hatch gives lines at 0
  // and 90 degrees whose offsets are (0, 5) and (−5, 0), each one perpendicular to its own line.
  auto* hatch = areaAdd<engine::HatchEntity>(drawing, std::vector<engine::HatchLoop>{areaSquare(4)}, 2, "_USER");
  hatch->patternScale = 5;
  hatch->patternDouble = true;
  const AreaGroups groups = areaWritten(drawing, *hatch);
  EXPECT_EQ(areaValues(groups, 76), std::vector<std::string>{"0"});
  EXPECT_EQ(areaValues(groups, 53), (std::vector<std::string>{"0.0", "90.0"}));
  const auto x = areaReals(groups, 45);
  const auto y = areaReals(groups, 46);
  ASSERT_EQ(x.size(), 2U);
  EXPECT_NEAR(x[0], 0, 1e-12);
  EXPECT_NEAR(y[0], 5, 1e-12);
  EXPECT_NEAR(x[1], -5, 1e-12);
  EXPECT_NEAR(y[1], 0, 1e-12);
}

TEST(DxfWriteHatch, DrawingPatternLinesAreScaledAndTurned) {
  engine::Drawing drawing;
  engine::HatchPattern pattern;
  pattern.name = "MINE";
  engine::HatchPatternLine line;
  line.angle = 30;
  line.origin = {1, 0};
  line.delta = {0, 2};
  line.dashes = {1, -0.5};
  pattern.lines = {line};
  drawing.hatchPatterns.add(std::move(pattern));
  // The hatch names the pattern "mine" and the table holds "MINE", so the lookup ignores case.
  auto* hatch = areaAdd<engine::HatchEntity>(drawing, std::vector<engine::HatchLoop>{areaSquare(4)}, 1, "mine");
  hatch->patternScale = 2;
  hatch->patternOrigin = {10, 0};
  // Line values are scaled by patternScale and shifted by patternOrigin. The origin x is 10 + 2·1
  // = 12, and the dashes {1, −0.5} become {2, −1}.
  const AreaGroups groups = areaWritten(drawing, *hatch);
  EXPECT_EQ(areaValues(groups, 78), std::vector<std::string>{"1"});
  EXPECT_EQ(areaValues(groups, 43), std::vector<std::string>{"12.0"});
  EXPECT_EQ(areaValues(groups, 49), (std::vector<std::string>{"2.0", "-1.0"}));
}

// One conversion case. a and b are the entity's u and v axes and t0, t1 its parameter range. The
// remaining fields are the expected major axis, axis ratio, start and end angles in degrees, and
// direction.
struct AreaEllipseCase {
  Vector2 a;
  Vector2 b;
  double t0;
  double t1;
  Vector2 major;
  double ratio;
  double start;
  double end;
  bool counterClockwise;
};

TEST(DxfWriteHatch, EllipseEdgesInPrincipalForm) {
  const double pi = std::numbers::pi;
  // A circle of radius 2 keeps u as its major axis. With v longer than u, v becomes the major axis
  // and the ratio is 1/3. A v pointing down makes the edge clockwise. A quarter-turn range gives
  // 90 to 180.
  const std::vector<AreaEllipseCase> cases = {
      {{2, 0}, {0, 2}, 0, pi / 2, {2, 0}, 1, 0, 90, true},
      {{1, 0}, {0, 3}, 0, 2 * pi, {0, 3}, 1.0 / 3, 0, 360, true},
      {{1, 0}, {0, -2}, 0, 2 * pi, {0, -2}, 0.5, 0, 360, false},
      {{2, 0}, {0, 1}, pi / 2, pi, {2, 0}, 0.5, 90, 180, true},
  };
  for (const AreaEllipseCase& c : cases) {
    engine::HatchEllipseEdge arc;
    arc.center = {1, 1};
    arc.u = c.a;
    arc.v = c.b;
    arc.t0 = c.t0;
    arc.t1 = c.t1;
    const EllipseEdge edge = hatchEllipseEdge(arc);
    EXPECT_NEAR(edge.majorAxis.x, c.major.x, 1e-12);
    EXPECT_NEAR(edge.majorAxis.y, c.major.y, 1e-12);
    EXPECT_NEAR(edge.ratio, c.ratio, 1e-12);
    EXPECT_NEAR(edge.startAngle, c.start, 1e-9);
    EXPECT_NEAR(edge.endAngle, c.end, 1e-9);
    EXPECT_EQ(edge.counterClockwise, c.counterClockwise);
  }
  // When v is the major axis, the principal form's parameters move back by a quarter turn: 0.25
  // becomes 0.25 − π/2 and 1 becomes 1 − π/2.
  engine::HatchEllipseEdge tall;
  tall.u = {1, 0};
  tall.v = {0, 3};
  tall.t0 = 0.25;
  tall.t1 = 1;
  const PrincipalEllipse form = principalEllipse(tall);
  EXPECT_NEAR(form.startParameter, 0.25 - pi / 2, 1e-12);
  EXPECT_NEAR(form.endParameter, 1 - pi / 2, 1e-12);
}

TEST(DxfWriteHatch, HatchesReadBack) {
  engine::Drawing drawing;
  // A solid fill's file record has no scale; it reads back as 0.
  areaAdd<engine::HatchEntity>(drawing, std::vector<engine::HatchLoop>{areaSquare(4)}, 0, "SOLID")->patternScale = 0;
  // The patterned hatch has an outer square, an inner island with one arc edge, and a seed point.
  // With the user-defined double hatch at an elevation and the two-stop gradient, all of these
  // must survive a write and read.
  engine::HatchLoop outer = areaSquare(10);
  engine::HatchLoop island = areaSquare(2);
  island.inner = true;
  island.bulges = {0.25, 0, 0, 0};
  auto* pattern =
      areaAdd<engine::HatchEntity>(drawing, std::vector<engine::HatchLoop>{outer, island}, 1, "ANSI31");
  pattern->patternScale = 2;
  pattern->patternAngle = 0.5;
  pattern->seedPoints = {{5, 5}};
  auto* user = areaAdd<engine::HatchEntity>(drawing, std::vector<engine::HatchLoop>{areaSquare(3)}, 2, "_USER");
  user->patternDouble = true;
  user->elevation = 3;
  auto* gradient = areaAdd<engine::HatchEntity>(drawing, std::vector<engine::HatchLoop>{areaSquare(4)}, 0, "SOLID");
  engine::HatchGradient fill;
  fill.name = "CYLINDER";
  fill.angle = 0.3;
  fill.stops = {{0, 5, 0x0000FF}, {1, 2, 0xFFFF00}};
  gradient->setGradient(fill);
  gradient->patternScale = 0;
  const AreaFolder folder;
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), std::vector<std::string>{});
}

// ---- solids, wipeouts ----

TEST(DxfWriteSolids, CornersAtTheElevationThenThickness) {
  engine::Drawing drawing;
  // The three corners are (0,0), (1,1/6) and (1,−1/6). The writer repeats the third corner as the
  // fourth, so codes 12 and 13 and codes 22 and 23 carry the same values.
  auto* solid = areaAdd<engine::Solid2DEntity>(drawing, Vector2{0, 0}, Vector2{1, 1.0 / 6}, Vector2{1, -1.0 / 6});
  solid->elevation = 2;
  const AreaGroups groups = areaWritten(drawing, *solid);
  EXPECT_EQ(areaValues(groups, 0), std::vector<std::string>{"SOLID"});
  EXPECT_EQ(areaValues(groups, 12), std::vector<std::string>{"1.0"});
  EXPECT_EQ(areaValues(groups, 13), std::vector<std::string>{"1.0"});
  EXPECT_NEAR(areaReals(groups, 22).at(0), -1.0 / 6, 1e-12);
  EXPECT_NEAR(areaReals(groups, 23).at(0), -1.0 / 6, 1e-12);
  // The elevation of 2 appears as the z value, and this test checks it on code 33.
  EXPECT_EQ(areaValues(groups, 33), std::vector<std::string>{"2.0"});
  auto* trace = areaAdd<engine::Solid2DEntity>(drawing, Vector2{0, 0}, Vector2{1, 0}, Vector2{0, 1}, Vector2{1, 1});
  // With trace set the record type becomes TRACE, and the thickness of 0.5 goes to code 39.
  trace->trace = true;
  trace->thickness = 0.5;
  const AreaGroups traced = areaWritten(drawing, *trace);
  EXPECT_EQ(areaValues(traced, 0), std::vector<std::string>{"TRACE"});
  EXPECT_EQ(areaValues(traced, 39), std::vector<std::string>{"0.5"});
  const AreaFolder folder;
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), std::vector<std::string>{});
}

TEST(DxfWriteWipeout, OutlineInUnitsOfItsBox) {
  engine::Drawing drawing;
  // Corners are written relative to the outline's box in units of its size, with y flipped. For a
  // 10 by 10 square, (0,0) maps to (−0.5, 0.5) and (10,10) maps to (0.5, −0.5). The first point is
  // repeated to close the outline, giving 5 points.
  auto* wipeout = areaAdd<engine::WipeoutEntity>(drawing, std::vector<Vector2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const AreaGroups groups = areaWritten(drawing, *wipeout);
  EXPECT_EQ(areaValues(groups, 91), std::vector<std::string>{"5"});
  EXPECT_EQ(areaValues(groups, 14), (std::vector<std::string>{"-0.5", "0.5", "0.5", "-0.5", "-0.5"}));
  EXPECT_EQ(areaValues(groups, 24), (std::vector<std::string>{"0.5", "0.5", "-0.5", "-0.5", "0.5"}));
  EXPECT_EQ(areaValues(groups, 70), std::vector<std::string>{"7"});
  // An empty outline writes a count of 0 and no points, and the wipeout without a frame gets flags
  // 135 instead of 7.
  auto* empty = areaAdd<engine::WipeoutEntity>(drawing, std::vector<Vector2>{});
  empty->showFrame = false;
  const AreaGroups nothing = areaWritten(drawing, *empty);
  EXPECT_EQ(areaValues(nothing, 91), std::vector<std::string>{"0"});
  EXPECT_TRUE(areaValues(nothing, 14).empty());
  EXPECT_EQ(areaValues(nothing, 70), std::vector<std::string>{"135"});
}

TEST(DxfWriteWipeout, ReadsBack) {
  engine::Drawing drawing;
  areaAdd<engine::WipeoutEntity>(drawing, std::vector<Vector2>{{1, 2}, {11, 2}, {6, 9}})->showFrame = false;
  const AreaFolder folder;
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), std::vector<std::string>{});
}

// ---- images ----

class AreaProbeScope {
 public:
  // Swaps the given probe into the global slot with std::exchange and keeps the old one; the
  // destructor moves it back. Copying is deleted so the old probe is restored only once.
  explicit AreaProbeScope(ImageSizeProbe probe) : before_(std::exchange(imageSizeProbe(), std::move(probe))) {}
  AreaProbeScope(const AreaProbeScope&) = delete;
  AreaProbeScope& operator=(const AreaProbeScope&) = delete;
  ~AreaProbeScope() { imageSizeProbe() = std::move(before_); }

 private:
  ImageSizeProbe before_;
};

TEST(DxfWriteImage, PixelSizeFromTheEntityTheProbeOrOne) {
  engine::Drawing drawing;
  engine::ImageEntity stored("pic.png", {0, 0}, 10, 5);
  // A stored pixel width is truncated rather than rounded, so 640.7 gives 640.
  stored.pixelWidth = 640.7;
  stored.pixelHeight = 480;
  EXPECT_EQ(imagePixelSize(stored).width, 640);
  EXPECT_EQ(imagePixelSize(stored).height, 480);

  engine::ImageEntity half("dir/pic.png", {0, 0}, 10, 5);
  // A width of 0.5 truncates to 0, which counts as unknown. Without a probe the width falls back
  // to 1.
  half.pixelWidth = 0.5;
  half.pixelHeight = 480;
  WriterContext context(drawing);
  context.outputFolder = "/out";
  const AreaCurrentWriter scope(context);
  EXPECT_EQ(imagePixelSize(half).width, 1);  // no probe installed

  int asked = 0;
  std::vector<fs::path> candidates;
  // The probe answers only for /out/pic.png. Its answer of 32 by 16 replaces both sides, even
  // though the entity stores a height of 480.
  const AreaProbeScope probe([&](const fs::path& path) -> std::optional<ImagePixelCount> {
    ++asked;
    candidates.push_back(path);
    if (path == fs::path("/out/pic.png")) return ImagePixelCount{32, 16};
    return std::nullopt;
  });
  // A fresh context with the same output folder is made current, so the lookup under the first
  // context does not carry over.
  WriterContext fresh(drawing);
  fresh.outputFolder = "/out";
  const AreaCurrentWriter freshScope(fresh);
  EXPECT_EQ(imagePixelSize(half).width, 32);
  EXPECT_EQ(imagePixelSize(half).height, 16);
  // Candidates are tried in order: the path as given, then the output folder joined with that
  // path, then the output folder joined with the file name alone.
  EXPECT_EQ(candidates, (std::vector<fs::path>{"dir/pic.png", "/out/dir/pic.png", "/out/pic.png"}));
  EXPECT_EQ(imagePixelSize(half).width, 32);
  EXPECT_EQ(asked, 3);  // the second answer came from the write's cache
}

TEST(DxfWriteImage, ClipBoundaryInPixels) {
  engine::Drawing drawing;
  auto* image = areaAdd<engine::ImageEntity>(drawing, "pic.png", Vector2{0, 0}, 64.0, 48.0);
  image->pixelWidth = 640;
  image->pixelHeight = 480;
  // The image is 64 by 48 units at 640 by 480 pixels, which is 10 pixels a unit. Without a clip
  // the boundary is a rectangle (type 1) from pixel corner −0.5 to 639.5 across and −0.5 to 479.5
  // down.
  const AreaGroups whole = areaWritten(drawing, *image);
  EXPECT_EQ(areaValues(whole, 71), std::vector<std::string>{"1"});
  EXPECT_EQ(areaValues(whole, 14), (std::vector<std::string>{"-0.5", "639.5"}));
  EXPECT_EQ(areaValues(whole, 24), (std::vector<std::string>{"-0.5", "479.5"}));
  EXPECT_EQ(areaValues(whole, 70), std::vector<std::string>{"3"});
  // The IMAGEDEF is written, so the image names it.
  ASSERT_EQ(areaValues(whole, 340).size(), 1u);
  EXPECT_NE(areaValues(whole, 340).front(), "0");

  // The triangle becomes a polygon (type 2) of 4 points, the first repeated at the end. Pixel y is
  // flipped: unit y 0 maps to 480 − 0.5 = 479.5, and y 24 maps to 240 − 0.5 = 239.5.
  image->clipBoundary = {{0, 0}, {32, 0}, {32, 24}};
  const AreaGroups clipped = areaWritten(drawing, *image);
  EXPECT_EQ(areaValues(clipped, 71), std::vector<std::string>{"2"});
  EXPECT_EQ(areaValues(clipped, 91), std::vector<std::string>{"4"});
  EXPECT_EQ(areaValues(clipped, 14), (std::vector<std::string>{"-0.5", "319.5", "319.5", "-0.5"}));
  EXPECT_EQ(areaValues(clipped, 24), (std::vector<std::string>{"479.5", "479.5", "239.5", "479.5"}));
  EXPECT_EQ(areaValues(clipped, 70), std::vector<std::string>{"7"});

  // Even with zero-length axes the mapping returns a finite point, (−0.5, 10 − 0.5).
  const Vector2 degenerate = clipPointToPixels({0, 0}, {0, 0}, {0, 0}, 10, {3, 3});
  EXPECT_EQ(degenerate, (Vector2{-0.5, 9.5}));
}

TEST(DxfWriteImage, ImagesReadBack) {
  engine::Drawing drawing;
  auto* image = areaAdd<engine::ImageEntity>(drawing, "pic.png", Vector2{3, 4}, 64.0, 48.0);
  image->pixelWidth = 640;
  image->pixelHeight = 480;
  image->rotation = 0.5;
  image->setBrightness(60);
  image->setClipBoundary({{3, 4}, {20, 4}, {20, 30}, {3, 30}});
  const AreaFolder folder;
  std::vector<std::string> problems;
  for (const std::string& problem : testing::dxfReadBackProblems(drawing, folder.path())) {
    // The path lives in the IMAGEDEF object of the OBJECTS section.
    if (problem != "model space[0].filePath: \"pic.png\" read as \"\"") problems.push_back(problem);
  }
  EXPECT_EQ(problems, std::vector<std::string>{});
}

// ---- viewports ----

TEST(DxfWriteViewport, WorldWithoutStyleOrModesWritesNoUcs) {
  engine::Drawing drawing;
  auto* viewport = areaAdd<engine::ViewportEntity>(drawing);
  // A locked viewport in the world frame with no style or modes writes no UCS codes (110 to 170)
  // and no 348. Its status is the base flags with 16384 added.
  viewport->locked = true;
  const AreaGroups plain = areaWritten(drawing, *viewport);
  EXPECT_TRUE(areaCodesFrom(plain, 110, 170).empty());
  EXPECT_TRUE(areaCodesFrom(plain, 348, 348).empty());
  EXPECT_EQ(areaValues(plain, 90), std::vector<std::string>{std::to_string(0xC8260 | 16384)});

  engine::Ucs tilted;
  tilted.origin = {1, 2, 3};
  // Giving the viewport its own UCS writes the origin at 110 and code 61 as 5. Switching it off
  // writes 68 as 0 and adds 131072 to the status.
  viewport->setUcs(tilted);
  viewport->on = false;
  const AreaGroups own = areaWritten(drawing, *viewport);
  EXPECT_EQ(areaValues(own, 110), std::vector<std::string>{"1.0"});
  EXPECT_EQ(areaValues(own, 61), std::vector<std::string>{"5"});
  EXPECT_EQ(areaValues(own, 68), std::vector<std::string>{"0"});
  EXPECT_EQ(areaValues(own, 90), std::vector<std::string>{std::to_string(0xC8260 | 16384 | 131072)});
}

TEST(DxfWriteViewport, ViewportsReadBack) {
  engine::Drawing drawing;
  // The viewport lives on a non-model layout that is made current.
  engine::Layout* sheet = drawing.layouts.add("Sheet");
  drawing.layouts.currentName = "Sheet";
  auto viewport = std::make_unique<engine::ViewportEntity>();
  viewport->center = {100, 80};
  viewport->viewTarget = {5, 6};
  viewport->setViewScale(0.5);
  viewport->viewTwist = 0.2;
  viewport->vpId = 2;
  viewport->renderMode = 1;
  viewport->handle = drawing.nextHandle();  // layouts give none of their own
  sheet->add(std::move(viewport));
  const AreaFolder folder;
  std::vector<std::string> problems;
  for (const std::string& problem : testing::dxfReadBackProblems(drawing, folder.path())) {
    // Layout names come from LAYOUT objects of the OBJECTS section.
    if (!problem.starts_with("layout Sheet not read back") && !problem.ends_with("read but not written")) {
      problems.push_back(problem);
    }
  }
  EXPECT_EQ(problems, std::vector<std::string>{});
}

// ---- dimension text measure ----

TEST(DxfWriteDimensions, TextWidthWithoutAndWithAMeasure) {
  // Without a measure hook, width is 0.6 × height × glyphs. "%%c10" counts as 3 glyphs, so 0.6 · 2
  // · 3 = 3.6 whether the last flag is false or true.
  const engine::DimTextMeasure measure = engine::measuredDimTextWidth(engine::TextFontSpec{"txt.shx", "", 1, 0});
  EXPECT_DOUBLE_EQ(measure("%%c10", 2, false), 0.6 * 2 * 3);
  EXPECT_DOUBLE_EQ(measure("%%c10", 2, true), 0.6 * 2 * 3);
  engine::TextMeasure& hook = engine::defaultTextMeasure();
  const engine::TextMeasure before = hook;
  // The hook's advance is multiplied by the text height: 0.5 · 3 glyphs · 2 = 3.0. For any other
  // font it returns nothing, and the width falls back to 0.6 · 1 · 2 = 1.2 for "ab".
  hook = [](const engine::TextFontSpec& font, const std::u32string& text) -> std::optional<engine::TextExtents> {
    if (font.font != "txt.shx") return std::nullopt;
    engine::TextExtents extents;
    extents.advance = 0.5 * static_cast<double>(text.size());
    return extents;
  };
  EXPECT_DOUBLE_EQ(measure("%%c10", 2, false), 3.0);
  const auto other = engine::measuredDimTextWidth(engine::TextFontSpec{"other.shx", "", 1, 0});
  EXPECT_DOUBLE_EQ(other("ab", 1, false), 1.2);
  // The hook is restored by hand, and EXPECT failures do not stop the test, so this line always
  // runs.
  hook = before;
}

}  // namespace
}  // namespace torv::io::dxf
