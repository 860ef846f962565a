#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/math/bounds.hpp"
#include "torv/math/matrix.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/id.hpp"

// How big and how heavy bodies are, alone or placed in an assembly. Lengths
// in mm, volume mm^3, area mm^2, mass kg, inertia kg mm^2. Tensor element
// (i, j) is the integral of (|r|^2 when i = j, else 0) minus r_i r_j; the
// nine elements are stored row by row.
namespace torv::kest::model {

class Design;

// A body and where it stands in the design.
struct PlacedBody {
  BodyId body;
  math::Matrix4 transform;
};

struct MassData {
  double mass = 0;
  math::Vector3 centreOfMass;
  std::array<double, 9> inertia{};          // about the centre of mass
  std::array<double, 9> inertiaAtOrigin{};  // about the design's origin
  std::array<double, 3> principalMoments{};  // ascending
  std::array<math::Vector3, 3> principalAxes{math::Vector3{1, 0, 0}, math::Vector3{0, 1, 0}, math::Vector3{0, 0, 1}};
};

struct PhysicalProperties {
  std::int32_t bodies = 0;  // a body placed twice counts twice
  double volume = 0;
  double area = 0;
  math::Vector3 centroid;  // of the volume, else of the area, else zero
  math::Bounds3 bounds;    // empty when nothing has a box
  // Only when some body was measured and every one has a density.
  std::optional<MassData> massData;
  std::vector<BodyId> withoutMaterial;  // each once, in the order met
};

struct PrincipalInertia {
  std::array<double, 3> moments{};  // ascending
  std::array<math::Vector3, 3> axes{math::Vector3{1, 0, 0}, math::Vector3{0, 1, 0}, math::Vector3{0, 0, 1}};
};

// The density of the body's material in kg/mm^3, from the design's own
// materials; none without a material or a density.
[[nodiscard]] std::optional<double> densityOf(const Design& design, BodyId body);
// The bodies the component shows, its own first, then with sub-components
// each occurrence's subtree in order (depth first), with transforms from the
// component's coordinates. Empty for a component not in the design.
[[nodiscard]] std::vector<PlacedBody> collectPlacedBodies(const Design& design, ComponentId component,
                                                          bool withSubComponents);

// Code 3 for a body not in the design; refused for a body without a shape
// or one that cannot be placed or measured. The first failure ends the call.
[[nodiscard]] core::Result<PhysicalProperties> propertiesOf(const Design& design, const std::vector<PlacedBody>& bodies);
// The body where it stands in its own component.
[[nodiscard]] core::Result<PhysicalProperties> propertiesOf(const Design& design, BodyId body);
// Code 3 for a component not in the design.
[[nodiscard]] core::Result<PhysicalProperties> propertiesOf(const Design& design, ComponentId component,
                                                            bool withSubComponents);

// The moments and unit axes of a symmetric tensor by cyclic Jacobi
// rotations; each axis has its largest component positive.
[[nodiscard]] PrincipalInertia principalInertia(const std::array<double, 9>& tensor);

}  // namespace torv::kest::model
