/*
 * Renders a placed view as a shaded raster picture. shadeViewMeshing checks the view's bounds and
 * the resolution, then runs shaded on the design as withPosition gives it. shaded builds the
 * view's pieces, meshes each one into a single scene with its body's colour, and rasterizes the
 * scene with an orthographic camera along the view's eye direction. The picture covers the view's
 * sheet bounds plus a margin of one pixel.
 */
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "torv/drawing/view_services.hpp"
#include "torv/geom/tessellation.hpp"
#include "torv/math/view_camera.hpp"
#include "torv/model/design.hpp"
#include "torv/render/raster_view.hpp"
#include "torv/render/rasterizer.hpp"
#include "torv/render/scene.hpp"
#include "view/positioned_design.hpp"
#include "view/view_pieces.hpp"
#include "view/view_shading.hpp"

namespace torv::kest::drawing {
namespace {

constexpr std::uint32_t kCutFaceColour = 0xD8DCE2;
constexpr std::uint32_t kPlainColour = 0xAEB8C6;
// Neither side of the view itself exceeds this many pixels.
constexpr double kLongestSide = 4096;

std::string viewNamed(const std::string& name) { return "the view \"" + name + "\""; }

// The body's own colour, else its material's, else the plain grey.
std::uint32_t colourOf(const model::Design& design, std::uint64_t id) {
  const model::DesignBody* body = design.findBody(model::BodyId{id});
  if (body == nullptr) return kPlainColour;
  if (body->look.rgb) return *body->look.rgb;
  if (const model::Material* material = design.findMaterial(design.materialOfBody(body->id))) return material->colour;
  return kPlainColour;
}

// A piece the kernel cannot mesh is left out of the picture. Tiling a plate
// drilled a thousand times cuts its meshing from tens of seconds to a few
// (and lets one drilled ten thousand times mesh at all); the seams cannot
// show in a shaded picture, since the tiles cover the same plane.
std::shared_ptr<const render::SceneGeometry> meshOf(const detail::Piece& piece, detail::HoledFaces holedFaces) {
  geom::TessellationOptions options;
  options.relativeDeflection = 0.001;
  options.angle = 0.35;
  options.tileHoledFaces = holedFaces == detail::HoledFaces::tiled;
  core::Result<geom::Tessellation> made = core::refused("not meshed");
  try {
    made = geom::tessellateBody(piece.body, options);
  } catch (const std::exception&) {
    return nullptr;
  }
  if (core::isError(made)) return nullptr;
  auto geometry = std::make_shared<render::SceneGeometry>();
  for (const geom::FaceTriangles& face : core::valueOf(made).faces) {
    render::SceneMesh mesh;
    mesh.positions = face.points;
    mesh.normals = face.normals;
    for (const int index : face.triangles) mesh.indices.push_back(static_cast<std::uint32_t>(index));
    const auto f = static_cast<std::size_t>(face.face);
    // Faces a hatched cut made get their own colour; a face index past cutFaces counts as uncut.
    if (f < piece.cutFaces.size() && piece.cutFaces[f]) {
      mesh.color = kCutFaceColour;
      mesh.hasColor = true;
    }
    geometry->meshes.push_back(std::move(mesh));
  }
  return geometry;
}

render::RasterSettings shadingSettings() {
  render::RasterSettings settings;
  settings.shading = 2;
  settings.tone = 0;
  settings.specularPower = 0;
  settings.overrideEdgeColor = false;
  settings.overrideSilhouetteColor = false;
  settings.overrideHiddenColor = false;
  settings.edges = false;
  settings.silhouettes = false;
  settings.hiddenEdges = false;
  settings.opacity = 1.0;
  settings.background = 0xFFFFFF;
  settings.supersampling = 2;
  settings.transparentBackground = true;
  return settings;
}

std::int32_t pixelsAcross(double millimetres, double perMillimetre) {
  // Rounds up so the picture never falls short of its span, with one pixel as the least; 20.1 mm
  // at 10 per millimetre gives 202.
  const double pixels = std::ceil(millimetres * perMillimetre);
  return pixels > 1 ? static_cast<std::int32_t>(pixels) : 1;
}

core::Result<ShadedPicture> shaded(const model::Design& design, const PlacedView& view, double resolution,
                                   detail::HoledFaces holedFaces) {
  const ViewDefinition& definition = view.definition;
  auto made = detail::piecesFor(design, definition);
  if (core::isError(made)) return core::errorOf(made);
  const detail::ViewPieces& pieces = core::valueOf(made);

  const double scale = definition.scale;
  const math::Vector2 size = (view.bounds.max - view.bounds.min) * scale;
  // k is pixels per sheet millimetre: the requested resolution, lowered when the longer side would
  // exceed kLongestSide. A 200 by 100 mm view at resolution 10 keeps 10, since 4096 / 200 is
  // 20.48; at resolution 30 it drops to 20.48. The 1e-9 floor keeps a zero-sized view from
  // dividing by zero.
  const double k = std::min(kLongestSide / std::max({size.x, size.y, 1e-9}), resolution);
  ShadedPicture picture;
  // The margin is one pixel, 1/k mm, on every side.
  const math::Vector2 margin{1 / k, 1 / k};
  picture.lower = view.position + view.bounds.min * scale - margin;
  picture.upper = view.position + view.bounds.max * scale + margin;
  picture.width = pixelsAcross(picture.upper.x - picture.lower.x, k);
  picture.height = pixelsAcross(picture.upper.y - picture.lower.y, k);

  render::Scene3D scene;
  for (const detail::Piece& piece : pieces.pieces) {
    auto geometry = meshOf(piece, holedFaces);
    if (geometry == nullptr) continue;
    render::ScenePiece instance;
    instance.bodyId = piece.shownIndex;
    instance.color = colourOf(design, pieces.shown.bodyIds[piece.shownIndex]);
    instance.opacity = 1.0;
    instance.geometry = std::move(geometry);
    scene.pieces.push_back(std::move(instance));
  }
  // A view with no pieces, or whose every piece failed to mesh, is refused rather than returned as
  // a blank picture.
  if (scene.pieces.empty()) return core::refused(viewNamed(view.name) + " has nothing the kernel can mesh");

  math::ViewCamera camera;
  camera.eye = definition.toEye.normalized();
  camera.target = view.target;
  camera.up = definition.up.normalized();
  camera.perspective = false;
  // The picture's centre, taken back from sheet millimetres to view units relative to the view's
  // position; scale * k then turns view units into pixels.
  const math::Vector2 centre = ((picture.lower + picture.upper) * 0.5 - view.position) / scale;
  const render::RasterView raster(camera, centre.x, centre.y, scale * k, picture.width * 0.5, picture.height * 0.5);
  render::RasterImage image = render::rasterize(scene, raster, picture.width, picture.height, shadingSettings());
  // The size is taken from the returned image, so the picture reports what the rasterizer actually
  // produced.
  picture.width = image.width;
  picture.height = image.height;
  picture.pixels = std::move(image.pixels);
  return picture;
}

}  // namespace

namespace detail {

core::Result<ShadedPicture> shadeViewMeshing(const model::Design& design, const PlacedView& view, double resolution,
                                             HoledFaces holedFaces) {
  // Bounds with min above max are empty, and are refused before any meshing; a NaN resolution also
  // fails the next test.
  if (view.bounds.min.x > view.bounds.max.x || view.bounds.min.y > view.bounds.max.y) {
    return core::refused(viewNamed(view.name) + " shows nothing to shade");
  }
  if (!(resolution > 0)) return core::refused("a shaded picture has a resolution above nothing");
  // An exception thrown while positioning or shading becomes a refusal that carries its message.
  try {
    return detail::withPosition<ShadedPicture>(
        design, view.definition,
        [&](const model::Design& positioned) { return shaded(positioned, view, resolution, holedFaces); });
  } catch (const std::exception& error) {
    return core::refused("the view cannot be shaded: " + std::string(error.what()));
  }
}

}  // namespace detail

// This entry always meshes holed faces tile by tile.
core::Result<ShadedPicture> shadeView(const model::Design& design, const PlacedView& view, double resolution) {
  return detail::shadeViewMeshing(design, view, resolution, detail::HoledFaces::tiled);
}

}  // namespace torv::kest::drawing
