/*
 * Cuts a body with a plane given by a point and a normal. The plane is first made into a finite
 * square face sized from the body's box. For a solid, the overlap of that face with the body is
 * kept and same-surface pieces are merged into one region body. For any other body, the edges
 * where body and face meet are turned into curves. A plane that misses the body gives an empty
 * PlaneSection, not an error.
 */
#include "torv/geom/section.hpp"

#include <cmath>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <Bnd_Box.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp_Explorer.hxx>
#include <gp_Pln.hxx>

#include "occt_bridge.hpp"

namespace torv::geom {
namespace {

using core::refused;

constexpr const char* kSectionWord = "section";

bool holds(const TopoDS_Shape& shape, TopAbs_ShapeEnum type) {
  return !shape.IsNull() && TopExp_Explorer(shape, type).More();
}

// A square on the plane, centred on the body's box projected onto it, wider
// than the body in every direction.
TopoDS_Face cuttingFace(const Body& body, const gp_Pnt& point, const gp_Dir& normal) {
  Bnd_Box box;
  BRepBndLib::Add(body.shape(), box, true);
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  const gp_Pnt c((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
  // d is the box diagonal plus 1, so the square is wider than the body every way. Example: a 2 x 2
  // x 1 box has diagonal 3, giving d = 4 and a square 8 wide.
  const double d = std::sqrt(math::square(x1 - x0) + math::square(y1 - y0) + math::square(z1 - z0)) + 1;
  const gp_Vec n(normal);
  // Moves the box centre back along the normal by its signed distance from the plane, which
  // projects it onto the plane.
  const gp_Pnt f = c.Translated(-n * gp_Vec(point, c).Dot(n));
  return BRepBuilderAPI_MakeFace(gp_Pln(f, normal), -d, d, -d, d).Face();
}

core::Result<PlaneSection> solidSection(const Body& body, const TopoDS_Face& cutter) {
  BRepAlgoAPI_Common common(cutter, body.shape());
  if (!common.IsDone()) return occt::kernelError(kSectionWord, "the plane could not be cut");
  if (!holds(common.Shape(), TopAbs_FACE)) return PlaneSection{};
  ShapeUpgrade_UnifySameDomain unify(common.Shape(), true, true, false);
  unify.Build();
  return PlaneSection{Body(unify.Shape()), {}};
}

core::Result<PlaneSection> curveSection(const Body& body, const TopoDS_Face& cutter) {
  BRepAlgoAPI_Section section(body.shape(), cutter, true);
  if (!section.IsDone()) return occt::kernelError(kSectionWord, "the plane could not be cut");
  if (!holds(section.Shape(), TopAbs_EDGE)) return PlaneSection{};
  const Body curves(section.Shape());
  PlaneSection result;
  for (int i = 0; i < curves.edgeCount(); ++i) {
    auto c = edgeCurve(curves, i);
    // Edges whose curve cannot be taken are skipped rather than failing the section.
    if (!core::isError(c)) result.curves.push_back(std::move(core::valueOf(c)));
  }
  return result;
}

}  // namespace

core::Result<PlaneSection> sectionByPlane(const Body& body, const math::Vector3& point, const math::Vector3& normal) {
  if (body.isEmpty()) return refused("no body to section");
  // A plane with an infinite or NaN part would meet nothing and pass for a
  // plane that misses the body.
  if (!math::isFinite(normal) || !math::isFinite(point) || !(normal.length() >= 1e-12)) {
    return refused("no plane to section with");
  }
  return occt::guarded<PlaneSection>(kSectionWord, [&] {
    // Safe to normalize: a length below 1e-12 was refused above.
    const math::Vector3 n = normal.normalized();
    const TopoDS_Face cutter = cuttingFace(body, occt::toPnt(point), gp_Dir(n.x, n.y, n.z));
    return body.kind() == Body::Kind::solid ? solidSection(body, cutter) : curveSection(body, cutter);
  });
}

}  // namespace torv::geom
