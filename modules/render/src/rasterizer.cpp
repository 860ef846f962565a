// The drawing pipeline: depth range, surfaces (opaque at once, see-through
// sorted afterwards), hidden edges, silhouettes, edges and curves, then the
// samples averaged into pixels. All work after the first step is in samples.
#include "torv/render/rasterizer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "raster_limits.hpp"
#include "shading.hpp"
#include "torv/render/dashes.hpp"
#include "torv/render/sample_buffer.hpp"
#include "torv/render/silhouettes.hpp"
#include "torv/render/triangle_stage.hpp"

namespace torv::render {
namespace {

using detail::darkened;
using detail::litColour;

// A surface this opaque hides what lies behind it and writes depth.
constexpr double kOpaqueSurface = 0.999;
// 0..1, NaN as 0.
double unitInterval(double v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

// A width in pixels of the final picture as samples, at least one.
std::int32_t sampleWidth(std::int32_t pixels, std::int32_t s) {
  // At least one pixel times s, clamped to int32 max; e.g. width 3 at s = 2 gives 6 samples.
  const std::int64_t w = std::int64_t(std::max(pixels, 1)) * s;
  return std::int32_t(std::min<std::int64_t>(w, std::numeric_limits<std::int32_t>::max()));
}

// Clamps to 0..255 and rounds half up; NaN maps to 0.
std::uint32_t channelByte(double v) {
  v = v > 0 ? (v < 255 ? v : 255) : 0;
  return std::uint32_t(std::floor(v + 0.5));
}

// The bias that pushes every surface behind its own edges, from the spread of
// depths over every surface point that survives clipping.
double depthBias(const Scene3D& scene, const RasterView& view) {
  // Only points that pass the depth clip count. With perspective, a larger projected depth is
  // nearer, hence max for nearest. E.g. depths spanning 0 to 500 give 0.1; a single point, or none
  // surviving, gives 1e-6.
  const bool clips = view.clipsDepth();
  const double lower = view.lowerDepthLimit(), upper = view.upperDepthLimit();
  double nearest = -1e300, farthest = 1e300;
  const auto widen = [&](math::Vector3 p) {
    const math::Vector3 v = view.view.transformPoint(p);
    if (clips && !(v.z >= lower && v.z <= upper)) return;
    const double depth = view.project(v).z;
    if (!std::isfinite(depth)) return;
    farthest = std::min(farthest, depth);
    nearest = std::max(nearest, depth);
  };
  for (const ScenePiece& piece : scene.pieces) {
    if (!piece.geometry) continue;
    for (const SceneMesh& mesh : piece.geometry->meshes)
      for (math::Vector3 p : mesh.positions) widen(p);
    for (const PolygonFace& face : piece.geometry->faces)
      for (const Polyline& loop : face)
        for (math::Vector3 p : loop) widen(p);
  }
  return nearest > farthest ? (nearest - farthest) * 2e-4 : 1e-6;
}

// What one call draws with.
struct Canvas {
  // Already multiplied by s, so every coordinate it produces is in samples.
  RasterView view;  // scaled to samples
  SampleBuffer buffer;
  const RasterSettings& settings;
  std::int32_t s;
  // Set from depthBias before any drawing starts.
  double eps = 0;
  Rgb background;
};

// The colour of a surface point under the settings' shading.
Rgb surfaceColour(const Canvas& canvas, Rgb base, math::Vector3 modelNormal, math::Vector3 viewPoint) {
  // Shading 1 paints surfaces in the background colour, 3 uses the base colour unlit, and any
  // other value lights it.
  switch (canvas.settings.shading) {
    case 1: return canvas.background;
    case 3: return base;
    default:
      return litColour(base, canvas.view.view.transformDirection(modelNormal), canvas.view.towardEye(viewPoint),
                       {canvas.settings.tone, canvas.settings.specularPower});
  }
}

// Smooth only when there is one normal per position and flat shading is off. Index triples
// pointing past the positions are skipped, and a trailing incomplete triple is ignored. Flat faces
// take a model-space normal from the first corner's two edges and are lit at each corner's view
// point. Corners reach the sink in view space, unlike drawFace, which projects its own.
void drawMesh(Canvas& canvas, const SceneMesh& mesh, Rgb pieceColour, TriangleSink& sink) {
  const Rgb base = mesh.hasColor ? rgbOf(mesh.color) : pieceColour;
  const std::size_t count = mesh.positions.size();
  const bool smooth = mesh.normals.size() == count && !canvas.settings.flatShading;
  std::vector<math::Vector3> viewPoints(count);
  for (std::size_t k = 0; k < count; ++k) viewPoints[k] = canvas.view.view.transformPoint(mesh.positions[k]);
  // A smooth corner's colour depends on the corner alone: light each once.
  std::vector<Rgb> cornerColours;
  if (smooth) {
    cornerColours.resize(count);
    for (std::size_t k = 0; k < count; ++k)
      cornerColours[k] = surfaceColour(canvas, base, mesh.normals[k], viewPoints[k]);
  }
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const std::uint32_t corner[3] = {mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]};
    if (corner[0] >= count || corner[1] >= count || corner[2] >= count) continue;
    ScreenVertex v[3];
    math::Vector3 faceNormal;
    if (!smooth) {
      const math::Vector3 p0 = mesh.positions[corner[0]];
      faceNormal = math::cross(mesh.positions[corner[1]] - p0, mesh.positions[corner[2]] - p0);
    }
    for (int k = 0; k < 3; ++k) {
      const math::Vector3 p = viewPoints[corner[k]];
      const Rgb c = smooth ? cornerColours[corner[k]] : surfaceColour(canvas, base, faceNormal, p);
      v[k] = {p.x, p.y, p.z, c.red, c.green, c.blue};
    }
    sink.add(v[0], v[1], v[2]);
  }
}

// Unnormalised; the last point wraps to the first, and a degenerate loop gives the zero vector.
math::Vector3 newellNormal(const Polyline& loop) {
  math::Vector3 n;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const math::Vector3 p = loop[i], q = loop[(i + 1) % loop.size()];
    n.x += (p.y - q.y) * (p.z + q.z);
    n.y += (p.z - q.z) * (p.x + q.x);
    n.z += (p.x - q.x) * (p.y + q.y);
  }
  return n;
}

// The whole face gets one colour, lit from the first loop's normal and first point; it needs a
// first loop of at least three points. It writes depth only when opaque.
void drawFace(Canvas& canvas, const PolygonFace& face, Rgb pieceColour, double opacity) {
  if (face.empty() || face[0].size() < 3) return;
  const math::Vector3 firstPoint = canvas.view.view.transformPoint(face[0][0]);
  const Rgb c = surfaceColour(canvas, pieceColour, newellNormal(face[0]), firstPoint);
  std::vector<std::vector<ScreenVertex>> loops;
  loops.reserve(face.size());
  for (const Polyline& loop : face) {
    auto& screen = loops.emplace_back();
    screen.reserve(loop.size());
    for (math::Vector3 p : loop) {
      const math::Vector3 s = canvas.view.project(canvas.view.view.transformPoint(p));
      screen.push_back({s.x, s.y, s.z, c.red, c.green, c.blue});
    }
  }
  canvas.buffer.fillPolygon(loops, c, canvas.eps, opacity, opacity >= kOpaqueSurface);
}

// Opaque triangles are written by the sink at once; see-through ones are collected and drawn after
// every piece, ordered by key. The sort is stable, so equal keys keep their drawing order. Polygon
// faces go straight to the buffer and blend in drawing order. setPiece must precede a piece's
// meshes.
void drawSurfaces(Canvas& canvas, const Scene3D& scene) {
  std::vector<TransparentTriangle> seeThrough;
  TriangleSink sink(canvas.view, canvas.buffer, canvas.eps, seeThrough);
  for (const ScenePiece& piece : scene.pieces) {
    if (!piece.geometry) continue;
    const double a = unitInterval(canvas.settings.opacity * piece.opacity);
    // A zero combined opacity, or NaN through unitInterval, skips the piece's surfaces.
    if (a == 0) continue;
    const Rgb colour = rgbOf(piece.color);
    sink.setPiece(a >= kOpaqueSurface, a);
    for (const SceneMesh& mesh : piece.geometry->meshes) drawMesh(canvas, mesh, colour, sink);
    for (const PolygonFace& face : piece.geometry->faces) drawFace(canvas, face, colour, a);
  }
  std::stable_sort(seeThrough.begin(), seeThrough.end(),
                   [](const TransparentTriangle& l, const TransparentTriangle& r) { return l.key < r.key; });
  for (const TransparentTriangle& t : seeThrough)
    canvas.buffer.fillTriangle(t.vertices[0], t.vertices[1], t.vertices[2], canvas.eps, t.opacity, false);
}

// The edge colour of a piece before silhouettes and hidden edges choose theirs.
Rgb edgeColourOf(const Canvas& canvas, const ScenePiece& piece) {
  const RasterSettings& s = canvas.settings;
  if (s.overrideEdgeColor) return rgbOf(s.edgeColor);
  if (s.shading == 2) return darkened(rgbOf(piece.color), s.edgeDarkening);
  return rgbOf(piece.edgeColor);
}

// Transforms to view space only; the buffer projects with the canvas view.
void drawSegment(Canvas& canvas, math::Vector3 a, math::Vector3 b, Rgb c, double opacity, std::int32_t width,
                 DepthMode mode) {
  canvas.buffer.drawLine(canvas.view.view.transformPoint(a), canvas.view.view.transformPoint(b), canvas.view, c,
                         opacity, width, mode);
}

void drawHiddenEdges(Canvas& canvas, const Scene3D& scene) {
  const RasterSettings& s = canvas.settings;
  std::vector<double> lengths = dashPattern(s.hiddenDash);
  // Lengths are multiplied by s because the canvas is in samples, not pixels.
  for (double& length : lengths) length *= canvas.s;
  for (const ScenePiece& piece : scene.pieces) {
    if (!piece.geometry || piece.geometry->edges.empty()) continue;
    const Rgb c = s.overrideHiddenColor ? rgbOf(s.hiddenColor) : edgeColourOf(canvas, piece);
    const double opacity = unitInterval(piece.opacity);
    const std::int32_t width = sampleWidth(piece.lineWidth, canvas.s);
    for (const Segment& dash : dashPolylines(piece.geometry->edges, canvas.view, lengths))
      drawSegment(canvas, dash.first, dash.second, c, opacity, width, DepthMode::hidden);
  }
}

void drawLines(Canvas& canvas, const Scene3D& scene, const std::vector<std::vector<Segment>>& silhouettes) {
  const RasterSettings& s = canvas.settings;
  // Shading 0 draws no surfaces, so edges are forced on there.
  const bool edges = s.edges || s.shading == 0;
  const DepthMode edgeMode = s.edgesOnTop ? DepthMode::always : DepthMode::visible;
  const std::int32_t silhouetteWidth = sampleWidth(s.silhouetteWidth, canvas.s);
  for (std::size_t i = 0; i < scene.pieces.size(); ++i) {
    const ScenePiece& piece = scene.pieces[i];
    if (!piece.geometry) continue;
    const Rgb edge = edgeColourOf(canvas, piece);
    const double opacity = unitInterval(piece.opacity);
    const std::int32_t width = sampleWidth(piece.lineWidth, canvas.s);
    if (edges)
      for (const Polyline& line : piece.geometry->edges)
        for (std::size_t k = 0; k + 1 < line.size(); ++k)
          drawSegment(canvas, line[k], line[k + 1], edge, opacity, width, edgeMode);
    // Silhouettes are indexed by piece; pieces past the end of the vector have none.
    if (i < silhouettes.size()) {
      const Rgb c = s.overrideSilhouetteColor ? rgbOf(s.silhouetteColor) : edge;
      for (const Segment& seg : silhouettes[i])
        drawSegment(canvas, seg.first, seg.second, c, opacity, silhouetteWidth, DepthMode::visible);
    }
    // Curves always use the piece's own edge colour, whatever the overrides say.
    const Rgb own = rgbOf(piece.edgeColor);
    for (const Polyline& curve : piece.geometry->curves)
      canvas.buffer.drawPolyline(curve, canvas.view, own, opacity, width);
  }
}

// Averages each s x s block of samples into one packed ARGB pixel. Sample channels are 0..1, hence
// the 255 / counted scale. With a transparent background, uncovered samples are left out of the
// colour, and alpha is the covered fraction: 3 of 4 samples covered gives 191. A block with none
// covered is 0 throughout.
RasterImage downSampled(const SampleBuffer& buffer, std::int32_t width, std::int32_t height, std::int32_t s,
                        bool transparent) {
  RasterImage image{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height))};
  const double perPixel = double(s) * s;
  for (std::int32_t row = 0; row < height; ++row)
    for (std::int32_t col = 0; col < width; ++col) {
      double red = 0, green = 0, blue = 0;
      int counted = 0;
      for (std::int32_t sy = 0; sy < s; ++sy) {
        // Index of the block's first sample in sample row row * s + sy.
        const std::size_t first = (std::size_t(row) * s + sy) * std::size_t(buffer.width) + std::size_t(col) * s;
        for (std::int32_t sx = 0; sx < s; ++sx) {
          const std::size_t k = first + std::size_t(sx);
          if (transparent && !buffer.coverage[k]) continue;
          red += buffer.colour[3 * k], green += buffer.colour[3 * k + 1], blue += buffer.colour[3 * k + 2];
          ++counted;
        }
      }
      const double mean = counted ? 255.0 / counted : 0;
      const std::uint32_t alpha = transparent ? channelByte(counted / perPixel * 255) : 255;
      image.pixels[std::size_t(row) * std::size_t(width) + std::size_t(col)] =
          alpha << 24 | channelByte(red * mean) << 16 | channelByte(green * mean) << 8 | channelByte(blue * mean);
    }
  return image;
}

}  // namespace

// Sizes are raised to at least 1, and the view is scaled so that every later step works in
// samples. The depth bias comes first, because surfaces and lines need it. Surfaces, hidden edges
// and silhouettes all need a nonzero shading, and hidden edges also need edges on. Lines follow
// last and can overdraw surfaces.
RasterImage rasterize(const Scene3D& scene, const RasterView& view, std::int32_t width, std::int32_t height,
                      const RasterSettings& settings) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const std::int32_t s = detail::samplesPerPixel(width, height, settings.supersampling);
  RasterView scaled = view;
  scaled.scale *= s;
  scaled.halfWidth *= s;
  scaled.halfHeight *= s;
  Canvas canvas{scaled, SampleBuffer(width * s, height * s, settings.background), settings, s};
  // Set after construction because background is not among the braced initialisers.
  canvas.background = rgbOf(settings.background);
  canvas.eps = depthBias(scene, scaled);
  if (settings.shading != 0) drawSurfaces(canvas, scene);
  if (settings.hiddenEdges && settings.edges && settings.shading != 0) drawHiddenEdges(canvas, scene);
  std::vector<std::vector<Segment>> silhouettes;
  if (settings.silhouettes && settings.shading != 0) silhouettes = silhouetteSegments(scene, scaled);
  drawLines(canvas, scene, silhouettes);
  return downSampled(canvas.buffer, width, height, s, settings.transparentBackground);
}

}  // namespace torv::render
