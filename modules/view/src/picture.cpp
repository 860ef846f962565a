/*
 * Renders a design into an in-memory raster and encodes it as PNG or JPEG. renderImage checks the
 * size and view; renderChecked then builds the scene, derives raster settings from the style, fits
 * a parallel camera to the scene's projected extent and rasterizes. encodePng assembles the PNG
 * itself with zlib, while encodeJpeg flattens alpha onto the background and uses stb. writeImage
 * chooses the format by extension and validates all options before rendering, so refusals touch no
 * file.
 */
#include "torv/view/picture.hpp"

#include <stb/stb_image_write.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "torv/core/error.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/core/number_text.hpp"
#include "torv/core/platform.hpp"
#include "torv/render/raster_view.hpp"
#include "torv/view/picture_names.hpp"
#include "torv/view/scene_building.hpp"

namespace torv::kest::view {
namespace {

using core::refused;
using render::RasterImage;
using render::RasterSettings;

constexpr std::uint32_t kDarkEdges = 0x20242C;
constexpr std::uint32_t kLightEdges = 0xD8DEE9;

bool sizeAllowed(std::int32_t n) { return n >= 16 && n <= 8192; }

// These settings amount to shaded-with-edges; applyStyle changes only a few of them, so
// Style::shadedEdges uses them as they are.
RasterSettings startingSettings(const ImageOptions& options) {
  RasterSettings s;
  s.shading = 2;
  s.tone = 0;
  s.flatShading = false;
  s.specularPower = 0;
  s.overrideEdgeColor = s.overrideSilhouetteColor = s.overrideHiddenColor = false;
  s.hiddenEdges = false;
  s.hiddenDash = 2;
  s.edgesOnTop = false;
  s.edges = true;
  s.silhouettes = true;
  s.silhouetteWidth = 2;
  s.opacity = 1.0;
  s.background = options.background;
  s.edgeDarkening = 0.35;
  s.supersampling = 2;
  s.transparentBackground = options.transparent;
  return s;
}

// Hidden-line and wireframe styles draw body edges against the background.
void colourBodyEdges(render::Scene3D& scene, std::uint32_t background) {
  // Rec. 601 luma weights. A white background gives 255, so edges are dark; 0x202020 gives 32, so
  // edges are light.
  const std::uint32_t r = (background >> 16) & 0xFF, g = (background >> 8) & 0xFF, b = background & 0xFF;
  const std::uint32_t luminance = (299 * r + 587 * g + 114 * b) / 1000;
  const std::uint32_t colour = luminance < 128 ? kLightEdges : kDarkEdges;
  for (render::ScenePiece& piece : scene.pieces)
    if (piece.geometry && !piece.geometry->meshes.empty() && !piece.geometry->edges.empty())
      piece.edgeColor = colour;
}

void applyStyle(Style style, RasterSettings& s, render::Scene3D& scene, std::uint32_t background) {
  bool recolour = false;
  switch (style) {
    case Style::shaded: s.edges = false; break;
    case Style::shadedEdges: break;
    case Style::hidden:
      s.shading = 1;
      recolour = true;
      break;
    case Style::wireframe:
      s.shading = 0;
      s.silhouettes = false;
      recolour = true;
      break;
    case Style::shadedHiddenEdges: s.hiddenEdges = true; break;
    case Style::wireframeHiddenDashed:
      s.shading = 1;
      s.hiddenEdges = true;
      recolour = true;
      break;
  }
  // This recolouring changes the scene itself, so it has to happen before rasterize reads the
  // scene.
  if (recolour) colourBodyEdges(scene, background);
}

std::string sizeText(std::int32_t width, std::int32_t height) {
  return core::integerText(width) + " x " + core::integerText(height);
}

core::Result<RasterImage> renderChecked(const model::Design& design, const ImageOptions& options,
                                        const math::ViewCamera& camera) {
  // A fresh scene is built for each picture; its report is not needed.
  render::Scene3D scene = buildScene(design, options.scene, nullptr);
  if (scene.pieces.empty())
    return refused("There is nothing to show: the design has no visible body and no sketch curve.");
  RasterSettings settings = startingSettings(options);
  applyStyle(options.style, settings, scene, options.background);
  const FittedView fitted = fitView(scene, camera, options.width, options.height, options.margin);
  // The fitted centre is placed at the middle of the picture, at half its width and height.
  const render::RasterView view(fitted.camera, fitted.centerX, fitted.centerY, fitted.scale, options.width * 0.5,
                                options.height * 0.5);
  return render::rasterize(scene, view, options.width, options.height, settings);
}

// Lower-case extension of the whole file name; a name that only begins with "." has none.
std::string extensionOf(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const std::size_t dot = name.rfind('.');
  // A name such as ".png" has no extension, so writeImage refuses it. Only ASCII letters are
  // lowered.
  if (dot == std::string::npos || dot == 0) return {};
  std::string ext = name.substr(dot);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return ext;
}

void putBigEndian(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
}

// The PNG chunk layout: the length counts only the data, and the CRC covers the type and data,
// which is why start is taken after the length is written.
void putChunk(std::string& out, const char* type, const std::string& data) {
  putBigEndian(out, std::uint32_t(data.size()));
  const std::size_t start = out.size();
  out.append(type, 4);
  out += data;
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  putBigEndian(out, std::uint32_t(crc32(0L, bytes, uInt(out.size() - start))));
}

// stb's writer hands its output over in chunks.
void appendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
}

std::uint8_t blended(std::uint32_t channel, std::uint32_t background, double alpha) {
  // Example: alpha 0.5, channel 200 on background 255 gives 227.5, which lround rounds to 228.
  return std::uint8_t(std::lround((1 - alpha) * background + channel * alpha));
}

}  // namespace

FittedView fitView(const render::Scene3D& scene, const math::ViewCamera& camera, std::int32_t width,
                   std::int32_t height, double margin) {
  const math::Matrix4 view = camera.viewMatrix();
  // Infinite starting bounds let the first point set all four; if no point is seen, minX stays
  // above maxX.
  double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
  const auto take = [&](math::Vector3 p) {
    const math::Vector3 v = view.transformPoint(p);
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
    minY = std::min(minY, v.y);
    maxY = std::max(maxY, v.y);
  };
  for (const render::ScenePiece& piece : scene.pieces) {
    if (!piece.geometry) continue;
    for (const render::SceneMesh& m : piece.geometry->meshes)
      for (math::Vector3 p : m.positions) take(p);
    for (const render::Polyline& line : piece.geometry->edges)
      for (math::Vector3 p : line) take(p);
    for (const render::Polyline& line : piece.geometry->curves)
      for (math::Vector3 p : line) take(p);
  }
  // With no points, the view is centred on 0,0 at min(width, height)/100 pixels per mm; for 1200 x
  // 800, that is 8.
  FittedView fitted{camera, 0, 0, std::min(width, height) / 100.0};
  if (minX > maxX) return fitted;
  const double m = std::clamp(margin, 0.0, 0.45);
  fitted.centerX = (minX + maxX) / 2;
  fitted.centerY = (minY + maxY) / 2;
  // The tighter axis decides. For 1200 x 800 with margin 0.06, 88% of each side is usable: an
  // extent of 100 x 50 mm gives 800·0.88/50 = 14.08 and 1200·0.88/100 = 10.56, so 10.56 is used.
  // The 1e-9 floor covers an extent with no width or no height.
  fitted.scale = std::min(height * (1 - 2 * m) / std::max(1e-9, maxY - minY),
                          width * (1 - 2 * m) / std::max(1e-9, maxX - minX));
  return fitted;
}

core::Result<RasterImage> renderImage(const model::Design& design, const ImageOptions& options) {
  if (!sizeAllowed(options.width) || !sizeAllowed(options.height))
    return refused("An image is from 16 to 8192 pixels each way, not " + sizeText(options.width, options.height) +
                   ".");
  const core::Result<math::ViewCamera> camera = cameraNamed(options.view);
  if (core::isError(camera)) return core::errorOf(camera);
  try {
    return renderChecked(design, options, core::valueOf(camera));
  } catch (const std::bad_alloc&) {
    return refused("There is not enough memory for a picture of " + sizeText(options.width, options.height) + ".");
  }
}

std::string encodePng(const RasterImage& image) {
  // The size check ensures that the loop below stays within the pixel array.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != std::size_t(image.width) * std::size_t(image.height))
    return {};
  std::string rows;
  rows.reserve((std::size_t(image.width) * 4 + 1) * std::size_t(image.height));
  for (std::int32_t y = 0; y < image.height; ++y) {
    rows.push_back(0);  // filter type 0: the row as it is
    for (std::int32_t x = 0; x < image.width; ++x) {
      // Pixels are read as 0xAARRGGBB and written out as R, G, B, A bytes.
      const std::uint32_t p = image.pixels[std::size_t(y) * std::size_t(image.width) + std::size_t(x)];
      rows.push_back(char((p >> 16) & 0xFF));
      rows.push_back(char((p >> 8) & 0xFF));
      rows.push_back(char(p & 0xFF));
      rows.push_back(char((p >> 24) & 0xFF));
    }
  }
  // compressBound gives the worst case; compress2 then lowers packedSize to the real length.
  uLongf packedSize = compressBound(uLong(rows.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                uLong(rows.size()), 6) != Z_OK)
    return {};
  packed.resize(packedSize);

  std::string header;
  putBigEndian(header, std::uint32_t(image.width));
  putBigEndian(header, std::uint32_t(image.height));
  header += std::string{char(8), char(6), char(0), char(0), char(0)};  // 8 bits, RGBA, deflate, no filter set, no interlace
  std::string out("\x89PNG\r\n\x1a\n", 8);
  putChunk(out, "IHDR", header);
  putChunk(out, "IDAT", packed);
  putChunk(out, "IEND", {});
  return out;
}

std::string encodeJpeg(const RasterImage& image, std::int32_t quality, std::uint32_t background) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != std::size_t(image.width) * std::size_t(image.height))
    return {};
  std::string rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (std::uint32_t p : image.pixels) {
    // The alpha is the top byte; a fully transparent pixel becomes pure background.
    const double alpha = ((p >> 24) & 0xFF) / 255.0;
    for (int shift : {16, 8, 0})
      rgb.push_back(char(blended((p >> shift) & 0xFF, (background >> shift) & 0xFF, alpha)));
  }
  std::string out;
  // stb may call appendBytes several times; a zero return means failure, and any partial output is
  // discarded.
  if (!stbi_write_jpg_to_func(appendBytes, &out, image.width, image.height, 3, rgb.data(),
                              std::clamp(quality, 1, 100)))
    out.clear();
  return out;
}

core::Result<bool> writeImage(const model::Design& design, const std::filesystem::path& path,
                              const ImageOptions& options) {
  const std::string ext = extensionOf(path);
  bool jpeg = false;
  if (ext == ".jpg" || ext == ".jpeg") {
    if (options.transparent) return refused("A JPEG has no transparency: write the picture as a .png.");
    jpeg = true;
  } else if (ext != ".png") {
    return refused("A picture is written as .png, .jpg or .jpeg: name the file so.");
  }
  // Quality is checked whatever the format, so a PNG request with quality 0 is refused too.
  if (options.quality < 1 || options.quality > 100) return refused("A JPEG's quality is from 1 to 100.");
  const core::Result<RasterImage> image = renderImage(design, options);
  if (core::isError(image)) return core::errorOf(image);
  const std::string bytes = jpeg ? encodeJpeg(core::valueOf(image), options.quality, options.background)
                                 : encodePng(core::valueOf(image));
  // Written beside the target and moved over it, so a failure keeps the old picture.
  if (bytes.empty() || core::platform::replaceWhole(path, bytes, ".part"))
    return core::Error(core::code::writeFailed,
                       "The image could not be written to " + core::platform::pathText(path) + ".");
  return true;
}

}  // namespace torv::kest::view
