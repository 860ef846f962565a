// The mirror: what features did and whole bodies, repeated once on the other
// side of a plane. It always copies; it never computes a feature again.

#include "sweep_common.hpp"
#include "torv/features/pattern_features.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::kest::features {
namespace {

using detail::labelOf;
using detail::refused;
using math::Vector3;
using model::RegenContext;

// A normal this short or shorter, or a NaN length, is refused as having no direction.
constexpr double kMirrorNoNormal = 1e-12;

// I - 2nnᵀ with the translation 2(n·p)n; n is a unit vector.
math::Matrix4 reflectionIn(const Vector3& p, const Vector3& n) {
  // For n = (0, 0, 1) and p = (0, 0, 5), the 3x3 part is diag(1, 1, -1) and the translation is (0,
  // 0, 10). So z becomes 10 - z: a point at z = 5 stays put and one at z = 0 goes to z = 10.
  math::Matrix4 m;
  const double c[3] = {n.x, n.y, n.z};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) m.at(r, k) = (r == k ? 1.0 : 0.0) - 2 * c[r] * c[k];
  const Vector3 t = (2 * math::dot(n, p)) * n;
  m.at(0, 3) = t.x;
  m.at(1, 3) = t.y;
  m.at(2, 3) = t.z;
  return m;
}

// The plane's point and normal, from the plane or the flat face given.
core::Result<model::FacePlane> mirrorPlane(RegenContext& context) {
  // Exactly one of plane and plane_face must be set. A face must be planar, and its origin and
  // axis become the plane's point and normal.
  const std::vector<std::uint64_t> planes = context.ids("plane");
  const bool faceGiven = !context.subshapeNames("plane_face").empty();
  if (planes.empty() && !faceGiven) return refused(context, labelOf(context, "plane") + " is not set");
  if (!planes.empty() && faceGiven)
    return refused(context, labelOf(context, "plane") + " is given twice: also as " + labelOf(context, "plane_face"));
  if (!planes.empty()) return context.inputPlane(planes.front(), "plane");
  auto faces = context.inputSubshapes("plane_face");
  if (core::isError(faces)) return core::errorOf(faces);
  // A face input that is set but resolves to no face is reported as unset.
  if (core::valueOf(faces).empty()) return refused(context, labelOf(context, "plane") + " is not set");
  const RegenContext::FoundSubshape& face = core::valueOf(faces).front();
  auto described = geom::faceGeometry(face.shape, face.index);
  if (core::isError(described)) return detail::fromKernel(context, core::errorOf(described));
  const geom::FaceGeometry& g = core::valueOf(described);
  if (g.surface != geom::SurfaceKind::plane)
    return refused(context, labelOf(context, "plane_face") + ": the face is not flat");
  return model::FacePlane{g.origin, g.axis, {}};
}

}  // namespace

model::FeatureType mirrorType() {
  model::FeatureType t;
  t.key = "mirror";
  t.label = "Mirror";
  t.description =
      "Features or bodies mirrored in a plane: what a feature did, done again on the other side; a body, "
      "as a body of its own or joined to it.";
  // Starts from the shared repeat inputs, then adds the two plane inputs and join.
  t.inputs = repeatInputs(false);
  t.inputs.push_back(
      model::objectInput("plane", "Plane", {model::ObjectKind::originPlane, model::ObjectKind::planeFeature})
          .asOptional()
          .withHelp("The mirror: an origin plane or a work plane."));
  t.inputs.push_back(model::subshapeInput("plane_face", "Plane face", {model::SubshapeKind::face})
                         .asOptional()
                         .withHelp("Instead of Plane: a flat face of a body."));
  t.inputs.push_back(model::flagInput("join", "Join", false)
                         .withHelp("Bodies: the mirrored body is joined to the body it mirrors, instead of being a "
                                   "body of its own."));
  t.compute = computeMirror;
  return t;
}

// The normal is divided by its own length here, so reflectionIn always gets a unit vector whatever
// the plane supplies. One instance tagged "m" is made, and the join flag decides whether a
// mirrored body stays a body of its own.
core::Result<bool> computeMirror(RegenContext& context) {
  auto plane = mirrorPlane(context);
  if (core::isError(plane)) return core::errorOf(plane);
  const Vector3 normal = core::valueOf(plane).normal;
  const double length = normal.length();
  if (!(length > kMirrorNoNormal)) return refused(context, labelOf(context, "plane") + " has no direction");
  const Instance mirrored{reflectionIn(core::valueOf(plane).origin, normal / length), "m"};
  return makeInstances(context, {mirrored}, true, context.flag("join"));
}

}  // namespace torv::kest::features
