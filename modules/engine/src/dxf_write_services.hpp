#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "torv/math/vector.hpp"

namespace torv::engine {
class ImageEntity;
struct HatchEllipseEdge;
}  // namespace torv::engine

// Small services the DXF writer's sections share: image pixel sizes and the
// principal form of hatch ellipse edges.
namespace torv::io::dxf {

struct ImagePixelCount {
  std::int32_t width = 1;
  std::int32_t height = 1;
};

// Finds the pixel size of an image file; no value when it cannot. Nothing in
// the system installs one. One that is installed must open regular files only
// and read their header only, never a FIFO or a device.
using ImageSizeProbe = std::function<std::optional<ImagePixelCount>(const std::filesystem::path&)>;
// The process-wide probe, empty until a front end installs one; install it
// before any write starts.
[[nodiscard]] ImageSizeProbe& imageSizeProbe();

// The image's stored size when both sides are at least 1; else, during a
// write, the size the probe finds for its file (asked once per path and
// write); else 1 x 1.
[[nodiscard]] ImagePixelCount imagePixelSize(const engine::ImageEntity& image);

// An elliptic arc centre + a cos t + b sin t turned into its principal form.
struct PrincipalEllipse {
  math::Vector2 centre;
  math::Vector2 majorAxis;
  double ratio = 1;
  double startParameter = 0;
  double endParameter = 0;
};
[[nodiscard]] PrincipalEllipse principalEllipse(const engine::HatchEllipseEdge& arc);

// What a hatch boundary's ellipse edge records; angles in degrees.
struct EllipseEdge {
  math::Vector2 centre;
  math::Vector2 majorAxis;
  double ratio = 1;
  double startAngle = 0;
  double endAngle = 360;
  bool counterClockwise = true;
};
[[nodiscard]] EllipseEdge hatchEllipseEdge(const engine::HatchEllipseEdge& arc);

}  // namespace torv::io::dxf
