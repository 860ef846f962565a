/*
 * Trims an over-long profile sweep back to where an extent ends it: at a chosen face, at the start
 * face, at the next target bodies, or at a fixed length. Each cut runs one boolean: a split by a
 * grown stop surface, a common or cut with the targets, or a cut by a moved copy of the sweep.
 * piecesOf then sorts the result into pieces carrying start-cap and end-cap marks and an axial
 * span. The entry points read those marks to decide whether the extent stops the whole profile,
 * refuse when it does not, and hand the chosen pieces to keepPieces with a rule for which new
 * faces become caps.
 */
#include "extent_cuts.hpp"

#include <algorithm>
#include <cmath>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <Bnd_Box.hxx>
#include <ElSLib.hxx>
#include <gp_Trsf.hxx>

#include "occt_bridge.hpp"
#include "subshape_maps.hpp"

namespace torv::geom {
namespace {

using core::refused;

constexpr double kBeforeEnd = 1e-7;  // how far a piece must start inside the first layer

// A centre and a size large enough that a square or band reaching `half` each way from the centre
// covers both the sweep and the stop face.
struct Reach {
  gp_Pnt centre;
  double half = 0;
};

// Boxes the sweep and face together without triangulation. `half` is the full box diagonal, with
// each span widened by twice the gap, plus 1, so it exceeds half the diagonal with room to spare.
// For a 3 by 4 by 0 box with no gap: centre (1.5, 2, 0), half sqrt(9 + 16) + 1 = 6. An empty box
// yields nothing, and stopSurface then uses the face as it is.
std::optional<Reach> reachOf(const TopoDS_Shape& sweep, const TopoDS_Shape& face) {
  Bnd_Box box;
  BRepBndLib::Add(sweep, box, false);
  BRepBndLib::Add(face, box, false);
  if (box.IsVoid()) return std::nullopt;
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  const double g = 2 * box.GetGap();
  const gp_Pnt c((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
  return Reach{c, std::sqrt(math::square(x1 - x0 + g) + math::square(y1 - y0 + g) + math::square(z1 - z0 + g)) + 1};
}

// A cone's v range around the face's middle, kept off the apex.
std::optional<std::pair<double, double>> coneRange(const BRepAdaptor_Surface& s, double b) {
  const gp_Cone cone = s.Cone();
  const double vm = (s.FirstVParameter() + s.LastVParameter()) / 2;
  double lo = vm - b, hi = vm + b;
  const double sine = std::sin(cone.SemiAngle());
  if (std::fabs(sine) > 1e-12) {
    // On a cone the radius at v is RefRadius + v·sin(SemiAngle), so it reaches zero at va. The
    // range is clipped to the side of va where the face's middle lies, kept 1e-4·b away from the
    // apex. A sine near zero means no apex, and the full ±b band is used.
    const double va = -cone.RefRadius() / sine;
    const double d = 1e-4 * b;
    if (vm > va) {
      lo = std::max(va + d, vm - b);
    } else {
      hi = std::min(va - d, vm + b);
    }
  }
  // An empty range, or one with NaN ends, gives nothing; grown then falls back to the unchanged
  // face.
  if (!(lo < hi)) return std::nullopt;
  return std::make_pair(lo, hi);
}

// Rebuilds the stop face on its own surface, wide enough to cross everything in the reach. A plane
// becomes a square reaching b each way from the centre's projection; every point of the box lies
// within half the diagonal of the centre, so it falls inside the square. Cylinders and cones take
// a full turn with a v band, and spheres and tori take their whole surface. Any other surface
// keeps the original face.
TopoDS_Shape grown(const TopoDS_Face& face, const Reach& r) {
  const BRepAdaptor_Surface s(face, true);
  const double b = r.half;
  double u = 0, v = 0;
  switch (s.GetType()) {
    case GeomAbs_Plane:
      ElSLib::Parameters(s.Plane(), r.centre, u, v);
      return BRepBuilderAPI_MakeFace(s.Plane(), u - b, u + b, v - b, v + b).Face();
    case GeomAbs_Cylinder:
      ElSLib::Parameters(s.Cylinder(), r.centre, u, v);
      return BRepBuilderAPI_MakeFace(s.Cylinder(), 0, 2 * M_PI, v - b, v + b).Face();
    case GeomAbs_Cone: {
      const auto range = coneRange(s, b);
      if (!range) return face;
      return BRepBuilderAPI_MakeFace(s.Cone(), 0, 2 * M_PI, range->first, range->second).Face();
    }
    case GeomAbs_Sphere: return BRepBuilderAPI_MakeFace(s.Sphere()).Face();
    case GeomAbs_Torus: return BRepBuilderAPI_MakeFace(s.Torus()).Face();
    default: return face;
  }
}

core::Result<Done> splitBy(const ProfileSweep& sweep, const Body& face, int index, const BooleanOptions& options) {
  auto stop = stopSurface(face, index, sweep.body.shape());
  if (core::isError(stop)) return core::errorOf(stop);
  return combine(Bop::Split, sweep.body.shape(), {core::valueOf(stop)}, options, false);
}

std::vector<Piece> withStartCap(const std::vector<Piece>& pieces) {
  std::vector<Piece> out;
  std::copy_if(pieces.begin(), pieces.end(), std::back_inserter(out), [](const Piece& p) { return p.startCap; });
  return out;
}

bool anyEndCap(const std::vector<Piece>& pieces) {
  return std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.endCap; });
}

// The first layer of material along the sweep: pieces that begin before the
// nearest selected piece ends.
std::vector<Piece> firstLayer(const std::vector<Piece>& pieces) {
  std::vector<Piece> spanned;
  // Pieces whose min lies above their max have no axial span and are left out of the layer.
  std::copy_if(pieces.begin(), pieces.end(), std::back_inserter(spanned), [](const Piece& p) { return p.min <= p.max; });
  std::stable_sort(spanned.begin(), spanned.end(), [](const Piece& a, const Piece& b) { return a.min < b.min; });
  std::vector<Piece> selected;
  double end = 0;
  for (const Piece& p : spanned) {
    // After the first piece, a piece joins only while it starts at least kBeforeEnd before the
    // nearest end so far, and the sort lets the loop stop at the first piece that fails. Example:
    // [0,5], [1,3], [2.5,8], [4,6] selects the first three (end falls to 3) and stops at 4.
    if (!selected.empty() && !(p.min < end - kBeforeEnd)) break;
    end = selected.empty() ? p.max : std::min(end, p.max);
    selected.push_back(p);
  }
  return selected;
}

}  // namespace

core::Result<TopoDS_Shape> stopSurface(const Body& body, int index, const TopoDS_Shape& sweep) {
  if (index < 0 || index >= body.faceCount()) return refused("The face to stop at does not exist.");
  // Face indices here count from 0, while the subshape map counts from 1.
  const TopoDS_Face face = TopoDS::Face(subshapeMaps(body).faces()(index + 1));
  const std::optional<Reach> reach = reachOf(sweep, face);
  if (!reach) return TopoDS_Shape(face);
  return grown(face, *reach);
}

core::Result<ProfileSweep> cutAtStartFace(const ProfileSweep& sweep, const SweepAxis& axis, const Body& face,
                                          int index, const BooleanOptions& options) {
  auto done = splitBy(sweep, face, index, options);
  if (core::isError(done)) return core::errorOf(done);
  const std::vector<Piece> pieces = piecesOf(core::valueOf(done), sweep, axis);
  std::vector<Piece> ends;
  std::copy_if(pieces.begin(), pieces.end(), std::back_inserter(ends), [](const Piece& p) { return p.endCap; });
  // Exactly one piece must reach the sweep's end, and it must not also hold the start cap;
  // otherwise the face did not cross the whole profile.
  if (ends.size() != 1 || ends[0].startCap) return refused("The face to start from does not cross the whole profile.");
  return keepPieces(core::valueOf(done), ends, sweep, NewFaceRule::StartCap, axis);
}

core::Result<ProfileSweep> cutAtFace(const ProfileSweep& sweep, const SweepAxis& axis, const Body& face, int index,
                                     const BooleanOptions& options) {
  auto done = splitBy(sweep, face, index, options);
  if (core::isError(done)) return core::errorOf(done);
  const std::vector<Piece> starts = withStartCap(piecesOf(core::valueOf(done), sweep, axis));
  // A split removes no material, so losing every start-capped piece is reported as a kernel
  // failure, not as a refusal.
  if (starts.empty()) return occt::kernelError("sweep", "the start of the sweep was lost");
  // A start piece that also reaches the end cap means part of the profile ran past the face uncut.
  if (anyEndCap(starts)) {
    return refused("The face does not stop the whole profile: the sweep passes it or never reaches it.");
  }
  if (starts.size() > 1) return refused("The face does not stop the whole profile: it cuts the sweep along its length.");
  return keepPieces(core::valueOf(done), starts, sweep, NewFaceRule::EndCap, axis);
}

core::Result<ProfileSweep> cutAtNext(const ProfileSweep& sweep, const SweepAxis& axis, const std::vector<Body>& targets,
                                     bool cutting, const BooleanOptions& options) {
  std::vector<TopoDS_Shape> shapes;
  for (const Body& t : targets) shapes.push_back(t.shape());
  // With `cutting` the sweep is intersected with the targets, and the nearest layer of that
  // overlap is kept. Otherwise the targets are removed, and the material before them is kept.
  auto done = combine(cutting ? Bop::Common : Bop::Cut, sweep.body.shape(), shapes, options, false);
  if (core::isError(done)) return core::errorOf(done);
  const std::vector<Piece> pieces = piecesOf(core::valueOf(done), sweep, axis);
  if (!cutting) {
    const std::vector<Piece> starts = withStartCap(pieces);
    if (starts.empty()) return refused("The profile is inside the body: there is nothing ahead to stop at.");
    if (anyEndCap(starts)) return refused("There is nothing ahead that stops the whole profile.");
    return keepPieces(core::valueOf(done), starts, sweep, NewFaceRule::EndCap, axis);
  }
  const std::vector<Piece> layer = firstLayer(pieces);
  if (layer.empty() || anyEndCap(layer)) return refused("There is nothing ahead that stops the whole profile.");
  return keepPieces(core::valueOf(done), layer, sweep, NewFaceRule::ByPosition, axis);
}

core::Result<ProfileSweep> cutToLength(const ProfileSweep& sweep, const math::Vector3& vector, const SweepAxis& axis,
                                       const BooleanOptions& options) {
  gp_Trsf move;
  move.SetTranslation(gp_Vec(vector.x, vector.y, vector.z));
  // A copy moved by `vector` is cut from the sweep, so only the material the moved copy does not
  // overlap remains. Every resulting piece is kept, and the new faces become end caps.
  const TopoDS_Shape moved = BRepBuilderAPI_Transform(sweep.body.shape(), move, true).Shape();
  auto done = combine(Bop::Cut, sweep.body.shape(), {moved}, options, false);
  if (core::isError(done)) return core::errorOf(done);
  return keepPieces(core::valueOf(done), piecesOf(core::valueOf(done), sweep, axis), sweep, NewFaceRule::EndCap, axis);
}

}  // namespace torv::geom
