#pragma once

// Carrying a body's tags and markers onto a new kernel shape, and the pieces
// that the plane slice and the splits share.

#include <cmath>
#include <functional>

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include "torv/geom/body.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

using math::isFinite;

// What an input face or edge became in the new shape.
using ImageFunction = std::function<TopTools_ListOfShape(const TopoDS_Shape&)>;

// For a shape made of unchanged pieces of the input.
[[nodiscard]] ImageFunction noImages();
// The builder's Modified list; the builder must outlive the function.
[[nodiscard]] ImageFunction imagesOf(BRepBuilderAPI_MakeShape& builder);

// A body of `shape` with the input's face tags, edge tags and markers carried
// to the sub-shapes that are, or are images of, the tagged ones. Where several
// inputs reach one sub-shape the highest input index wins. Kernel exceptions
// pass.
[[nodiscard]] Body carryTags(const Body& input, const TopoDS_Shape& shape, const ImageFunction& images);

}  // namespace torv::geom

namespace torv::geom::occt {

// The unit normal; zero when shorter than 1e-10, which the kernel then
// refuses as a direction.
[[nodiscard]] math::Vector3 unitOrZero(const math::Vector3& normal);

// A square face on the plane through `point` with unit normal `n`, centred on
// the projection of the body's box centre, 2 × (box diagonal + 1) wide, so
// that it covers the body. Kernel exceptions pass.
[[nodiscard]] TopoDS_Face coveringPlaneFace(const Body& body, const math::Vector3& point, const math::Vector3& n);

// A splitter that leaves its inputs alone and runs on the calling thread.
void prepareSplitter(BRepAlgoAPI_Splitter& splitter, const TopTools_ListOfShape& arguments,
                     const TopTools_ListOfShape& tools);

// Centre of mass of the solids (volume) or faces (area) of a shape.
[[nodiscard]] math::Vector3 centreOfMass(const TopoDS_Shape& shape, bool solid);

}  // namespace torv::geom::occt
