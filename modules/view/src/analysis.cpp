/*
 * Paints uncoloured body meshes by a property of their surfaces. Each analysis turns mesh normals
 * or edge curvature into one value per vertex, plus ascending thresholds and one colour per band.
 * splitIntoBands clips every triangle at the thresholds it straddles and gathers the pieces into
 * one flat-coloured mesh per band. applyAnalysis copies the geometry, keeps meshes that already
 * have a colour, and replaces every other mesh with its bands. The name table backs the word,
 * label and parse lookups.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "torv/core/error.hpp"
#include "torv/view/analysis_colouring.hpp"

namespace torv::kest::view {
namespace {

using math::Vector3;
using render::SceneGeometry;
using render::SceneMesh;

struct AnalysisName {
  Analysis kind;
  std::string_view word;
  std::string_view label;
};

// analysisWord and analysisLabel search this table by kind and fall back to "none" and "No
// Analysis"; analysisNamed matches words exactly, so "Draft" is refused.
constexpr AnalysisName kAnalysisNames[] = {
    {Analysis::none, "none", "No Analysis"},
    {Analysis::draft, "draft", "Draft Analysis"},
    {Analysis::zebra, "zebra", "Zebra Stripes"},
    {Analysis::curvature, "curvature", "Curvature Map"},
    {Analysis::minRadius, "min_radius", "Minimum Radius"},
};

constexpr std::uint32_t kGrey = 0x9AA3AD;
constexpr std::uint32_t kBlue = 0x3B6FD4;
constexpr std::uint32_t kRed = 0xD64545;
constexpr std::uint32_t kGreen = 0x3DA35D;
constexpr std::uint32_t kZebraDark = 0x202428;
constexpr std::uint32_t kZebraLight = 0xF2F4F7;

// Unit length, or nothing when shorter than 1e-12.
std::optional<Vector3> unitOf(Vector3 v) {
  const double length = v.length();
  // Written as a negated comparison so that a NaN length also gives nothing.
  if (!(length > 1e-12)) return std::nullopt;
  return v / length;
}

Vector3 unitOr(Vector3 v, Vector3 fallback) { return unitOf(v).value_or(fallback); }

bool hasVertexNormals(const SceneMesh& mesh) { return mesh.normals.size() == mesh.positions.size(); }

Vector3 triangleNormal(Vector3 p0, Vector3 p1, Vector3 p2) {
  // A degenerate triangle yields the zero vector rather than a unit normal.
  return unitOr(math::cross(p1 - p0, p2 - p0), Vector3{0, 0, 0});
}

// Triangles use (and may reach past) the positions; only whole triples count.
bool tripleInRange(const SceneMesh& mesh, std::size_t t) {
  const std::size_t n = mesh.positions.size();
  return mesh.indices[t] < n && mesh.indices[t + 1] < n && mesh.indices[t + 2] < n;
}

// The mesh's own normals, or each vertex the normal of the last triangle using it.
std::vector<Vector3> normalsForAnalysis(const SceneMesh& mesh) {
  if (hasVertexNormals(mesh)) return mesh.normals;
  // A vertex shared by several triangles ends up with the normal of the last one listed, so on a
  // crease it takes one side's flat normal.
  std::vector<Vector3> normals(mesh.positions.size());
  for (std::size_t t = 0; t + 3 <= mesh.indices.size(); t += 3) {
    if (!tripleInRange(mesh, t)) continue;
    const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
    const Vector3 n = triangleNormal(mesh.positions[a], mesh.positions[b], mesh.positions[c]);
    normals[a] = normals[b] = normals[c] = n;
  }
  return normals;
}

double clampedDot(Vector3 a, Vector3 b) { return std::clamp(math::dot(a, b), -1.0, 1.0); }

struct Banding {
  std::vector<double> values;
  std::vector<double> thresholds;
  std::vector<std::uint32_t> colours;
};

Banding draftBands(const std::vector<Vector3>& normals, Vector3 d, double angle) {
  // The value is asin(n·d), the face's tilt away from parallel to the pull. For example, with
  // angle 0.0524 a wall with n perpendicular to d gives 0 and lands in the red middle band; a face
  // with n = d gives π/2 (green); one with n = -d gives -π/2 (blue).
  Banding b{{}, {-angle, angle}, {kBlue, kRed, kGreen}};
  for (const Vector3& n : normals) b.values.push_back(std::asin(clampedDot(n, d)));
  return b;
}

Banding zebraBands(const std::vector<Vector3>& normals, Vector3 d, std::int32_t stripes) {
  const int s = std::clamp(stripes, 2, 400);
  // A side vector perpendicular to d; when d is within about 25 degrees of ±z the cross product
  // would be short, so x is used instead.
  const Vector3 side = std::fabs(d.z) < 0.9 ? unitOr(math::cross(d, {0, 0, 1}), {0, 0, 0}) : Vector3{1, 0, 0};
  // An eye direction tilted off d, using side and d×side, so the stripes are measured against a
  // fixed off-axis view of the pull direction.
  const Vector3 eye = unitOr(d + 0.6 * side + 0.45 * math::cross(d, side), {0, 0, 0});
  Banding b;
  // acos lies in [0, π], so values run 0 to s. With s = 24, a normal 45 degrees from the eye gives
  // 6, band 6, dark. Thresholds 1 to s-1 make band j cover [j, j+1), and a value of exactly s
  // falls in band s-1.
  for (const Vector3& n : normals) b.values.push_back(std::acos(clampedDot(n, eye)) / std::numbers::pi * s);
  for (int i = 1; i < s; ++i) b.thresholds.push_back(i);
  for (int i = 0; i < s; ++i) b.colours.push_back(i % 2 == 0 ? kZebraDark : kZebraLight);
  return b;
}

// The first threshold separates flat (grey) from any bending; the rest halve the scale. With scale
// 2 they are 1e-7, 0.125, 0.25, 0.5, 1, and k = 0.3 falls in band 3 (0x6CBF4B). At a scale of 1e-9
// or less, everything is one grey band.
Banding curvatureBands(std::vector<double> values, double scale) {
  if (scale > 1e-9)
    return {std::move(values),
            {1e-7, scale / 16, scale / 8, scale / 4, scale / 2},
            {kGrey, kBlue, 0x35A7A1, 0x6CBF4B, 0xE8C53A, kRed}};
  return {std::move(values), {}, {kGrey}};
}

Banding minRadiusBands(std::vector<double> values, double radius) {
  // The factor just above 1 keeps a curvature of exactly 1/radius grey. With radius 2 the
  // threshold is about 0.5000005: k = 0.5 stays grey and k = 1 turns red. The 1e-9 floor avoids
  // dividing by zero.
  return {std::move(values), {1.000001 / std::max(1e-9, radius)}, {kGrey, kRed}};
}

double largestCurvature(const SceneGeometry& geometry) {
  double largest = 0;
  for (const SceneMesh& mesh : geometry.meshes) {
    // Coloured meshes are skipped here just as applyAnalysis leaves them untouched.
    if (mesh.hasColor) continue;
    for (double k : vertexCurvature(mesh)) largest = std::max(largest, k);
  }
  return largest;
}

// The band a value falls in: how many thresholds lie at or below it.
std::size_t bandOf(double value, const std::vector<double>& thresholds) {
  // upper_bound sends a value equal to a threshold into the band above, matching the inclusive
  // lower end of each band.
  return std::size_t(std::upper_bound(thresholds.begin(), thresholds.end(), value) - thresholds.begin());
}

}  // namespace

std::string_view analysisWord(Analysis kind) {
  for (const AnalysisName& a : kAnalysisNames)
    if (a.kind == kind) return a.word;
  return "none";
}

std::string_view analysisLabel(Analysis kind) {
  for (const AnalysisName& a : kAnalysisNames)
    if (a.kind == kind) return a.label;
  return "No Analysis";
}

core::Result<Analysis> analysisNamed(std::string_view text) {
  for (const AnalysisName& a : kAnalysisNames)
    if (text == a.word) return a.kind;
  return core::refused("There is no analysis \"" + std::string(text) +
                       "\" (there are: none, draft, zebra, curvature, min_radius).");
}

std::vector<double> vertexCurvature(const SceneMesh& mesh) {
  std::vector<double> k(mesh.positions.size(), 0.0);
  if (!hasVertexNormals(mesh)) return k;
  const std::size_t n = mesh.positions.size();
  // Skips out-of-range indices and zero-length or NaN edges. For unit normals, |Δn| / length
  // approximates 1 / radius: on a circle of radius 10, normals 0.1 rad apart differ by about 0.1
  // over a chord of about 1, giving 0.1.
  const auto edge = [&](std::uint32_t a, std::uint32_t b) {
    if (a >= n || b >= n) return;
    const double length = math::distance(mesh.positions[a], mesh.positions[b]);
    if (!(length > 1e-12)) return;
    const double bend = (mesh.normals[a] - mesh.normals[b]).length() / length;
    k[a] = std::max(k[a], bend);
    k[b] = std::max(k[b], bend);
  };
  // An edge shared by two triangles is visited twice; taking the maximum makes that harmless.
  for (std::size_t t = 0; t + 3 <= mesh.indices.size(); t += 3) {
    const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
    edge(a, b);
    edge(b, c);
    edge(c, a);
  }
  return k;
}

BandVertex interpolateAtValue(const BandVertex& a, const BandVertex& b, double threshold) {
  const double span = b.value - a.value;
  // When the ends have equal values, the midpoint is used instead of dividing by zero.
  const double t = std::fabs(span) <= 1e-300 ? 0.5 : (threshold - a.value) / span;
  const Vector3 normal = a.normal + (b.normal - a.normal) * t;
  // The blended normal is renormalised; if it collapses to zero length, it is kept as it is.
  return {a.position + (b.position - a.position) * t, unitOr(normal, normal), threshold};
}

BandPolygon clipAtValue(const BandPolygon& polygon, double threshold, bool keepAbove) {
  // Walks each edge a→b, wrapping from the last corner to the first, and keeps corners on the
  // chosen side plus the crossing points.
  const auto kept = [&](const BandVertex& v) { return keepAbove ? v.value >= threshold : v.value <= threshold; };
  BandPolygon out;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const BandVertex& a = polygon[i];
    const BandVertex& b = polygon[(i + 1) % polygon.size()];
    if (kept(a)) out.push_back(a);
    // A crossing: one end strictly on each side.
    const bool aOut = !kept(a), bOut = !kept(b);
    // An end lying exactly on the threshold is already kept as a corner, so interpolating there
    // would add a duplicate point.
    const bool crosses = (aOut != bOut) && a.value != threshold && b.value != threshold;
    if (crosses) out.push_back(interpolateAtValue(a, b, threshold));
  }
  return out;
}

void addBandPolygon(SceneMesh& band, const BandPolygon& polygon) {
  if (polygon.size() < 3) return;
  // Indices are offset by the positions already in the band, so pieces from many triangles share
  // one mesh.
  const auto first = std::uint32_t(band.positions.size());
  for (const BandVertex& v : polygon) {
    band.positions.push_back(v.position);
    band.normals.push_back(v.normal);
  }
  // A fan from the first corner: n corners give n-2 triangles. This works because clipping a
  // triangle by two value thresholds leaves a convex polygon.
  for (std::uint32_t i = 1; i + 1 < polygon.size(); ++i) {
    band.indices.push_back(first);
    band.indices.push_back(first + i);
    band.indices.push_back(first + i + 1);
  }
}

std::vector<SceneMesh> splitIntoBands(const SceneMesh& mesh, const std::vector<double>& values,
                                      const std::vector<double>& thresholds,
                                      const std::vector<std::uint32_t>& colours) {
  // Any size mismatch gives an empty result, so applyAnalysis adds nothing for that mesh.
  if (colours.empty() || colours.size() != thresholds.size() + 1 || values.size() != mesh.positions.size())
    return {};
  std::vector<SceneMesh> bands(colours.size());
  const bool ownNormals = hasVertexNormals(mesh);
  for (std::size_t t = 0; t + 3 <= mesh.indices.size(); t += 3) {
    // A single out-of-range triple discards the whole mesh, not just that triangle.
    if (!tripleInRange(mesh, t)) return {};
    const std::uint32_t ids[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
    const Vector3 flat = triangleNormal(mesh.positions[ids[0]], mesh.positions[ids[1]], mesh.positions[ids[2]]);
    BandPolygon triangle;
    for (std::uint32_t id : ids) triangle.push_back({mesh.positions[id], ownNormals ? mesh.normals[id] : flat, values[id]});
    // The lowest and highest corner values decide which bands the triangle touches; if both fall
    // in the same band, the whole triangle is copied.
    const auto [low, high] = std::minmax({values[ids[0]], values[ids[1]], values[ids[2]]});
    const std::size_t lowBand = bandOf(low, thresholds), highBand = bandOf(high, thresholds);
    if (lowBand == highBand) {
      addBandPolygon(bands[lowBand], triangle);
      continue;
    }
    // Band j keeps what lies at or above threshold j-1 and at or below threshold j. With
    // thresholds {-0.05, 0.05} and values -1, 0, 1, bands 0 to 2 each get a piece, and band 1 is
    // the strip between ±0.05.
    for (std::size_t j = lowBand; j <= highBand; ++j) {
      BandPolygon piece = triangle;
      if (j > 0) piece = clipAtValue(piece, thresholds[j - 1], true);
      if (j < thresholds.size()) piece = clipAtValue(piece, thresholds[j], false);
      addBandPolygon(bands[j], piece);
    }
  }
  std::vector<SceneMesh> out;
  for (std::size_t j = 0; j < bands.size(); ++j) {
    // Empty bands are dropped; colours are set only on the bands that remain, and the output stays
    // in band order.
    if (bands[j].indices.empty()) continue;
    bands[j].color = colours[j];
    bands[j].hasColor = true;
    out.push_back(std::move(bands[j]));
  }
  return out;
}

SceneGeometry applyAnalysis(const SceneGeometry& geometry, const AnalysisOptions& options, double curvatureScale) {
  // Starting from a copy keeps the edges and other members of the geometry unchanged.
  SceneGeometry out(geometry);
  if (options.kind == Analysis::none) return out;
  const Vector3 d = unitOr(options.direction, {0, 0, 1});
  // The scale is computed once over the whole geometry, so every mesh is coloured against the same
  // scale.
  if (options.kind == Analysis::curvature && !(curvatureScale > 0)) curvatureScale = largestCurvature(geometry);
  out.meshes.clear();
  for (const SceneMesh& mesh : geometry.meshes) {
    if (mesh.hasColor) {
      out.meshes.push_back(mesh);
      continue;
    }
    Banding b;
    switch (options.kind) {
      case Analysis::draft: b = draftBands(normalsForAnalysis(mesh), d, options.angle); break;
      case Analysis::zebra: b = zebraBands(normalsForAnalysis(mesh), d, options.stripes); break;
      case Analysis::curvature: b = curvatureBands(vertexCurvature(mesh), curvatureScale); break;
      case Analysis::minRadius: b = minRadiusBands(vertexCurvature(mesh), options.radius); break;
      case Analysis::none: break;
    }
    for (SceneMesh& band : splitIntoBands(mesh, b.values, b.thresholds, b.colours))
      out.meshes.push_back(std::move(band));
  }
  return out;
}

}  // namespace torv::kest::view
