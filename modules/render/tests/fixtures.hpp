#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "torv/render/rasterizer.hpp"
#include "torv/render/scene.hpp"

namespace torv::render::test {

// Looking straight down at a picture `width` x `height` pixels where one
// millimetre is one pixel: model (x, y) falls on screen (x, height - y).
inline RasterView topView(int width, int height) {
  return RasterView(math::ViewCamera{}, width / 2.0, height / 2.0, 1, width / 2.0, height / 2.0);
}

// Screen position (x, y) of such a picture as a model point at height z.
inline math::Vector3 onScreen(double x, double y, int height, double z = 0) { return {x, height - y, z}; }

// Two triangles filling the screen rectangle x0..x1, y0..y1 at height z,
// facing the viewer.
inline SceneMesh screenRectangle(double x0, double y0, double x1, double y1, int height, double z = 0) {
  SceneMesh m;
  m.positions = {onScreen(x0, y1, height, z), onScreen(x1, y1, height, z), onScreen(x1, y0, height, z),
                 onScreen(x0, y0, height, z)};
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

inline std::shared_ptr<const SceneGeometry> geometryOf(std::vector<SceneMesh> meshes,
                                                       std::vector<Polyline> edges = {}) {
  auto g = std::make_shared<SceneGeometry>();
  g->meshes = std::move(meshes);
  g->edges = std::move(edges);
  return g;
}

inline ScenePiece pieceOf(std::shared_ptr<const SceneGeometry> g, std::uint32_t color, double opacity = 1,
                          std::uint32_t edgeColor = 0x000000) {
  ScenePiece p;
  p.color = color;
  p.edgeColor = edgeColor;
  p.opacity = opacity;
  p.geometry = std::move(g);
  return p;
}

// Surfaces in their own colour, one sample a pixel, on white.
inline RasterSettings flatSettings() {
  RasterSettings s;
  s.shading = 3;
  s.supersampling = 1;
  s.background = 0xFFFFFF;
  return s;
}

inline std::uint32_t pixelAt(const RasterImage& image, int column, int row) {
  return image.pixels[std::size_t(row) * std::size_t(image.width) + std::size_t(column)];
}

// A closed cube of 12 triangles with corners 0 and `size`, facing out.
inline SceneMesh cubeMesh(double size = 1) {
  SceneMesh m;
  for (int i = 0; i < 8; ++i) m.positions.push_back({(i & 1) * size, ((i >> 1) & 1) * size, ((i >> 2) & 1) * size});
  m.indices = {0, 2, 3, 0, 3, 1,   // z = 0, facing -z
               4, 5, 7, 4, 7, 6,   // z = 1
               0, 1, 5, 0, 5, 4,   // y = 0
               2, 6, 7, 2, 7, 3,   // y = 1
               0, 4, 6, 0, 6, 2,   // x = 0
               1, 3, 7, 1, 7, 5};  // x = 1
  return m;
}

}  // namespace torv::render::test
