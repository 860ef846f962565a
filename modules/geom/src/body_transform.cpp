#include <cmath>

#include <BRepBuilderAPI_Transform.hxx>
#include <ShapeFix_Shape.hxx>
#include <TopLoc_Location.hxx>
#include <gp_Trsf.hxx>

#include "body_impl.hpp"
#include "occt_bridge.hpp"

namespace torv::geom {
namespace {

using core::refused;

double columnLength(const math::Matrix4& m, int c) {
  return std::sqrt(m.m[4 * c] * m.m[4 * c] + m.m[4 * c + 1] * m.m[4 * c + 1] + m.m[4 * c + 2] * m.m[4 * c + 2]);
}

double columnDot(const math::Matrix4& m, int a, int b) {
  return m.m[4 * a] * m.m[4 * b] + m.m[4 * a + 1] * m.m[4 * b + 1] + m.m[4 * a + 2] * m.m[4 * b + 2];
}

// A solid takes only similarity transforms: no projective row, and three
// orthogonal columns of one length.
std::optional<core::Error> checkSimilarity(const math::Matrix4& m) {
  const auto& e = m.m;
  if (!(std::fabs(e[3]) <= 1e-12 && std::fabs(e[7]) <= 1e-12 && std::fabs(e[11]) <= 1e-12 &&
        std::fabs(e[15] - 1) <= 1e-12)) {
    return refused("a solid cannot take a projective transform");
  }
  const double s = columnLength(m, 0);
  if (!(s >= 1e-12)) return refused("a solid cannot be scaled to nothing");
  const double h = s * 1e-9;
  const bool similar = std::fabs(columnLength(m, 1) - s) <= h && std::fabs(columnLength(m, 2) - s) <= h &&
                       std::fabs(columnDot(m, 0, 1)) <= h * s && std::fabs(columnDot(m, 1, 2)) <= h * s &&
                       std::fabs(columnDot(m, 0, 2)) <= h * s;
  if (!similar) return refused("a solid can only be moved, rotated, mirrored or scaled uniformly");
  // A NaN or infinite offset is no move: the kernel would take it and leave a
  // body with no place.
  if (!(std::isfinite(e[12]) && std::isfinite(e[13]) && std::isfinite(e[14]))) {
    return refused("a solid can only be moved, rotated, mirrored or scaled uniformly");
  }
  return std::nullopt;
}

gp_Trsf kernelTransform(const math::Matrix4& m) {
  const auto& e = m.m;
  gp_Trsf t;
  t.SetValues(e[0], e[4], e[8], e[12], e[1], e[5], e[9], e[13], e[2], e[6], e[10], e[14]);
  return t;
}

}  // namespace

core::Result<Body> Body::transformed(const math::Matrix4& m) const {
  if (isEmpty()) return *this;
  if (auto refusal = checkSimilarity(m)) return *refusal;
  return occt::guarded<Body>("Transform", [&]() -> core::Result<Body> {
    const gp_Trsf t = kernelTransform(m);
    if (std::fabs(t.ScaleFactor() - 1) < 1e-12) {
      // A location only: the kernel shape is shared. The lists go through the
      // replacement functions, so that lists loaded as stored come out in
      // normal form, as on the copying path.
      const Body moved(impl_->shape.Moved(TopLoc_Location(t)));
      return moved.withFaceTags(impl_->faceTags).withEdgeTags(impl_->edgeTags).withMarkers(impl_->markers);
    }
    // This kernel release has no mesh-copy switch; geometry is copied, meshes are not.
    BRepBuilderAPI_Transform copy(impl_->shape, t, true);
    if (!copy.IsDone()) return occt::kernelError("Transform", nullptr);
    // The copy keeps the order of faces and edges, so the lists stay valid.
    return Body(copy.Shape()).withFaceTags(impl_->faceTags).withEdgeTags(impl_->edgeTags).withMarkers(impl_->markers);
  });
}

core::Result<Body> Body::healed() const {
  if (isEmpty()) return refused("nothing to heal: the body is empty");
  if (isValid()) return *this;
  return occt::guarded<Body>("Heal", [&]() -> core::Result<Body> {
    Handle(ShapeFix_Shape) fixer = new ShapeFix_Shape(impl_->shape);
    fixer->Perform();
    Body repaired(fixer->Shape());
    if (!repaired.isValid()) return core::Error(core::code::kernel, "the body is damaged beyond repair");
    return repaired;
  });
}

}  // namespace torv::geom
