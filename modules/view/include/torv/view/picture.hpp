#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "torv/core/result.hpp"
#include "torv/math/view_camera.hpp"
#include "torv/model/design.hpp"
#include "torv/render/rasterizer.hpp"
#include "torv/render/scene.hpp"
#include "torv/view/image_options.hpp"

// Pictures of a design drawn without a GPU, and their PNG and JPEG files.
namespace torv::kest::view {

// A camera fitted to a scene: the picture's middle in the camera's view
// coordinates (mm) and its pixels per millimetre.
struct FittedView {
  math::ViewCamera camera;
  double centerX = 0;
  double centerY = 0;
  double scale = 1;
};

// Frames every point of the scene in parallel projection with `margin`
// (0 to 0.45 of the picture) free each side.
[[nodiscard]] FittedView fitView(const render::Scene3D& scene, const math::ViewCamera& camera, std::int32_t width,
                                 std::int32_t height, double margin);

// Refuses (code 1) a size outside 16 to 8192 each way, an unknown view, a
// design with nothing to show, or too little memory.
[[nodiscard]] core::Result<render::RasterImage> renderImage(const model::Design& design, const ImageOptions& options);

// An 8-bit RGBA PNG; empty when encoding failed.
[[nodiscard]] std::string encodePng(const render::RasterImage& image);
// Flattened onto `background` (0xRRGGBB); quality clamped to 1..100. Empty
// when encoding failed.
[[nodiscard]] std::string encodeJpeg(const render::RasterImage& image, std::int32_t quality,
                                     std::uint32_t background);

// Renders into a .png, .jpg or .jpeg file by the name's extension. Refusals
// leave the file system untouched; a failed write (code 6) leaves an existing
// file as it was.
[[nodiscard]] core::Result<bool> writeImage(const model::Design& design, const std::filesystem::path& path,
                                            const ImageOptions& options);

}  // namespace torv::kest::view
