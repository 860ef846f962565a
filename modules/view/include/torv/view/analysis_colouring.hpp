#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/math/vector.hpp"
#include "torv/render/scene.hpp"
#include "torv/view/analysis.hpp"

// Painting body meshes by a property of their surfaces: the meshes are split
// into flat-coloured bands. Nothing in the design changes.
namespace torv::kest::view {

// "none", "draft", "zebra", "curvature", "min_radius".
[[nodiscard]] std::string_view analysisWord(Analysis kind);
// "No Analysis", "Draft Analysis", "Zebra Stripes", "Curvature Map", "Minimum Radius".
[[nodiscard]] std::string_view analysisLabel(Analysis kind);

// An analysis's word exactly, case and all; anything else is refused (code 1).
[[nodiscard]] core::Result<Analysis> analysisNamed(std::string_view text);

// A copy of `geometry` whose uncoloured meshes are replaced by their bands.
// Only the curvature map reads `curvatureScale`; at 0 or below it becomes the
// largest vertex curvature of this geometry.
[[nodiscard]] render::SceneGeometry applyAnalysis(const render::SceneGeometry& geometry,
                                                  const AnalysisOptions& options, double curvatureScale);

// Per vertex, the tightest bending seen along its edges (1 / radius); all 0
// when the mesh has not one normal per vertex.
[[nodiscard]] std::vector<double> vertexCurvature(const render::SceneMesh& mesh);

// The mesh cut into bands by the ascending `thresholds`: band j holds values
// from threshold j-1 (inclusive) to threshold j (exclusive) and gets
// colours[j]. Only bands that received something come back, in band order.
[[nodiscard]] std::vector<render::SceneMesh> splitIntoBands(const render::SceneMesh& mesh,
                                                            const std::vector<double>& values,
                                                            const std::vector<double>& thresholds,
                                                            const std::vector<std::uint32_t>& colours);

// One corner of a polygon being cut into bands.
struct BandVertex {
  math::Vector3 position;
  math::Vector3 normal;
  double value = 0;
};
using BandPolygon = std::vector<BandVertex>;

// The point of the edge a-b where the value equals `threshold`.
[[nodiscard]] BandVertex interpolateAtValue(const BandVertex& a, const BandVertex& b, double threshold);
// The part of `polygon` whose value is at least (`keepAbove`) or at most the
// threshold; the threshold itself counts as kept.
[[nodiscard]] BandPolygon clipAtValue(const BandPolygon& polygon, double threshold, bool keepAbove);
// Appends the polygon as a fan; fewer than three corners add nothing.
void addBandPolygon(render::SceneMesh& band, const BandPolygon& polygon);

}  // namespace torv::kest::view
