#pragma once

// The kernel modification behind the face edits that give chosen faces of a
// solid new surfaces: the chosen faces take their new surfaces and every edge
// and vertex round them is refitted to where the surfaces now meet. The
// topology never changes.

#include <map>
#include <optional>

#include <BRepTools_Modifier.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Trsf.hxx>

namespace torv::geom {

// The new surface of each chosen face, keyed by its 1-based position in the
// shape's face map.
using FaceSurfaces = std::map<int, Handle(Geom_Surface)>;

// Runs `modifier` over `shape` with the chosen faces' new surfaces. `motion`
// is the rigid transform that moved the chosen faces (move and rotate): edges
// and vertices that simply travel with them are moved instead of refitted.
// False when the modifier is not done or some edge or vertex could not be
// refitted. Kernel exceptions pass.
[[nodiscard]] bool retrimFaces(BRepTools_Modifier& modifier, const TopoDS_Shape& shape, FaceSurfaces surfaces,
                               const std::optional<gp_Trsf>& motion);

}  // namespace torv::geom
