// Writing solved variables back into entities, with the tests that keep a
// solve from leaving a curve degenerate. m0, m1, … are an entity's variables.

#include <cmath>
#include <numbers>

#include "solve_steps.hpp"

namespace torv::kest::sketch {

namespace {

constexpr double kWriteTwoPi = 6.283185307179586;
// A sweep may pass a whole turn by this much and still be one.
constexpr double kSweepLimit = 6.283185308179586;
constexpr double kLeastWrittenSize = 1e-9;
constexpr double kLeastSweep = 1e-12;

const char* const kNoLength = "The constraints would leave a line with no length.";
const char* const kNoCircleRadius = "The constraints would leave a circle with no radius.";
const char* const kNoArcRadius = "The constraints would leave an arc with no radius.";
const char* const kArcInsideOut = "The constraints would turn an arc inside out.";
const char* const kNoEllipseSize = "The constraints would leave an ellipse with no size.";
const char* const kNoEllipticalArcSize = "The constraints would leave an elliptical arc with no size.";
const char* const kEllipticalArcInsideOut = "The constraints would turn an elliptical arc inside out.";
const char* const kSplinePointsMeet = "The constraints would put two of a spline's points in one place.";
const char* const kNoSplineLength = "The constraints would leave a spline with no length.";
// A point has no degeneracy of its own; a point that is not a number can only
// come from constraints that cannot be met.
const char* const kPointNotFinite = "The constraints cannot all be met at once.";

double normalised(double angle) {
  double r = std::fmod(angle, kWriteTwoPi);
  if (r < 0) r += kWriteTwoPi;
  if (r >= kWriteTwoPi) r = 0;
  return r;
}

bool finiteNumbers(std::initializer_list<double> numbers) {
  for (double x : numbers) {
    if (!std::isfinite(x)) return false;
  }
  return true;
}

bool isSize(double x) { return std::isfinite(x) && x >= kLeastWrittenSize; }

// Start normalised, end = start + sweep. A sweep just past a whole turn is
// written as exactly one turn: the geometry check would otherwise read
// 2π + d as a sliver of d.
bool writeSweep(double m3, double m4, double& start, double& end) {
  const double sweep = m4 - m3;
  if (!std::isfinite(m3) || !(sweep > kLeastSweep) || sweep > kSweepLimit) return false;
  start = normalised(m3);
  end = start + std::min(sweep, kWriteTwoPi);
  return true;
}

class Writer {
 public:
  explicit Writer(const double* m) : m_(m) {}

  const char* operator()(Point& g) const {
    if (!finiteNumbers({m_[0], m_[1]})) return kPointNotFinite;
    g.at = {m_[0], m_[1]};
    return nullptr;
  }
  const char* operator()(Line& g) const {
    if (!finiteNumbers({m_[0], m_[1], m_[2], m_[3]}) || !(std::hypot(m_[2] - m_[0], m_[3] - m_[1]) >= kLeastWrittenSize)) {
      return kNoLength;
    }
    g.start = {m_[0], m_[1]};
    g.end = {m_[2], m_[3]};
    return nullptr;
  }
  const char* operator()(Circle& g) const {
    if (!finiteNumbers({m_[0], m_[1]}) || !isSize(m_[2])) return kNoCircleRadius;
    g.center = {m_[0], m_[1]};
    g.radius = m_[2];
    return nullptr;
  }
  const char* operator()(Arc& g) const {
    if (!finiteNumbers({m_[0], m_[1]}) || !isSize(m_[2])) return kNoArcRadius;
    if (!writeSweep(m_[3], m_[4], g.start, g.end)) return kArcInsideOut;
    g.center = {m_[0], m_[1]};
    g.radius = m_[2];
    return nullptr;
  }
  const char* operator()(Ellipse& g) const {
    if (!finiteNumbers({m_[0], m_[1], m_[4]}) || !isSize(m_[2]) || !isSize(m_[3])) return kNoEllipseSize;
    g.center = {m_[0], m_[1]};
    g.radius_x = m_[2];
    g.radius_y = m_[3];
    g.rotation = normalised(m_[4]);
    return nullptr;
  }
  const char* operator()(EllipticalArc& g) const {
    if (!finiteNumbers({m_[0], m_[1], m_[4]}) || !isSize(m_[2]) || !isSize(m_[3])) return kNoEllipticalArcSize;
    if (!writeSweep(m_[5], m_[6], g.start, g.end)) return kEllipticalArcInsideOut;
    g.center = {m_[0], m_[1]};
    g.radius_x = m_[2];
    g.radius_y = m_[3];
    g.rotation = m_[4];
    return nullptr;
  }
  const char* operator()(Spline& g) const {
    if (g.points.empty()) return kNoSplineLength;
    double total = 0;
    for (std::size_t j = 0; j < g.points.size(); ++j) {
      const math::Vector2 p{m_[2 * j], m_[2 * j + 1]};
      if (!finiteNumbers({p.x, p.y})) return kNoSplineLength;
      if (j > 0) {
        const double step = math::distance(p, g.points[j - 1]);
        if (g.fit && step < kLeastWrittenSize) return kSplinePointsMeet;
        total += step;
      }
      g.points[j] = p;
    }
    if (!(total >= kLeastWrittenSize)) return kNoSplineLength;
    return nullptr;
  }

 private:
  const double* m_;
};

bool entityChanged(const System& system, const EntityRecord& e, std::int32_t first) {
  const std::int32_t count = variableCount(e.geometry);
  for (std::int32_t k = 0; k < count; ++k) {
    const auto i = static_cast<std::size_t>(first + k);
    if (!(system.values[i] == system.startValues[i])) return true;
  }
  return false;
}

// Writes one entity when its variables changed; the message of its first failed test, or null.
const char* writeChanged(const System& system, EntityRecord& e) {
  const std::int32_t first = system.firstVariable.at(e.id);
  if (!entityChanged(system, e, first)) return nullptr;
  return std::visit(Writer(system.values.data() + first), e.geometry);
}

}  // namespace

std::string applySolution(const System& system, Sketch& target) {
  if (&target != system.sketch) target.entities = system.sketch->entities;
  for (auto& e : target.entities) {
    if (const char* fault = writeChanged(system, e)) return fault;
  }
  return {};
}

std::string solutionFault(const System& system) {
  for (const auto& e : system.sketch->entities) {
    const std::int32_t first = system.firstVariable.at(e.id);
    if (!entityChanged(system, e, first)) continue;
    EntityRecord copy = e;
    if (const char* fault = std::visit(Writer(system.values.data() + first), copy.geometry)) return fault;
  }
  return {};
}

}  // namespace torv::kest::sketch
