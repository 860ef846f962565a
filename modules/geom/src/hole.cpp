#include "torv/geom/hole.hpp"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "torv/geom/frame.hpp"
#include "torv/geom/profile.hpp"
#include "torv/geom/revolve.hpp"

namespace torv::geom {
namespace {

// Sizes below this are nothing; angles must keep this far from 0 and pi.
constexpr double kLeast = 1e-9;
constexpr double kHoleAngleMargin = 1e-6;
constexpr int kSideFace = 3;

// The half profile: (distance from the axis, depth along the direction), and
// the role of the segment that ends at each point after the first.
struct HalfProfile {
  std::vector<math::Vector2> points{{0, 0}};
  std::vector<HoleFace> roles;
  void to(double u, double v, HoleFace role) {
    points.push_back({u, v});
    roles.push_back(role);
  }
};

bool isAbove(double value, double least) { return std::isfinite(value) && value > least; }

bool isOpenAngle(double a) { return a > kHoleAngleMargin && a < std::numbers::pi - kHoleAngleMargin; }

// The first fault of the counterbore or countersink, drawing its points when there is none.
std::optional<std::string> drawTop(const HoleSpec& s, double r, HalfProfile& p) {
  if (s.kind == HoleKind::counterbore) {
    const double R = s.counterboreDiameter * 0.5, c = s.counterboreDepth;
    // An infinite counterbore is no counterbore either.
    if (!(R > r + kLeast) || !std::isfinite(R)) return "the counterbore must be wider than the hole";
    if (!(c > kLeast)) return "the counterbore's depth must be more than zero";
    if (!(c < s.depth - kLeast)) return "the counterbore must be shallower than the hole";
    p.to(R, 0, HoleFace::top);
    p.to(R, c, HoleFace::counterbore);
    p.to(r, c, HoleFace::counterboreFloor);
  } else if (s.kind == HoleKind::countersink) {
    const double R = s.countersinkDiameter * 0.5, a = s.countersinkAngle;
    if (!(R > r + kLeast)) return "the countersink must be wider than the hole";
    if (!isOpenAngle(a)) return "the countersink's angle must be between zero and 180 degrees";
    const double sink = (R - r) / std::tan(a * 0.5);
    if (!(s.depth - kLeast > sink)) return "the countersink must be shallower than the hole";
    p.to(R, 0, HoleFace::top);
    p.to(r, sink, HoleFace::countersink);
  } else {
    p.to(r, 0, HoleFace::top);
  }
  return std::nullopt;
}

// x across the profile plane, the hole's direction F along it.
Frame holeFrame(const math::Vector3& top, const math::Vector3& f) {
  const math::Vector3 reference = std::abs(f.x) < 0.9 ? math::Vector3{1, 0, 0} : math::Vector3{0, 1, 0};
  const math::Vector3 d = reference - f * math::dot(reference, f);
  const math::Vector3 x = d / d.length();
  return Frame{top, math::cross(x, f), x};
}

std::vector<HoleFace> faceRoles(const ProfileSweep& sweep, const std::vector<HoleFace>& roles) {
  std::vector<HoleFace> out(sweep.faces.size(), HoleFace::none);
  for (size_t i = 0; i < sweep.faces.size(); ++i) {
    const FaceOrigin& o = sweep.faces[i];
    if (o.kind == kSideFace && o.piece >= 0 && o.piece < static_cast<int>(roles.size())) out[i] = roles[o.piece];
  }
  return out;
}

}  // namespace

core::Result<HoleTool> makeHoleTool(const math::Vector3& top, const math::Vector3& direction, const HoleSpec& spec) {
  const auto refuse = [](std::string message) -> core::Result<HoleTool> { return core::refused(std::move(message)); };
  const double length = direction.length();
  // A direction that is not finite points nowhere.
  if (!(length > 1e-12) || !std::isfinite(length)) return refuse("a hole needs a direction");
  if (!math::isFinite(top)) return refuse("the hole's position is not a number");
  if (!isAbove(spec.diameter, kLeast)) return refuse("the hole's diameter must be more than zero");
  if (!isAbove(spec.depth, kLeast)) return refuse("the hole's depth must be more than zero");
  if (spec.pointAngle != 0 && !isOpenAngle(spec.pointAngle)) {
    return refuse("the drill point's angle must be between zero and 180 degrees");
  }
  const double r = spec.diameter * 0.5;
  HalfProfile profile;
  if (auto fault = drawTop(spec, r, profile)) return refuse(std::move(*fault));
  profile.to(r, spec.depth, HoleFace::bore);
  const double tip = spec.pointAngle == 0 ? spec.depth : spec.depth + r / std::tan(spec.pointAngle * 0.5);
  profile.to(0, tip, HoleFace::bottom);
  profile.roles.push_back(HoleFace::none);  // the closing segment on the axis
  const math::Vector3 f = direction / length;
  ProfileLoop loop;
  loop.points = profile.points;
  auto sweep = makeRevolvedTraced(holeFrame(top, f), {loop}, top, f, 0, 2 * std::numbers::pi, true);
  if (core::isError(sweep)) return core::errorOf(sweep);
  const ProfileSweep& made = core::valueOf(sweep);
  return HoleTool{made.body, faceRoles(made, profile.roles)};
}

}  // namespace torv::geom
