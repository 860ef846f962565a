/*
 * Measures bodies where they are placed. Each body is transformed, measured at unit density, and
 * its volume, area and centre moments are added up. When its material has a density, its mass,
 * mass moment and inertia about the origin are added too. The sums give a centroid, and, when
 * every body has a density, the centre of mass, the inertia about that centre, and principal
 * moments and axes from Jacobi rotations. collectPlacedBodies supplies the placed list for a
 * component, walking sub-components depth first and composing their placements.
 */
#include "torv/model/physical_properties.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "torv/geom/mass_properties.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::model {
namespace {

using core::refused;
using Tensor = std::array<double, 9>;

// What the bodies measured so far add up to.
struct PropertySums {
  math::Vector3 volumeMoment;  // sum of volume times centre
  math::Vector3 areaMoment;    // sum of area times centre
  double mass = 0;
  math::Vector3 massMoment;
  // Row-major 3 by 3, each body's unit-density tensor scaled by its density.
  Tensor inertiaAtOrigin{};
};

// The body where it stands and its properties at a density of 1.
core::Result<geom::MassProperties> measurePlaced(const DesignBody& body, const math::Matrix4& transform) {
  geom::Body shape = body.shape;
  // The identity placement skips the transform entirely.
  if (!transform.isIdentity()) {
    auto moved = shape.transformed(transform);
    if (core::isError(moved))
      return refused(core::quoted(body.name) + " cannot be placed there: " + core::errorOf(moved).message);
    shape = std::move(core::valueOf(moved));
  }
  auto measured = geom::massProperties(shape);
  if (core::isError(measured))
    return refused(core::quoted(body.name) + " cannot be measured: " + core::errorOf(measured).message);
  return measured;
}

// The tensor about the origin shifted to the centre of mass c.
Tensor aboutCentre(const Tensor& atOrigin, double mass, const math::Vector3& c) {
  const double at[3] = {c.x, c.y, c.z};
  const double squared = math::dot(c, c);
  Tensor out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      out[3 * i + j] = atOrigin[3 * i + j] - mass * ((i == j ? squared : 0.0) - at[i] * at[j]);
  return out;
}

MassData massDataOf(const PropertySums& sums, const math::Vector3& centroid) {
  MassData data;
  data.mass = sums.mass;
  data.inertiaAtOrigin = sums.inertiaAtOrigin;
  // The mass test keeps the division safe. A design of sheets has volume 0 and hence mass 0.
  if (sums.mass > 0) {
    data.centreOfMass = sums.massMoment / sums.mass;
    data.inertia = aboutCentre(sums.inertiaAtOrigin, sums.mass, data.centreOfMass);
    const PrincipalInertia principal = principalInertia(data.inertia);
    data.principalMoments = principal.moments;
    data.principalAxes = principal.axes;
  } else {
    // Sheets or no volume: nothing has mass to turn about.
    data.centreOfMass = centroid;
  }
  return data;
}

// One Jacobi rotation of the pair (p, q): a becomes J^T a J and v becomes
// v J, which makes a[p][q] zero.
void rotatePair(double a[3][3], double v[3][3], int p, int q) {
  // An off-diagonal already near zero needs no rotation, and dividing by it would blow up.
  if (std::abs(a[p][q]) <= 1e-300) return;
  const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
  const double sign = theta >= 0 ? 1.0 : -1.0;
  // t is the smaller root of t² + 2θt - 1 = 0. With equal diagonals θ is 0, so t is 1 and c = s =
  // 1/√2, a 45° turn.
  const double t = sign / (std::abs(theta) + std::sqrt(theta * theta + 1));
  const double c = 1 / std::sqrt(t * t + 1);
  const double s = t * c;
  double j[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  j[p][p] = j[q][q] = c;
  j[p][q] = s;
  j[q][p] = -s;
  double aj[3][3], rotated[3][3], vj[3][3];
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) {
      aj[r][k] = a[r][0] * j[0][k] + a[r][1] * j[1][k] + a[r][2] * j[2][k];
      vj[r][k] = v[r][0] * j[0][k] + v[r][1] * j[1][k] + v[r][2] * j[2][k];
    }
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) rotated[r][k] = j[0][r] * aj[0][k] + j[1][r] * aj[1][k] + j[2][r] * aj[2][k];
  std::copy(&rotated[0][0], &rotated[0][0] + 9, &a[0][0]);
  std::copy(&vj[0][0], &vj[0][0] + 9, &v[0][0]);
}

// The axis turned so that its dominant component is positive; a component
// leads only when it beats the one before by more than 1e-12.
math::Vector3 withDominantPositive(math::Vector3 axis) {
  double dominant = axis.x;
  // (0.7071, -0.7071, 0) keeps x as leader because y only ties it, so the axis is left unflipped.
  if (std::abs(axis.y) > std::abs(dominant) + 1e-12) dominant = axis.y;
  if (std::abs(axis.z) > std::abs(dominant) + 1e-12) dominant = axis.z;
  return dominant < 0 ? -axis : axis;
}

}  // namespace

std::optional<double> densityOf(const Design& design, BodyId body) {
  const Material* material = design.findMaterial(design.materialOfBody(body));
  if (!material || !material->density) return std::nullopt;
  // A material without a density yields nothing, which later withholds all mass data.
  return *material->density / 1e9;  // kg/m^3 to kg/mm^3
}

std::vector<PlacedBody> collectPlacedBodies(const Design& design, ComponentId component, bool withSubComponents) {
  if (!design.findComponent(component)) return {};
  std::vector<PlacedBody> placed;
  std::vector<PlacedOccurrence> stack{PlacedOccurrence{{}, component, math::Matrix4::identity(), true}};
  while (!stack.empty()) {
    const PlacedOccurrence item = std::move(stack.back());
    stack.pop_back();
    const Component* c = design.findComponent(item.component);
    if (!c) continue;
    for (BodyId id : design.bodiesAt(item, component)) placed.push_back(PlacedBody{id, item.transform});
    if (!withSubComponents) continue;
    // The root has an empty path and so no holding occurrence. A child's placement is taken
    // relative to its holder and composed onto the parent's transform.
    const OccurrenceId holder = item.path.empty() ? OccurrenceId() : item.path.back();
    // Pushing in reverse makes the stack pop children in their listed order.
    for (auto it = c->occurrences.rbegin(); it != c->occurrences.rend(); ++it) {
      const Occurrence* o = design.findOccurrence(*it);
      if (!o) continue;
      PlacedOccurrence below{item.path, o->component, item.transform * design.placementOf(holder, o->id), true};
      below.path.push_back(o->id);
      stack.push_back(std::move(below));
    }
  }
  return placed;
}

core::Result<PhysicalProperties> propertiesOf(const Design& design, const std::vector<PlacedBody>& bodies) {
  PhysicalProperties out;
  PropertySums sums;
  for (const PlacedBody& placed : bodies) {
    const DesignBody* body = design.findBody(placed.body);
    // One unknown or empty body fails the whole measurement.
    if (!body) return core::notFound("that body is not in the design");
    if (body->shape.isEmpty()) return refused(core::quoted(body->name) + " is not there now: it has no properties");
    auto measured = measurePlaced(*body, placed.transform);
    if (core::isError(measured)) return core::errorOf(measured);
    const geom::MassProperties& m = core::valueOf(measured);
    ++out.bodies;
    out.volume += m.volume;
    out.area += m.area;
    sums.volumeMoment = sums.volumeMoment + m.volume * m.centroid;
    sums.areaMoment = sums.areaMoment + m.area * m.centroid;
    if (!m.bounds.isEmpty()) out.bounds.add(m.bounds);
    // A body placed several times is listed once in withoutMaterial.
    if (const std::optional<double> rho = densityOf(design, placed.body)) {
      const double mass = *rho * m.volume;
      sums.mass += mass;
      sums.massMoment = sums.massMoment + mass * m.centroid;
      for (std::size_t i = 0; i < 9; ++i) sums.inertiaAtOrigin[i] += *rho * m.inertiaAtOrigin[i];
    } else if (std::find(out.withoutMaterial.begin(), out.withoutMaterial.end(), placed.body) ==
               out.withoutMaterial.end()) {
      out.withoutMaterial.push_back(placed.body);
    }
  }
  // The volume centroid is preferred, and the area centroid serves for sheets. With neither, the
  // centroid keeps its default.
  if (out.volume > 0)
    out.centroid = sums.volumeMoment / out.volume;
  else if (out.area > 0)
    out.centroid = sums.areaMoment / out.area;
  // An empty list, or any body without density, leaves massData unset.
  if (out.bodies > 0 && out.withoutMaterial.empty()) out.massData = massDataOf(sums, out.centroid);
  return out;
}

core::Result<PhysicalProperties> propertiesOf(const Design& design, BodyId body) {
  return propertiesOf(design, std::vector<PlacedBody>{PlacedBody{body, math::Matrix4::identity()}});
}

core::Result<PhysicalProperties> propertiesOf(const Design& design, ComponentId component, bool withSubComponents) {
  if (!design.findComponent(component)) return core::notFound("that component is not in the design");
  return propertiesOf(design, collectPlacedBodies(design, component, withSubComponents));
}

PrincipalInertia principalInertia(const std::array<double, 9>& tensor) {
  double a[3][3], v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = tensor[3 * i + j];
  // The tolerance is relative to the trace. An all-zero tensor gives 0 and the loop stops at once.
  const double tolerance = 1e-15 * (std::abs(a[0][0]) + std::abs(a[1][1]) + std::abs(a[2][2]));
  // At most 60 sweeps, each rotating the three pairs in turn.
  for (int sweep = 0; sweep < 60; ++sweep) {
    if (std::abs(a[0][1]) + std::abs(a[0][2]) + std::abs(a[1][2]) <= tolerance) break;
    rotatePair(a, v, 0, 1);
    rotatePair(a, v, 0, 2);
    rotatePair(a, v, 1, 2);
  }
  std::array<int, 3> order{0, 1, 2};
  // Moments ascend, and stable_sort keeps index order on ties.
  std::stable_sort(order.begin(), order.end(), [&](int i, int j) { return a[i][i] < a[j][j]; });
  PrincipalInertia out;
  for (int n = 0; n < 3; ++n) {
    const int k = order[n];
    out.moments[n] = a[k][k];
    // Column k of v is the axis that belongs to a[k][k].
    out.axes[n] = withDominantPositive(math::Vector3{v[0][k], v[1][k], v[2][k]});
  }
  return out;
}

}  // namespace torv::kest::model
