/*
 * Makes box, cylinder and sphere bodies placed by a Frame. Each maker first refuses sizes that are
 * non-finite or too small. Then, inside the kernel guard, it converts the frame with toAx2 and
 * lets a negative size grow the solid toward the negative side of its axis. It builds the
 * primitive with the absolute sizes and passes the result through validPrimitive, which turns an
 * invalid solid into a kernel error named after the operation.
 */
#include "torv/geom/primitives.hpp"

#include <algorithm>
#include <cmath>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>

#include "occt_bridge.hpp"

namespace torv::geom {
namespace {

using core::refused;

// Below this a size is taken as zero.
constexpr double kMinSize = 1e-9;

// Negative sizes pass on purpose: a negative box side or cylinder height extends the solid the
// other way from the frame origin.
bool isSize(double value) { return std::isfinite(value) && std::fabs(value) > kMinSize; }
// An infinite radius is refused too: the kernel would make no sound solid of it.
bool isRadius(double value) { return std::isfinite(value) && value > kMinSize; }

core::Result<Body> validPrimitive(const TopoDS_Shape& shape, const std::string& operation) {
  Body body(shape);
  if (!body.isValid()) return occt::kernelError(operation, "result is not a valid solid");
  return body;
}

// Moves the corner only along axes whose size is negative, so the box reaches from the origin
// toward that side. Example: with length -2 the corner moves 2 along -X, and the box built with
// length 2 ends at the frame origin.
gp_Pnt boxCorner(const gp_Ax2& axes, double length, double width, double height) {
  const gp_Vec offset = gp_Vec(axes.XDirection()) * std::min(length, 0.0) +
                        gp_Vec(axes.YDirection()) * std::min(width, 0.0) +
                        gp_Vec(axes.Direction()) * std::min(height, 0.0);
  return axes.Location().Translated(offset);
}

}  // namespace

core::Result<Body> makeBox(const Frame& frame, double length, double width, double height) {
  if (!isSize(length) || !isSize(width) || !isSize(height)) {
    return refused("a box needs a non-zero length, width and height");
  }
  return occt::guarded<Body>("BOX", [&]() -> core::Result<Body> {
    auto axes = occt::toAx2(frame);
    if (core::isError(axes)) return core::errorOf(axes);
    gp_Ax2 placed = core::valueOf(axes);
    placed.SetLocation(boxCorner(placed, length, width, height));
    BRepPrimAPI_MakeBox box(placed, std::fabs(length), std::fabs(width), std::fabs(height));
    return validPrimitive(box.Shape(), "BOX");
  });
}

core::Result<Body> makeCylinder(const Frame& frame, double radius, double height) {
  if (!isRadius(radius) || !isSize(height)) {
    return refused("a cylinder needs a positive radius and a non-zero height");
  }
  return occt::guarded<Body>("CYLINDER", [&]() -> core::Result<Body> {
    auto axes = occt::toAx2(frame);
    if (core::isError(axes)) return core::errorOf(axes);
    gp_Ax2 placed = core::valueOf(axes);
    // A negative height flips Z but keeps X, so the cylinder is built with |height| from the
    // origin along the reversed axis.
    if (height < 0) placed = gp_Ax2(placed.Location(), placed.Direction().Reversed(), placed.XDirection());
    BRepPrimAPI_MakeCylinder cylinder(placed, radius, std::fabs(height));
    return validPrimitive(cylinder.Shape(), "CYLINDER");
  });
}

core::Result<Body> makeSphere(const Frame& frame, double radius) {
  if (!isRadius(radius)) return refused("a sphere needs a positive radius");
  return occt::guarded<Body>("SPHERE", [&]() -> core::Result<Body> {
    auto axes = occt::toAx2(frame);
    if (core::isError(axes)) return core::errorOf(axes);
    BRepPrimAPI_MakeSphere sphere(core::valueOf(axes), radius);
    return validPrimitive(sphere.Shape(), "SPHERE");
  });
}

}  // namespace torv::geom
