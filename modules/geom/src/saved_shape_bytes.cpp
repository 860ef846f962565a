// The kernel's binary shape form, format version 4, as its writer lays it out
// for a body without triangulations; the check accepts nothing else, so that
// the kernel's reader, which follows the same layout, never meets a value it
// does not expect.
//
// Notation, little-endian throughout:
//   u8 a byte; flag a byte that is 0 or 1; i32; deg a u16 degree;
//   real an f64, finite and within +-1e10; word "Name N\n" a section header
//   with its decimal count.
// Layout:
//   "\nOpen CASCADE Topology V4, (c) Open Cascade\n"
//   "Locations N\n"  N x (1, 12 real | 2, {i32 location, i32 power}..., i32 0)
//   "Curve2ds N\n"   N x 2D curve      "Curves N\n"  N x 3D curve
//   "Polygon3D 0\n" "PolygonOnTriangulations 0\n"
//   "Surfaces N\n"   N x surface       "Triangulations 0\n"
//   "\nTShapes N\n"  N x (u8 type, its geometry, 7 flag, reference..., '*')
//   the root: '*' for a null shape, or a reference.
// A reference is u8 orientation, i32 shape, i32 location; shapes are written
// sub-shapes first and referred to counting from the last one (1 = last).
// Tables are 1-based; location 0 is the identity.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include <TopAbs_ShapeEnum.hxx>

#include "saved_shape_check.hpp"

namespace torv::geom {
namespace {

// Every number a body needs lies far inside this; beyond it the kernel's
// algorithms overflow (a direction's length becomes infinite and the
// direction zero) or step through parameter ranges for ever.
constexpr double kMaxNumber = 1e10;
// Trimmed and offset curves and surfaces wrap a basis that may itself be
// wrapped; the kernel reads them recursively. Real shapes wrap a few levels.
constexpr int kMaxWrapping = 32;
// Compounds may nest; the kernel's algorithms walk sub-shapes recursively.
constexpr int kMaxDepth = 100;
// Shared sub-shapes are visited once per occurrence by most walks, and
// sharing can multiply occurrences with each level of nesting.
constexpr std::uint64_t kMaxOccurrences = 50'000'000;

constexpr std::string_view kVersionLine = "\nOpen CASCADE Topology V4, (c) Open Cascade\n";
constexpr std::uint8_t kEndOfList = '*';

// Thrown by the reader at the first byte that breaks the layout; caught by
// soundShapeBytes only.
struct Damaged {};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

  std::size_t left() const { return in_.size() - at_; }
  bool atEnd() const { return at_ == in_.size(); }
  void need(std::uint64_t n) const {
    if (n > left()) throw Damaged{};
  }

  std::uint8_t byte() { return std::uint8_t(unsignedOf(1)); }
  bool flag() {
    const std::uint8_t b = byte();
    if (b > 1) throw Damaged{};
    return b == 1;
  }
  std::uint16_t degree() { return std::uint16_t(unsignedOf(2)); }
  std::int32_t integer() { return std::int32_t(std::uint32_t(unsignedOf(4))); }
  void number() {
    const double x = std::bit_cast<double>(unsignedOf(8));
    if (!(std::abs(x) <= kMaxNumber)) throw Damaged{};  // NaN fails too
  }
  void numbers(std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i) number();
  }
  void text(std::string_view expected) {
    need(expected.size());
    if (std::memcmp(in_.data() + at_, expected.data(), expected.size()) != 0) throw Damaged{};
    at_ += expected.size();
  }
  // "word N\n" with N in plain decimal, at most the largest i32.
  std::int64_t section(std::string_view word) {
    text(word);
    text(" ");
    std::int64_t n = 0;
    int digits = 0;
    for (std::uint8_t c = byte(); c != '\n'; c = byte()) {
      if (c < '0' || c > '9' || (digits == 1 && n == 0) || ++digits > 10) throw Damaged{};
      n = 10 * n + (c - '0');
    }
    if (digits == 0 || n > INT32_MAX) throw Damaged{};
    return n;
  }
  // A table of `n` entries of at least `smallest` bytes each must fit.
  void fits(std::int64_t n, std::uint64_t smallest) const {
    if (std::uint64_t(n) > left() / smallest) throw Damaged{};
  }

 private:
  std::uint64_t unsignedOf(int size) {
    need(size);
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i) v |= std::uint64_t(in_[at_ + i]) << (8 * i);
    at_ += size;
    return v;
  }

  std::span<const std::uint8_t> in_;
  std::size_t at_ = 0;
};

// The sizes of the tables read so far, for checking references into them.
struct Tables {
  std::int64_t locations = 0, curves2d = 0, curves = 0, surfaces = 0;
};

// An index into a 1-based table of `size` entries; `lowest` 0 admits "none".
void index(Reader& in, std::int64_t size, std::int64_t lowest = 1) {
  const std::int64_t i = in.integer();
  if (i < lowest || i > size) throw Damaged{};
}

// ---- locations ----

void locations(Reader& in, Tables& t) {
  const std::int64_t n = in.section("Locations");
  in.fits(n, 5);
  std::vector<bool> elementary;
  elementary.reserve(std::size_t(n));
  for (std::int64_t i = 1; i <= n; ++i) {
    const std::uint8_t kind = in.byte();
    if (kind == 1) {
      in.numbers(12);  // the 3 x 4 matrix of the transformation
    } else if (kind == 2) {
      // Powers of earlier elementary locations; the writer refers to nothing else.
      for (std::int64_t datum = in.integer(); datum != 0; datum = in.integer()) {
        if (datum < 1 || datum >= i || !elementary[std::size_t(datum - 1)]) throw Damaged{};
        in.integer();
      }
    } else {
      throw Damaged{};
    }
    elementary.push_back(kind == 1);
  }
  t.locations = n;
}

// ---- curves and surfaces ----

// Poles of `dimension` coordinates, with a weight each when rational.
void poles(Reader& in, std::uint64_t count, int dimension, bool rational) {
  const std::uint64_t perPole = dimension + (rational ? 1 : 0);
  // count is at most 2^32 or the bytes left, so the product cannot overflow.
  in.need(count * 8 * perPole);
  in.numbers(count * perPole);
}

void knots(Reader& in, std::uint64_t count) {
  in.need(count * 12);
  for (std::uint64_t i = 0; i < count; ++i) {
    in.number();
    in.integer();  // multiplicity
  }
}

// A non-negative i32 count.
std::uint64_t countOf(Reader& in) {
  const std::int32_t n = in.integer();
  if (n < 0) throw Damaged{};
  return std::uint64_t(n);
}

void bezierCurve(Reader& in, int dimension) {
  const bool rational = in.flag();
  poles(in, std::uint64_t(in.degree()) + 1, dimension, rational);
}

void bsplineCurve(Reader& in, int dimension) {
  const bool rational = in.flag();
  in.flag();  // periodic
  in.degree();
  const std::uint64_t poleCount = countOf(in);
  const std::uint64_t knotCount = countOf(in);
  poles(in, poleCount, dimension, rational);
  knots(in, knotCount);
}

// Axis placements: a 2D curve's is a point and two directions (6 numbers), a
// 3D curve's a point and three directions (12).
void curve(Reader& in, int dimension, int wrapping) {
  if (wrapping > kMaxWrapping) throw Damaged{};
  const int axes = dimension == 2 ? 6 : 12;
  switch (in.byte()) {
    case 1: in.numbers(2 * dimension); break;  // line: point, direction
    case 2: in.numbers(axes + 1); break;       // circle: radius
    case 3: in.numbers(axes + 2); break;       // ellipse: two radii
    case 4: in.numbers(axes + 1); break;       // parabola: focal length
    case 5: in.numbers(axes + 2); break;       // hyperbola: two radii
    case 6: bezierCurve(in, dimension); break;
    case 7: bsplineCurve(in, dimension); break;
    case 8:  // trimmed: the parameter range, then the basis
      in.numbers(2);
      curve(in, dimension, wrapping + 1);
      break;
    case 9:  // offset: the distance (and in 3D the reference direction), then the basis
      in.numbers(dimension == 2 ? 1 : 4);
      curve(in, dimension, wrapping + 1);
      break;
    default: throw Damaged{};
  }
}

void bezierSurface(Reader& in) {
  const bool uRational = in.flag();
  const bool vRational = in.flag();
  const std::uint64_t u = std::uint64_t(in.degree()) + 1;
  const std::uint64_t v = std::uint64_t(in.degree()) + 1;
  poles(in, u * v, 3, uRational || vRational);
}

void bsplineSurface(Reader& in) {
  const bool uRational = in.flag();
  const bool vRational = in.flag();
  in.flag();  // periodic in u
  in.flag();  // periodic in v
  in.degree();
  in.degree();
  const std::uint64_t u = countOf(in), v = countOf(in);
  const std::uint64_t uKnots = countOf(in), vKnots = countOf(in);
  if (u != 0 && v > in.left() / u) throw Damaged{};  // keeps u * v from overflowing
  poles(in, u * v, 3, uRational || vRational);
  knots(in, uKnots);
  knots(in, vKnots);
}

void surface(Reader& in, int wrapping) {
  if (wrapping > kMaxWrapping) throw Damaged{};
  constexpr int axes = 12;  // point, main, X and Y directions
  switch (in.byte()) {
    case 1: in.numbers(axes); break;      // plane
    case 2: in.numbers(axes + 1); break;  // cylinder: radius
    case 3: in.numbers(axes + 2); break;  // cone: radius, half-angle
    case 4: in.numbers(axes + 1); break;  // sphere: radius
    case 5: in.numbers(axes + 2); break;  // torus: two radii
    case 6:                               // linear extrusion: direction, curve
      in.numbers(3);
      curve(in, 3, wrapping + 1);
      break;
    case 7:  // revolution: axis point and direction, curve
      in.numbers(6);
      curve(in, 3, wrapping + 1);
      break;
    case 8: bezierSurface(in); break;
    case 9: bsplineSurface(in); break;
    case 10:  // rectangular trim: u and v ranges, then the basis
      in.numbers(4);
      surface(in, wrapping + 1);
      break;
    case 11:  // offset: the distance, then the basis
      in.numbers(1);
      surface(in, wrapping + 1);
      break;
    default: throw Damaged{};
  }
}

// The smallest entries: a composite location ending at once (5 bytes), a
// B-spline curve or surface without poles or knots (13 and 25 bytes).
void geometry(Reader& in, Tables& t) {
  t.curves2d = in.section("Curve2ds");
  in.fits(t.curves2d, 13);
  for (std::int64_t i = 0; i < t.curves2d; ++i) curve(in, 2, 0);
  t.curves = in.section("Curves");
  in.fits(t.curves, 13);
  for (std::int64_t i = 0; i < t.curves; ++i) curve(in, 3, 0);
  // A body is saved without meshes; their sections stay empty.
  if (in.section("Polygon3D") != 0 || in.section("PolygonOnTriangulations") != 0) throw Damaged{};
  t.surfaces = in.section("Surfaces");
  in.fits(t.surfaces, 25);
  for (std::int64_t i = 0; i < t.surfaces; ++i) surface(in, 0);
  if (in.section("Triangulations") != 0) throw Damaged{};
}

// ---- shapes ----

void continuity(Reader& in) {
  if (in.byte() > 6) throw Damaged{};  // C0 ... CN
}

void vertexGeometry(Reader& in, const Tables& t) {
  in.numbers(4);  // tolerance, point
  for (std::uint8_t kind = in.byte(); kind != 0; kind = in.byte()) {
    switch (kind) {
      case 1:  // on a curve: parameter, curve
        in.number();
        index(in, t.curves);
        break;
      case 2:  // on a curve on a surface: parameter, 2D curve, surface
        in.number();
        index(in, t.curves2d);
        index(in, t.surfaces);
        break;
      case 3:  // on a surface: two parameters, surface
        in.numbers(2);
        index(in, t.surfaces);
        break;
      default: throw Damaged{};
    }
    index(in, t.locations, 0);
  }
}

void edgeGeometry(Reader& in, const Tables& t) {
  in.number();  // tolerance
  in.flag();    // same parameter
  in.flag();    // same range
  in.flag();    // degenerated
  // Representations up to 0; polygons (5 and up) belong to meshes.
  for (std::uint8_t kind = in.byte(); kind != 0; kind = in.byte()) {
    switch (kind) {
      case 1:  // 3D curve, location, range
        index(in, t.curves);
        index(in, t.locations, 0);
        in.numbers(2);
        break;
      case 2:  // 2D curve, surface, location, range
      case 3:  // two 2D curves of a seam and their continuity, surface, location, range
        index(in, t.curves2d);
        if (kind == 3) {
          index(in, t.curves2d);
          continuity(in);
        }
        index(in, t.surfaces);
        index(in, t.locations, 0);
        in.numbers(2);
        break;
      case 4:  // continuity across the edge between two surfaces with their locations
        continuity(in);
        index(in, t.surfaces);
        index(in, t.locations, 0);
        index(in, t.surfaces);
        index(in, t.locations, 0);
        break;
      default: throw Damaged{};
    }
  }
}

void faceGeometry(Reader& in, const Tables& t) {
  in.flag();    // natural restriction
  in.number();  // tolerance
  index(in, t.surfaces);
  index(in, t.locations, 0);
  if (in.byte() != 0) throw Damaged{};  // 2 would bring a triangulation
}

// Which sub-shape types a shape type may hold, as the kernel's builder allows.
bool mayHold(int parent, int child) {
  switch (parent) {
    case TopAbs_COMPOUND: return true;
    case TopAbs_COMPSOLID: return child == TopAbs_SOLID;
    case TopAbs_SOLID: return child == TopAbs_SHELL || child == TopAbs_EDGE || child == TopAbs_VERTEX;
    case TopAbs_SHELL: return child == TopAbs_FACE;
    case TopAbs_FACE: return child == TopAbs_WIRE || child == TopAbs_VERTEX;
    case TopAbs_WIRE: return child == TopAbs_EDGE;
    case TopAbs_EDGE: return child == TopAbs_VERTEX;
    default: return false;
  }
}

struct SavedShape {
  int type = 0;
  std::uint64_t occurrences = 1;  // itself and every path below it, capped
  int depth = 1;
};

class ShapeTable {
 public:
  ShapeTable(Reader& in, const Tables& t) : in_(in), tables_(t) {}

  void read() {
    count_ = in_.section("\nTShapes");
    in_.fits(count_, 9);  // type, flags, end of list
    shapes_.reserve(std::size_t(count_));
    for (std::int64_t i = 0; i < count_; ++i) shapes_.push_back(shape());
    root();
  }

 private:
  SavedShape shape() {
    SavedShape s;
    s.type = in_.byte();
    if (s.type == TopAbs_VERTEX) vertexGeometry(in_, tables_);
    else if (s.type == TopAbs_EDGE) edgeGeometry(in_, tables_);
    else if (s.type == TopAbs_FACE) faceGeometry(in_, tables_);
    else if (s.type > TopAbs_VERTEX) throw Damaged{};
    for (int i = 0; i < 7; ++i) in_.flag();  // free, modified, checked, orientable, closed, infinite, convex
    for (std::uint8_t o = in_.byte(); o != kEndOfList; o = in_.byte()) {
      const SavedShape sub = reference(o, std::int64_t(shapes_.size()));
      if (!mayHold(s.type, sub.type)) throw Damaged{};
      s.occurrences = std::min(s.occurrences + sub.occurrences, kMaxOccurrences + 1);
      s.depth = std::max(s.depth, sub.depth + 1);
    }
    return s;
  }

  // A reference with orientation byte `o` to one of the first `known` shapes.
  const SavedShape& reference(std::uint8_t o, std::int64_t known) {
    if (o > 3) throw Damaged{};  // forward, reversed, internal, external
    const std::int64_t position = count_ - std::int64_t(in_.integer());  // 0-based
    if (position < 0 || position >= known) throw Damaged{};
    index(in_, tables_.locations, 0);
    return shapes_[std::size_t(position)];
  }

  void root() {
    const std::uint8_t o = in_.byte();
    if (o == kEndOfList) return;  // a null shape
    const SavedShape s = reference(o, count_);
    if (s.occurrences > kMaxOccurrences || s.depth > kMaxDepth) throw Damaged{};
  }

  Reader& in_;
  const Tables& tables_;
  std::int64_t count_ = 0;
  std::vector<SavedShape> shapes_;
};

}  // namespace

bool soundShapeBytes(std::span<const std::uint8_t> bytes) {
  try {
    Reader in(bytes);
    in.text(kVersionLine);
    Tables tables;
    locations(in, tables);
    geometry(in, tables);
    ShapeTable(in, tables).read();
    return in.atEnd();
  } catch (const Damaged&) {
    return false;
  }
}

}  // namespace torv::geom
