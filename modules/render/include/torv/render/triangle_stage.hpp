#pragma once

#include <array>
#include <vector>

#include "torv/render/sample_buffer.hpp"

namespace torv::render {

struct RasterView;

// A projected triangle of a see-through piece, drawn after every opaque one.
struct TransparentTriangle {
  std::array<ScreenVertex, 3> vertices;
  double opacity = 1;
  double key = 0;  // the mean of the three depths; farthest drawn first
};

// Sutherland-Hodgman against the plane z = `limit` of view space: keeps the
// part with z at most the limit (`keepBelow`) or at least it. Positions and
// colours of the crossings are interpolated linearly.
[[nodiscard]] std::vector<ScreenVertex> clipToDepth(const std::vector<ScreenVertex>& polygon, double limit,
                                                    bool keepBelow);
// The polygon cut to the view's depth limits; unchanged when the view does
// not clip.
[[nodiscard]] std::vector<ScreenVertex> clipToDepthLimits(const std::vector<ScreenVertex>& polygon,
                                                          const RasterView& view);

// Takes view-space triangles with vertex colours: clips, fans and projects
// them, then fills them at once (an opaque piece) or sets them aside.
class TriangleSink {
 public:
  TriangleSink(const RasterView& view, SampleBuffer& buffer, double eps,
               std::vector<TransparentTriangle>& transparent);

  // What follows belongs to a piece of this opacity.
  void setPiece(bool opaque, double opacity);
  void add(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);

 private:
  const RasterView& view_;
  SampleBuffer& buffer_;
  double eps_;
  std::vector<TransparentTriangle>& transparent_;
  bool opaque_ = true;
  double opacity_ = 1;
  bool clips_;
  double lower_;
  double upper_;
  // Kept between triangles so that clipping allocates only while they grow.
  std::vector<ScreenVertex> polygon_;
  std::vector<ScreenVertex> clipped_;
};

}  // namespace torv::render
