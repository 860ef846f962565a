#include "holed_face_tiles.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include <BRepBndLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElSLib.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

// Notation: (u, v) are the plane's own parameters, in which a forward face's
// outer wire runs counter-clockwise. The cut lines u = U[i] and v = V[j] run
// through gaps that no boundary's box crosses; the rectangle they span (the
// rim) holds the tiles, cell (i, j) between U[i], U[i + 1], V[j], V[j + 1];
// the frame is the face outside the rim.

namespace torv::geom {
namespace {

// Every this many gaps between hole rows a cut line: the mesher's time and
// memory grow steeply with the holes in one face, and tiles of about 2 × 2
// holes mesh fastest (a plate of 1,000 holes: 2.4 s, against 3.2 s at 4 × 4
// and 4.0 s at 8 × 8).
constexpr std::size_t kTileStride = 2;

// A gap narrower than this share of the face's size takes no cut line: a seam
// that close to a hole would only invite the kernel's rounding.
constexpr double kLeastGapShare = 1e-4;

struct Span {
  double lo = 0;
  double hi = 0;
};

struct UvBox {
  Span u;
  Span v;
};

// The box in (u, v) of the corners of the shape's 3D box (tolerances
// included): it holds the shape's own (u, v) box.
UvBox uvBoxOf(const TopoDS_Shape& shape, const gp_Pln& plane) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box, false);
  double x[2], y[2], z[2];
  box.Get(x[0], y[0], z[0], x[1], y[1], z[1]);
  UvBox uv{{Precision::Infinite(), -Precision::Infinite()}, {Precision::Infinite(), -Precision::Infinite()}};
  for (const double px : x)
    for (const double py : y)
      for (const double pz : z) {
        double u = 0, v = 0;
        ElSLib::Parameters(plane, gp_Pnt(px, py, pz), u, v);
        uv.u = {std::min(uv.u.lo, u), std::max(uv.u.hi, u)};
        uv.v = {std::min(uv.v.lo, v), std::max(uv.v.hi, v)};
      }
  return uv;
}

// The middles of the gaps between the merged spans, inside `outer`: the
// first and the last gap always, of those between every kTileStride-th.
// Empty when no span is given.
std::vector<double> cutLines(std::vector<Span> spans, Span outer, double leastGap) {
  if (spans.empty()) return {};
  std::sort(spans.begin(), spans.end(), [](Span a, Span b) { return a.lo < b.lo; });
  std::vector<double> gaps;
  double reached = outer.lo;
  for (const Span s : spans) {
    if (s.lo - reached > leastGap) gaps.push_back((reached + s.lo) / 2);
    else if (gaps.empty()) return {};  // no room before the first hole
    reached = std::max(reached, s.hi);
  }
  if (outer.hi - reached <= leastGap) return {};
  gaps.push_back((reached + outer.hi) / 2);
  std::vector<double> lines;
  for (std::size_t i = 0; i < gaps.size(); ++i) {
    if (i == 0 || i + 1 == gaps.size() || i % kTileStride == 0) lines.push_back(gaps[i]);
  }
  return lines;
}

bool meets(const UvBox& a, const UvBox& b) {
  return a.u.lo <= b.u.hi && b.u.lo <= a.u.hi && a.v.lo <= b.v.hi && b.v.lo <= a.v.hi;
}

// The straight seams of the grid on the face's surface, with their (u, v)
// lines; `along[i][j]` runs from (U[i], V[j]) to (U[i + 1], V[j]), `across[i][j]`
// from (U[i], V[j]) to (U[i], V[j + 1]).
struct Grid {
  std::vector<double> u;
  std::vector<double> v;
  std::vector<std::vector<TopoDS_Edge>> along;
  std::vector<std::vector<TopoDS_Edge>> across;
};

class GridMaker {
 public:
  GridMaker(const Handle(Geom_Surface)& surface, const TopLoc_Location& location, const gp_Pln& plane)
      : surface_(surface), location_(location), plane_(plane) {}

  Grid make(std::vector<double> u, std::vector<double> v) {
    Grid grid{std::move(u), std::move(v), {}, {}};
    const std::size_t nu = grid.u.size(), nv = grid.v.size();
    std::vector<std::vector<TopoDS_Vertex>> corner(nu, std::vector<TopoDS_Vertex>(nv));
    for (std::size_t i = 0; i < nu; ++i)
      for (std::size_t j = 0; j < nv; ++j)
        builder_.MakeVertex(corner[i][j], ElSLib::Value(grid.u[i], grid.v[j], plane_), Precision::Confusion());
    grid.along.assign(nu - 1, std::vector<TopoDS_Edge>(nv));
    for (std::size_t i = 0; i + 1 < nu; ++i)
      for (std::size_t j = 0; j < nv; ++j)
        grid.along[i][j] = seam(corner[i][j], corner[i + 1][j], {grid.u[i], grid.v[j]}, {grid.u[i + 1], grid.v[j]});
    grid.across.assign(nu, std::vector<TopoDS_Edge>(nv - 1));
    for (std::size_t i = 0; i < nu; ++i)
      for (std::size_t j = 0; j + 1 < nv; ++j)
        grid.across[i][j] = seam(corner[i][j], corner[i][j + 1], {grid.u[i], grid.v[j]}, {grid.u[i], grid.v[j + 1]});
    return grid;
  }

 private:
  // A line edge from a to b with its curve on the face's surface; the
  // plane's parameters measure length, so both curves share the range.
  TopoDS_Edge seam(const TopoDS_Vertex& a, const TopoDS_Vertex& b, gp_Pnt2d from, gp_Pnt2d to) {
    const gp_Pnt pa = BRep_Tool::Pnt(a), pb = BRep_Tool::Pnt(b);
    const double length = pa.Distance(pb);
    const double tolerance = Precision::Confusion();
    TopoDS_Edge edge;
    builder_.MakeEdge(edge, new Geom_Line(pa, gp_Dir(gp_Vec(pa, pb))), tolerance);
    builder_.UpdateEdge(edge, new Geom2d_Line(from, gp_Dir2d(gp_Vec2d(from, to))), surface_, location_, tolerance);
    builder_.Range(edge, 0, length);
    TopoDS_Vertex start = TopoDS::Vertex(a.Oriented(TopAbs_FORWARD));
    TopoDS_Vertex end = TopoDS::Vertex(b.Oriented(TopAbs_REVERSED));
    builder_.Add(edge, start);
    builder_.Add(edge, end);
    builder_.UpdateVertex(start, 0, edge, tolerance);
    builder_.UpdateVertex(end, length, edge, tolerance);
    return edge;
  }

  BRep_Builder builder_;
  Handle(Geom_Surface) surface_;
  TopLoc_Location location_;
  gp_Pln plane_;
};

// The index k with lines[k] < x < lines[k + 1]; nothing outside them.
std::optional<std::size_t> cellAlong(const std::vector<double>& lines, double x) {
  const auto above = std::upper_bound(lines.begin(), lines.end(), x);
  if (above == lines.begin() || above == lines.end()) return std::nullopt;
  return static_cast<std::size_t>(above - lines.begin()) - 1;
}

// The frame and the tiles replacing a forward face, as one compound; null
// when the face is not to be tiled.
TopoDS_Shape tilesOf(const TopoDS_Face& face, bool smoothSeams) {
  TopLoc_Location location;
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(face, location);
  const Handle(Geom_Plane) planar = Handle(Geom_Plane)::DownCast(surface);
  if (planar.IsNull()) return {};
  const TopoDS_Wire outer = BRepTools::OuterWire(face);
  if (outer.IsNull()) return {};
  std::vector<TopoDS_Wire> holes;
  for (TopExp_Explorer it(face, TopAbs_WIRE); it.More(); it.Next()) {
    if (!it.Current().IsSame(outer)) holes.push_back(TopoDS::Wire(it.Current()));
  }
  if (holes.size() < static_cast<std::size_t>(kLeastHolesToTile)) return {};

  const gp_Pln plane = planar->Pln().Transformed(location.Transformation());
  const UvBox whole = uvBoxOf(outer, plane);
  std::vector<UvBox> holeBoxes;
  std::vector<Span> us, vs;
  for (const TopoDS_Wire& hole : holes) {
    holeBoxes.push_back(uvBoxOf(hole, plane));
    us.push_back(holeBoxes.back().u);
    vs.push_back(holeBoxes.back().v);
  }
  const double leastGap =
      kLeastGapShare * std::max(whole.u.hi - whole.u.lo, whole.v.hi - whole.v.lo);
  auto u = cutLines(us, whole.u, leastGap);
  auto v = cutLines(vs, whole.v, leastGap);
  if (u.size() < 2 || v.size() < 2) return {};
  // The rim must keep clear of the outer boundary; a box test is enough to
  // be sure and leaves a face whose outline is not straight along the
  // plane's axes whole.
  const UvBox rim{{u.front(), u.back()}, {v.front(), v.back()}};
  for (TopExp_Explorer it(outer, TopAbs_EDGE); it.More(); it.Next()) {
    if (meets(uvBoxOf(it.Current(), plane), rim)) return {};
  }

  const Grid grid = GridMaker(surface, location, plane).make(std::move(u), std::move(v));
  const std::size_t nu = grid.u.size(), nv = grid.v.size();
  BRep_Builder builder;
  const auto newFace = [&](const TopoDS_Wire& boundary) {
    TopoDS_Face made;
    builder.MakeFace(made, surface, location, BRep_Tool::Tolerance(face));
    builder.Add(made, boundary);
    return made;
  };
  const auto wireOf = [&](const std::vector<TopoDS_Shape>& edges) {
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    for (const TopoDS_Shape& edge : edges) builder.Add(wire, edge);
    return wire;
  };

  std::vector<TopoDS_Shape> rimEdges;
  for (std::size_t i = 0; i + 1 < nu; ++i) rimEdges.push_back(grid.along[i][0]);
  for (std::size_t j = 0; j + 1 < nv; ++j) rimEdges.push_back(grid.across[nu - 1][j]);
  for (std::size_t i = nu - 1; i-- > 0;) rimEdges.push_back(grid.along[i][nv - 1].Reversed());
  for (std::size_t j = nv - 1; j-- > 0;) rimEdges.push_back(grid.across[0][j].Reversed());
  TopoDS_Face frame = newFace(outer);
  builder.Add(frame, wireOf(rimEdges).Reversed());

  std::vector<std::vector<TopoDS_Face>> tiles(nu - 1, std::vector<TopoDS_Face>(nv - 1));
  for (std::size_t i = 0; i + 1 < nu; ++i)
    for (std::size_t j = 0; j + 1 < nv; ++j)
      tiles[i][j] = newFace(wireOf({grid.along[i][j], grid.across[i + 1][j], grid.along[i][j + 1].Reversed(),
                                    grid.across[i][j].Reversed()}));
  if (smoothSeams) {
    // Neighbours across every seam, the frame outside the rim.
    const auto tileAt = [&](std::size_t i, std::size_t j, bool inside) { return inside ? tiles[i][j] : frame; };
    for (std::size_t i = 0; i + 1 < nu; ++i)
      for (std::size_t j = 0; j < nv; ++j)
        builder.Continuity(grid.along[i][j], tileAt(i, j == 0 ? 0 : j - 1, j > 0), tileAt(i, j, j + 1 < nv),
                           GeomAbs_CN);
    for (std::size_t i = 0; i < nu; ++i)
      for (std::size_t j = 0; j + 1 < nv; ++j)
        builder.Continuity(grid.across[i][j], tileAt(i == 0 ? 0 : i - 1, j, i > 0), tileAt(i, j, i + 1 < nu),
                           GeomAbs_CN);
  }
  for (std::size_t k = 0; k < holes.size(); ++k) {
    const auto i = cellAlong(grid.u, (holeBoxes[k].u.lo + holeBoxes[k].u.hi) / 2);
    const auto j = cellAlong(grid.v, (holeBoxes[k].v.lo + holeBoxes[k].v.hi) / 2);
    builder.Add(i && j ? tiles[*i][*j] : frame, holes[k]);
  }

  TopoDS_Compound pieces;
  builder.MakeCompound(pieces);
  builder.Add(pieces, frame);
  for (const auto& row : tiles)
    for (const TopoDS_Face& tile : row) builder.Add(pieces, tile);
  return pieces;
}

}  // namespace

TiledShape withHoledFacesTiled(const TopoDS_Shape& shape, const TilingOptions& options) {
  TiledShape result{shape, {}, false};
  if (shape.IsNull()) return result;
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape();
  TopTools_DataMapOfShapeInteger tileOf;
  for (int k = 1; k <= faces.Extent(); ++k) {
    const TopoDS_Face face = TopoDS::Face(faces(k).Oriented(TopAbs_FORWARD));
    if (options.accepts && !options.accepts(face)) continue;
    const TopoDS_Shape tiles = tilesOf(face, options.smoothSeams);
    if (tiles.IsNull()) continue;
    reshape->Replace(face, tiles);
    for (TopExp_Explorer it(tiles, TopAbs_FACE); it.More(); it.Next()) tileOf.Bind(it.Current(), k - 1);
    result.tiled = true;
  }
  if (result.tiled) result.shape = reshape->Apply(shape);
  TopTools_IndexedMapOfShape after;
  TopExp::MapShapes(result.shape, TopAbs_FACE, after);
  for (int k = 1; k <= after.Extent(); ++k) {
    const int kept = faces.FindIndex(after(k));
    result.faceOf.push_back(kept > 0 ? kept - 1 : tileOf.Find(after(k)));
  }
  return result;
}

}  // namespace torv::geom
