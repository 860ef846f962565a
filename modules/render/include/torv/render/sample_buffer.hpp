#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "torv/math/vector.hpp"
#include "torv/render/scene.hpp"

// Notation: positions are in samples (pixels of the picture times the
// supersampling factor), y down from the top row; "depth" is the projected
// depth of RasterView::project, larger being nearer.
namespace torv::render {

struct RasterView;

// A colour as three channels from 0 to 1.
struct Rgb {
  float red = 0;
  float green = 0;
  float blue = 0;
};

// 0xRRGGBB as channels: each byte divided by 255.
[[nodiscard]] Rgb rgbOf(std::uint32_t color) noexcept;

// A projected corner with its colour. Before projection the same record holds
// a view-space point, `depth` being its z.
struct ScreenVertex {
  double x = 0;
  double y = 0;
  double depth = 0;
  float red = 0;
  float green = 0;
  float blue = 0;
};

// Where a line is drawn: where it is at least as near as what was drawn
// (visible), where it lies behind it (hidden), or everywhere (always).
enum class DepthMode { visible, hidden, always };

// depth = a x + b y + c.
struct DepthPlane {
  double a = 0;
  double b = 0;
  double c = 0;
};

// The plane through the vertices' depths; nothing when fewer than three are
// given or they are nearly collinear on the screen.
[[nodiscard]] std::optional<DepthPlane> depthPlane(const std::vector<ScreenVertex>& vertices);

// The supersampled picture being drawn. Three flat arrays indexed by
// row * width + column, row 0 at the top: 17 bytes a sample.
struct SampleBuffer {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<float> colour;           // red, green, blue per sample
  std::vector<float> depth;            // minus infinity where nothing was drawn
  std::vector<std::uint8_t> coverage;  // 1 once anything was drawn on the sample

  SampleBuffer() = default;
  // Every sample of the background colour (0xRRGGBB), uncovered, at minus
  // infinite depth. Sizes below 0 count as 0.
  SampleBuffer(std::int32_t width, std::int32_t height, std::uint32_t background);

  // Fills the samples whose centres lie in the triangle, pushed back by a
  // bias of 1.5 times its steeper depth slope plus `eps`. Without depth
  // writing, the colour blends over what is there with `opacity`.
  void fillTriangle(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2, double eps,
                    double opacity, bool writeDepth);
  // Fills loops of one planar face with the even-odd rule in one colour.
  // An opaque face writes depth; another blends with `opacity`.
  void fillPolygon(const std::vector<std::vector<ScreenVertex>>& loops, Rgb colour, double eps,
                   double opacity, bool opaque);
  // A line between two view-space points, `width` samples wide; never
  // writes depth.
  void drawLine(math::Vector3 from, math::Vector3 to, const RasterView& view, Rgb colour, double opacity,
                std::int32_t width, DepthMode mode);
  // A polyline in model coordinates, in the visible mode.
  void drawPolyline(const Polyline& points, const RasterView& view, Rgb colour, double opacity,
                    std::int32_t width);
};

}  // namespace torv::render
