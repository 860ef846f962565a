#pragma once

#include <cstdint>
#include <vector>

#include "torv/render/raster_view.hpp"
#include "torv/render/scene.hpp"

namespace torv::render {

// A picture: `width` x `height` pixels 0xAARRGGBB, row by row from the top.
struct RasterImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;
};

// The settings of one call. The defaults are where the picture writer and
// the shading of drawing views start from. Colours are 0xRRGGBB.
struct RasterSettings {
  // 0 no surfaces (wireframe), 1 surfaces in the background colour (they
  // hide what lies behind them), 2 lit, 3 in their base colour unlit.
  std::uint8_t shading = 2;
  std::uint8_t tone = 0;  // 1: warm/cool tone instead of two lights (lit surfaces only)
  bool flatShading = false;  // each triangle lit with its own normal
  double specularPower = 0;  // 0 or less: no highlight
  std::uint32_t edgeColor = 0;
  bool overrideEdgeColor = false;
  std::uint32_t silhouetteColor = 0;
  bool overrideSilhouetteColor = false;
  bool hiddenEdges = false;  // edges behind surfaces drawn dashed
  std::uint32_t hiddenColor = 0;
  bool overrideHiddenColor = false;
  std::uint32_t hiddenDash = 2;  // dash pattern of hidden edges (dashPattern)
  bool edgesOnTop = false;       // visible edges over everything
  bool edges = false;            // drawn whenever `shading` is 0
  bool silhouettes = false;
  std::int32_t silhouetteWidth = 2;  // pixels of the final picture; below 1 counts as 1
  double opacity = 1.0;              // multiplies the pieces' surface opacity, not their edges'
  std::uint32_t background = 0xFFFFFF;
  // Under `shading` 2, edges without an override colour take the piece's
  // colour times this, each channel capped at 1.
  double edgeDarkening = 0.35;
  std::int32_t supersampling = 2;  // samples per pixel each way, 1 to 4
  // Alpha from how many samples of a pixel were covered, and colour from
  // those samples alone.
  bool transparentBackground = false;
};

// Draws `scene` on the calling thread (silhouettes are found in parallel).
// Sizes below 1 count as 1. Never fails: what cannot be drawn is left out,
// and an empty scene gives the background (or transparent zeros). The only
// change it makes is to the silhouette caches of the geometries.
[[nodiscard]] RasterImage rasterize(const Scene3D& scene, const RasterView& view, std::int32_t width,
                                    std::int32_t height, const RasterSettings& settings);

}  // namespace torv::render
