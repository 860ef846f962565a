// Scaling a body about a centre: a similarity when the three factors agree,
// an affine stretch otherwise.

#include <cmath>

#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Mat.hxx>
#include <gp_Trsf.hxx>

#include "body_edit_internal.hpp"
#include "occt_bridge.hpp"
#include "occt_progress.hpp"
#include "torv/geom/scale.hpp"

namespace torv::geom {
namespace {

using core::refused;

constexpr const char* kScale = "scale";
// A factor at or below this would collapse the body.
constexpr double kLeastFactor = 1e-9;
// Factors closer than this take the similarity path.
constexpr double kSameFactor = 1e-12;

bool isUniform(const math::Vector3& f) {
  return std::abs(f.x - f.y) < kSameFactor && std::abs(f.y - f.z) < kSameFactor;
}

// Diagonal stretch keeping the centre in place; the kernel marks it as a
// general (non-rigid) form.
gp_GTrsf stretch(const math::Vector3& c, const math::Vector3& f) {
  gp_GTrsf g;
  g.SetVectorialPart(gp_Mat(f.x, 0, 0, 0, f.y, 0, 0, 0, f.z));
  g.SetTranslationPart(gp_XYZ((1 - f.x) * c.x, (1 - f.y) * c.y, (1 - f.z) * c.z));
  return g;
}

// A transform's history knows only of images; a scaled sub-shape is the
// same one changed, never a new one made from it.
void generatedAsModified(History& h) {
  for (auto* list : {&h.faces, &h.edges, &h.vertices}) {
    for (auto& entry : *list) {
      for (History::Origin& o : entry) {
        if (o.relation == History::Relation::Generated) o.relation = History::Relation::Modified;
      }
    }
  }
}

template <class Builder>
core::Result<TracedBody> tracedScale(const Body& body, Builder& transform) {
  if (!transform.IsDone()) return occt::kernelError(kScale, "the body could not be scaled");
  TracedBody result{Body(transform.Shape()), historyFromBuilder(transform, {body.shape()}, transform.Shape())};
  if (result.body.isEmpty() || !result.body.isValid()) return occt::kernelError(kScale, "the scaled body is not valid");
  generatedAsModified(result.history);
  return result;
}

core::Result<TracedBody> scale(const Body& body, const math::Vector3& centre, const math::Vector3& factors) {
  if (isUniform(factors)) {
    gp_Trsf similarity;
    similarity.SetScale(occt::toPnt(centre), factors.x);
    // The kernel's transform of this release has no choice about meshes.
    BRepBuilderAPI_Transform transform(body.shape(), similarity, true);
    return tracedScale(body, transform);
  }
  BRepBuilderAPI_GTransform transform(body.shape(), stretch(centre, factors), true);
  return tracedScale(body, transform);
}

}  // namespace

core::Result<TracedBody> scaleBodyTraced(const Body& body, const math::Vector3& centre, const math::Vector3& factors) {
  if (body.isEmpty()) return refused("the body is empty");
  for (const double f : {factors.x, factors.y, factors.z}) {
    if (!(f > kLeastFactor) || !std::isfinite(f)) return refused("a scale factor must be more than zero");
  }
  // A centre that is not finite would move every point to NaN.
  if (!isFinite(centre)) return refused("the centre is not a number");
  return occt::guarded<TracedBody>(kScale, [&] { return scale(body, centre, factors); });
}

}  // namespace torv::geom
