/*
 * Builds engine dimension entities from dimension records. buildDimension reflects angles for
 * mirrored records and lets placePoints choose a subtype and defining points from the record's
 * kind and its arc and radial flags. It then layers values in order: the named style's defaults,
 * then the record's own text and rotations, then, for compact records, its stored sizes. Angular,
 * arc and linear cases need geometry to decide which points go where. The place helpers and
 * classifyLinearDimension do this, using the angle utilities at the end.
 */
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "dxf_assembled.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/dimension.hpp"

// DIMENSION, ARC_DIMENSION and LARGE_RADIAL_DIMENSION: the file's type
// number and up to seven points become the engine's subtype and points.
namespace torv::io::dxf {
namespace {

constexpr double kDimRadiansPerDegree = 0.017453292519943295;
constexpr double kDimPi = std::numbers::pi;
constexpr double kDimTwoPi = 2 * std::numbers::pi;

// Reduced into [0, period).
double reduced(double value, double period) {
  // fmod keeps the value's sign, so negatives are lifted by one period. A tiny negative can round
  // up to the period itself, which is returned as 0, so reduced(-1e-20, 180) gives 0.
  double r = std::fmod(value, period);
  if (r < 0) r += period;
  return r >= period ? 0 : r;
}

math::Vector2 midpoint(math::Vector2 a, math::Vector2 b) { return (a + b) * 0.5; }

struct Placement {
  std::uint8_t subType = 0;
  math::Vector2 def1, def2, dimLine, extra, secondExtra;
  std::optional<std::array<math::Vector2, 4>> angularLines;
};

// The arc length dimension's extension points, nearer the start angle first.
void placeArcDimension(const DimensionRecord& r, Placement& p) {
  p.subType = 6;
  p.def1 = r.p15;
  p.dimLine = r.p10;
  bool p14First = false;
  if (r.arcAnglesDiffer) {
    // remainder puts each angular distance from the start angle in [-pi, pi]. The point whose
    // direction from P15 is nearer the start angle, either way round, becomes def2. With equal
    // angles, P13 stays first.
    const double wA = std::remainder(directionAngle(r.p13 - r.p15) - r.arcStart, kDimTwoPi);
    const double wB = std::remainder(directionAngle(r.p14 - r.p15) - r.arcStart, kDimTwoPi);
    p14First = std::fabs(wB) < std::fabs(wA);
  }
  p.def2 = p14First ? r.p14 : r.p13;
  p.extra = p14First ? r.p13 : r.p14;
}

// Two lines, P13-P14 and P15-P10, meeting at a vertex; the arc point P16
// picks which pair of rays the angle spans.
void placeTwoLineAngular(const DimensionRecord& r, Placement& p) {
  const math::Vector2 dA = r.p14 - r.p13;
  const math::Vector2 dB = r.p10 - r.p15;
  const double c = cross(dA, dB);
  // The vertex is where the two lines cross, found by the cross-product formula. Nearly parallel
  // lines fall back to P13.
  const math::Vector2 vertex = std::fabs(c) >= 1e-12 ? r.p13 + dA * (cross(r.p15 - r.p13, dB) / c) : r.p13;
  const math::Vector2 r1 = fartherPoint(vertex, r.p13, r.p14);
  const math::Vector2 r2 = fartherPoint(vertex, r.p15, r.p10);
  // Lengths are floored at 1e-9 so the divisions below never divide by zero.
  const double l1 = std::max(distance(vertex, r1), 1e-9);
  const double l2 = std::max(distance(vertex, r2), 1e-9);
  const math::Vector2 u1 = (r1 - vertex) / l1;
  const math::Vector2 u2 = (r2 - vertex) / l2;
  const double arcAngle = directionAngle(r.p16 - vertex);
  p.subType = 3;
  p.def1 = vertex;
  p.extra = vertex;
  p.dimLine = r.p16;
  p.def2 = r1;
  p.secondExtra = r2;
  constexpr double kSigns[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  // Each sign pair flips one or both rays, and the first pair whose smaller sweep (at most pi)
  // holds the direction to P16 gives the endpoints. Lines along +x and +y with P16 at (-1, -1)
  // match only at (-1, -1), giving (-l1, 0) and (0, -l2). If no pair matches, the farther
  // endpoints stay.
  for (const auto& sign : kSigns) {
    const double g1 = directionAngle(u1 * sign[0]);
    const double g2 = directionAngle(u2 * sign[1]);
    double sweep = g2 - g1;
    if (sweep < 0) sweep += kDimTwoPi;
    double start = g1;
    if (sweep > kDimPi) {
      sweep = kDimTwoPi - sweep;
      start = g2;
    }
    double along = arcAngle - start;
    if (along < 0) along += kDimTwoPi;
    if (along <= sweep + 1e-9) {
      p.def2 = vertex + u1 * (sign[0] * l1);
      p.secondExtra = vertex + u2 * (sign[1] * l2);
      break;
    }
  }
  // The four line points are kept as read, alongside the chosen rays.
  p.angularLines = std::array<math::Vector2, 4>{r.p13, r.p14, r.p15, r.p10};
}

// Maps a compact record's kind to the engine subtype; unlisted kinds give 0.
std::uint8_t compactSubType(std::int32_t kind) {
  switch (kind) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 4;
    case 4: return 2;
    case 6: return 5;
    case 8: return 6;
    default: return 0;
  }
}

Placement placePoints(const DimensionRecord& r, bool compact, double a50) {
  Placement p;
  p.def1 = r.p13;
  p.def2 = r.p14;
  p.dimLine = r.p10;
  // The low four flag bits are the kind. Arc and large radial records take precedence over compact
  // ones, and compact ones over the kind. Kind 0 and kinds above 6 fall to the linear case, which
  // may move dimLine.
  const std::int32_t kind = r.flags & 15;
  if (r.arc) {
    placeArcDimension(r, p);
  } else if (r.largeRadial) {
    // The aggregate order is subtype, def1, def2, dimLine, extra, secondExtra, then the angular
    // lines.
    p = Placement{2, r.p10, r.p15, r.p15, {}, {}, {}};
  } else if (compact) {
    p = Placement{compactSubType(kind), r.p13, r.p14, r.p10, r.p15, r.p16, {}};
  } else if (kind == 1) {
    p.subType = 1;
  } else if (kind == 2) {
    placeTwoLineAngular(r, p);
  } else if (kind == 3) {
    p = Placement{4, midpoint(r.p10, r.p15), r.p15, r.p15, {}, {}, {}};
  } else if (kind == 4) {
    p = Placement{2, r.p10, r.p15, r.p15, {}, {}, {}};
  } else if (kind == 5) {
    p = Placement{3, r.p15, r.p13, r.p10, r.p15, r.p14, {}};
  } else if (kind == 6) {
    p = Placement{5, r.p13, r.p14, r.p14, r.p10, {}, {}};
  } else {
    // Gives subtype 1 when the rotation follows the measured points and 0 otherwise. Without a 50
    // angle the rotation is 0.
    p.subType = classifyLinearDimension(r.p13, r.p14, p.dimLine, r.has50 ? a50 : 0) ? 1 : 0;
  }
  return p;
}

// The inspection frame's "shape|label|rate"; nothing unless the shape is a
// 32-bit number.
void readInspection(engine::DimensionEntity& dimension, const std::string& text) {
  // Needs two bars. "2|A|1:1" gives shape 2, label A and rate 1:1, and the rate keeps any later
  // bars.
  const std::size_t first = text.find('|');
  if (first == std::string::npos) return;
  const std::size_t second = text.find('|', first + 1);
  if (second == std::string::npos) return;
  const std::string shape = text.substr(0, first);
  errno = 0;
  char* end = nullptr;
  const long long number = std::strtoll(shape.c_str(), &end, 10);
  if (end == shape.c_str() || errno == ERANGE || number < INT32_MIN || number > INT32_MAX) return;
  dimension.inspectShape = static_cast<std::int32_t>(number);
  dimension.inspectLabel = text.substr(first + 1, second - first - 1);
  dimension.inspectRate = text.substr(second + 1);
}

void applyCompactSizes(engine::DimensionEntity& dimension, const DimensionRecord& r) {
  // Text height is taken as given, since compact records have it positive; the other sizes are
  // taken only when positive.
  dimension.textHeight = r.real140;
  if (r.real41 > 0) dimension.arrowSize = r.real41;
  if (r.real44 > 0) dimension.extGap = r.real44;
  if (r.real45 > 0) dimension.extExtension = r.real45;
  // A subtype 2 record with attachment 1 is jogged at P16.
  if (dimension.subType == 2 && r.attachment == 1) {
    dimension.jogged = true;
    dimension.jogCenter = r.p16;
  }
  readInspection(dimension, r.t4);
}

bool awayFromAxes(double degrees) {
  // True when the angle in degrees, folded into [0, 180), is not within 1e-6 of 0, 90 or 180.
  const double a = reduced(degrees, 180.0);
  return std::fabs(a) > 1e-6 && std::fabs(a - 90) > 1e-6 && std::fabs(a - 180) > 1e-6;
}

}  // namespace

bool sameLineDirection(double a, double b) noexcept {
  // Directions are compared without orientation. Both fold into [0, pi) and match when nearly
  // equal or nearly pi apart, so 1e-7 and pi - 1e-7 match.
  const double difference = std::fabs(reduced(a, kDimPi) - reduced(b, kDimPi));
  return difference < 1e-6 || difference > kDimPi - 1e-6;
}

math::Vector2 fartherPoint(math::Vector2 reference, math::Vector2 a, math::Vector2 b) noexcept {
  const math::Vector2 da = a - reference;
  const math::Vector2 db = b - reference;
  // Ties go to a.
  return dot(da, da) >= dot(db, db) ? a : b;
}

double directionAngle(math::Vector2 vector) noexcept {
  const double angle = std::atan2(vector.y, vector.x);
  // atan2 gives (-pi, pi], and negatives are lifted into [0, 2 pi).
  return angle < 0 ? angle + kDimTwoPi : angle;
}

bool classifyLinearDimension(math::Vector2 p13, math::Vector2 p14, math::Vector2& dimLine, double angleDegrees) {
  const double a = angleDegrees * kDimRadiansPerDegree;
  const double folded = reduced(a, kDimPi);
  const bool horizontal = folded < 1e-6 || folded > kDimPi - 1e-6;
  const bool vertical = std::fabs(folded - kDimPi / 2) < 1e-6;
  // A rotation off both axes is aligned when the points run along it and are not coincident.
  if (!horizontal && !vertical) {
    const math::Vector2 d = p14 - p13;
    return d.length() > 1e-12 && sameLineDirection(a, std::atan2(d.y, d.x));
  }
  // On an axis the result is false. A horizontal rotation whose dimension line lies more sideways
  // than up or down from the midpoint gets its x moved to the midpoint's. A vertical one whose
  // offset is at least as vertical gets its y moved instead.
  const math::Vector2 middle = midpoint(p13, p14);
  const double dx = dimLine.x - middle.x;
  const double dy = dimLine.y - middle.y;
  if (horizontal && std::fabs(dy) < std::fabs(dx)) dimLine.x = middle.x;
  if (vertical && std::fabs(dy) >= std::fabs(dx)) dimLine.y = middle.y;
  return false;
}

void applyDimStyleDefaults(engine::DimensionEntity& dimension, const engine::DimStyle& style) {
  dimension.dimStyleName = style.name;
  dimension.textHeight = style.textHeight;
  dimension.arrowSize = style.arrowSize;
  dimension.extGap = style.extGap;
  dimension.extExtension = style.extExtension;
}

std::unique_ptr<engine::DimensionEntity> buildDimension(const DimensionRecord& r, const engine::DimStyleTable* styles) {
  // A mirrored record reflects its 50 and 53 angles in degrees, so 30 becomes 150.
  const double a50 = r.mirrored ? 180 - r.a50 : r.a50;
  const double a53 = r.mirrored ? 180 - r.a53 : r.a53;
  // A positive 140 text height marks a compact record, unless the record is an arc or large radial
  // one.
  const bool compact = !r.arc && !r.largeRadial && r.real140 > 0;
  Placement p = placePoints(r, compact, a50);
  auto dimension = std::make_unique<engine::DimensionEntity>(p.subType, p.def1, p.def2, p.dimLine);
  if (r.arc) dimension->partialArc = r.arcSecond70 != 0;
  if (r.largeRadial) {
    dimension->jogged = true;
    dimension->jogCenter = r.p13;
    dimension->jogPoint = r.p14;
  }
  if (p.subType == 3) {
    dimension->def3 = p.extra;
    dimension->def4 = p.secondExtra;
    dimension->angularLines = p.angularLines;
  } else if (p.subType == 5 || p.subType == 6) {
    dimension->def3 = p.extra;
  } else if (p.subType == 0 && !compact && (r.flags & 15) == 0 && r.has50 && awayFromAxes(a50)) {
    dimension->linearRotation = a50 * kDimRadiansPerDegree;
  }
  // Flag 128 gives user text at P11, with its x negated when mirrored.
  if (!compact && (r.flags & 128) != 0) dimension->userText = math::Vector2{r.mirrored ? -r.p11.x : r.p11.x, r.p11.y};
  if (styles != nullptr) {
    // An empty style name looks up Standard. Style defaults come first, so the record's own values
    // below override them.
    const engine::DimStyle* style = styles->findByName(r.t3.empty() ? std::string("Standard") : r.t3);
    if (style != nullptr) applyDimStyleDefaults(*dimension, *style);
  }
  // The record's style name is kept even when no such style exists.
  if (!r.t3.empty()) dimension->dimStyleName = r.t3;
  // The bare "<>" text is not stored as an override.
  if (!r.t1.empty() && r.t1 != "<>") dimension->textOverride = r.t1;
  if (r.has53) dimension->textRotation = a53 * kDimRadiansPerDegree;
  if (r.has52) dimension->obliqueAngle = r.a52 * kDimRadiansPerDegree;
  if (compact) applyCompactSizes(*dimension, r);
  return dimension;
}

}  // namespace torv::io::dxf
