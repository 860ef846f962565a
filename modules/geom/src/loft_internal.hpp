#pragma once

// The exact smooth loft and the section curves the lofts share.

#include <optional>
#include <vector>

#include <TopoDS_Shape.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Ax2.hxx>

#include "torv/core/result.hpp"
#include "torv/geom/loft.hpp"

namespace torv::geom {

// A section as an exact rational quadratic: four control points per segment
// plus the first, so vertex k is control point 4k.
struct SectionPoles {
  std::vector<math::Vector3> poles;
  std::vector<double> weights;
  math::Vector3 start;
};

struct SectionMatch {
  int start = 0;
  bool reversed = false;
};

// Empty when the sections do not allow the exact loft (the caller falls
// back); otherwise the face, or the solid when asked, or what stopped it.
// Kernel exceptions pass.
[[nodiscard]] std::optional<core::Result<TopoDS_Shape>> smoothLoft(const std::vector<LoftSection>& sections,
                                                                   bool solid, const LoftNormals& normals);
[[nodiscard]] bool smoothLoftable(const std::vector<LoftSection>& sections);

[[nodiscard]] math::Vector3 sectionCentroid(const std::vector<LoftSection>& sections,
                                            const std::vector<gp_Ax2>& placements, int index);
[[nodiscard]] ProfileLoop reorderedLoop(const ProfileLoop& loop, int start, bool reversed);
[[nodiscard]] SectionPoles sectionPoles(const gp_Ax2& placement, const ProfileLoop& loop, int start, bool reversed);
[[nodiscard]] std::vector<SectionMatch> matchSections(const std::vector<LoftSection>& sections,
                                                      const std::vector<gp_Ax2>& placements);

// Derivative estimates at interpolation points from the quadratic through
// each point and its neighbours; closed: the last point repeats the first.
[[nodiscard]] std::vector<math::Vector3> openTangents(const std::vector<math::Vector3>& points,
                                                      const std::vector<double>& params);
[[nodiscard]] std::vector<math::Vector3> closedTangents(const std::vector<math::Vector3>& points,
                                                        const std::vector<double>& params);

// The first shell of the shape, else one made of all its faces; none without faces.
[[nodiscard]] std::optional<TopoDS_Shell> shellOf(const TopoDS_Shape& shape);

// Sews faces into one shape with the lofts' settings (tolerance 1e-6,
// manifold). Kernel exceptions pass.
[[nodiscard]] TopoDS_Shape sewn(const std::vector<TopoDS_Shape>& faces);

}  // namespace torv::geom
