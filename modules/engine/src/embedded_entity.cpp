#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "torv/engine/entity_bits.hpp"
#include "torv/engine/ocs.hpp"
#include "torv/engine/surface_data.hpp"
#include "plane_math.hpp"

// Moving an embedded line, arc, circle or lightweight polyline: its fields
// are read in DWG bit coding, mapped, and written again. Legend: M the
// matrix, X Y Z the axes of an object coordinate system (OCS).
namespace torv::engine {
namespace {

using math::Vector2;
using math::Vector3;

constexpr std::int32_t kArc = 17;
constexpr std::int32_t kCircle = 18;
constexpr std::int32_t kLine = 19;
constexpr std::int32_t kLightweightPolyline = 77;

// Points of a lightweight polyline beyond this are not taken as a polyline.
constexpr std::uint32_t kMostPolylinePoints = 0x100000;

// An angle in [0, 2 pi).
double reducedAngle(double a) noexcept {
  double r = std::fmod(a, kTwoPi);
  if (r < 0) r += kTwoPi;
  return r < kTwoPi ? r : 0.0;
}

// Where M takes the circle's plane: the new centre, radius and normal.
struct MovedCircle {
  Vector3 centre;
  double radius = 0;
  Vector3 normal;
  Ocs from;
  Ocs to;
};

MovedCircle moveCircle(const math::Matrix4& m, Vector3 centre, double radius, Vector3 normal) noexcept {
  MovedCircle moved;
  moved.from = ocsFromNormal(normal);
  moved.centre = m.transformPoint(centre);
  moved.radius = m.transformDirection(moved.from.xAxis * radius).length();
  moved.normal = mappedNormal(m, normal);
  moved.to = ocsFromNormal(moved.normal);
  return moved;
}

// The angle, about the moved centre in the new OCS, of the old point at `angle`.
double movedAngle(const math::Matrix4& m, Vector3 centre, double radius, const MovedCircle& moved,
                  double angle) noexcept {
  const Vector3 old = centre + (moved.from.xAxis * std::cos(angle) + moved.from.yAxis * std::sin(angle)) * radius;
  const Vector3 d = m.transformPoint(old) - moved.centre;
  return reducedAngle(std::atan2(math::dot(d, moved.to.yAxis), math::dot(d, moved.to.xAxis)));
}

bool moveLine(EntityBitReader& in, EntityBitWriter& out, const math::Matrix4& m) {
  const Vector3 start = in.bitDouble3();
  const Vector3 end = in.bitDouble3();
  const Vector3 normal = in.bitDouble3();
  if (!in.ok()) return false;
  out.bitDouble3(m.transformPoint(start));
  out.bitDouble3(m.transformPoint(end));
  out.bitDouble3(mappedNormal(m, normal));
  return true;
}

bool moveCircleRecord(EntityBitReader& in, EntityBitWriter& out, const math::Matrix4& m) {
  const Vector3 centre = in.bitDouble3();
  const double radius = in.bitDouble();
  const Vector3 normal = in.bitDouble3();
  if (!in.ok()) return false;
  const MovedCircle moved = moveCircle(m, centre, radius, normal);
  out.bitDouble3(moved.centre);
  out.bitDouble(moved.radius);
  out.bitDouble3(moved.normal);
  return true;
}

bool moveArc(EntityBitReader& in, EntityBitWriter& out, const math::Matrix4& m) {
  const Vector3 centre = in.bitDouble3();
  const double radius = in.bitDouble();
  const Vector3 normal = in.bitDouble3();
  const double start = in.bitDouble();
  const double end = in.bitDouble();
  if (!in.ok()) return false;
  const MovedCircle moved = moveCircle(m, centre, radius, normal);
  double newStart = movedAngle(m, centre, radius, moved, start);
  double newEnd = movedAngle(m, centre, radius, moved, end);
  // A mirror turns the arc's direction; swapping the ends keeps it
  // counter-clockwise.
  if (m.determinant() < 0) std::swap(newStart, newEnd);
  out.bitDouble3(moved.centre);
  out.bitDouble(moved.radius);
  out.bitDouble3(moved.normal);
  out.bitDouble(newStart);
  out.bitDouble(newEnd);
  return true;
}

struct LightweightPolyline {
  std::uint16_t flags = 0;
  double constantWidth = 0;
  double elevation = 0;
  double thickness = 0;
  Vector3 normal{0, 0, 1};
  std::vector<Vector2> points;
  std::vector<double> bulges;
  std::vector<std::int32_t> vertexIds;
  std::vector<std::pair<double, double>> widths;
};

bool isDefaultNormal(Vector3 n) noexcept { return std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && n.z > 0; }

// The counts are checked against their limits and against the bits left
// before anything is reserved: a point takes 128 bits, a bulge or a vertex
// id at least 2, a width pair at least 4.
bool countsFit(const EntityBitReader& in, std::int32_t points, std::int32_t bulges, std::int32_t ids,
               std::int32_t widths) noexcept {
  if (static_cast<std::uint32_t>(points) > kMostPolylinePoints) return false;
  for (const std::int32_t count : {bulges, ids, widths})
    if (count < 0 || count > points) return false;
  const std::uint64_t least = 128ULL * static_cast<std::uint64_t>(points) + 2ULL * static_cast<std::uint64_t>(bulges) +
                              2ULL * static_cast<std::uint64_t>(ids) + 4ULL * static_cast<std::uint64_t>(widths);
  return least <= in.remaining();
}

std::optional<LightweightPolyline> readPolyline(EntityBitReader& in) {
  LightweightPolyline p;
  p.flags = in.bitShort();
  if (p.flags & 0x4) p.constantWidth = in.bitDouble();
  if (p.flags & 0x8) p.elevation = in.bitDouble();
  if (p.flags & 0x2) p.thickness = in.bitDouble();
  if (p.flags & 0x1) p.normal = in.bitDouble3();
  const std::int32_t points = in.bitLong();
  const std::int32_t bulges = (p.flags & 0x10) ? in.bitLong() : 0;
  const std::int32_t ids = (p.flags & 0x400) ? in.bitLong() : 0;
  const std::int32_t widths = (p.flags & 0x20) ? in.bitLong() : 0;
  if (!in.ok() || !countsFit(in, points, bulges, ids, widths)) return std::nullopt;
  p.points.resize(static_cast<std::size_t>(points));
  for (Vector2& q : p.points) {
    q.x = in.rawDouble();
    q.y = in.rawDouble();
  }
  p.bulges.resize(static_cast<std::size_t>(bulges));
  for (double& b : p.bulges) b = in.bitDouble();
  p.vertexIds.resize(static_cast<std::size_t>(ids));
  for (std::int32_t& id : p.vertexIds) id = in.bitLong();
  p.widths.resize(static_cast<std::size_t>(widths));
  for (auto& [startWidth, endWidth] : p.widths) {
    startWidth = in.bitDouble();
    endWidth = in.bitDouble();
  }
  if (!in.ok()) return std::nullopt;
  return p;
}

// Points go from the old OCS through M into the new one; the new elevation
// is the first point's height there.
void movePolyline(LightweightPolyline& p, const math::Matrix4& m, bool mirrored) {
  const Ocs from = ocsFromNormal(p.normal);
  const double s = m.transformDirection(from.xAxis).length();
  const Vector3 normal = mappedNormal(m, p.normal);
  const Ocs to = ocsFromNormal(normal);
  bool first = true;
  for (Vector2& q : p.points) {
    const Vector3 moved = m.transformPoint(from.toWorld({q.x, q.y, p.elevation}));
    q = {math::dot(moved, to.xAxis), math::dot(moved, to.yAxis)};
    if (first) p.elevation = math::dot(moved, to.zAxis);
    first = false;
  }
  p.normal = normal;
  p.constantWidth *= s;
  p.thickness *= s;
  for (auto& [startWidth, endWidth] : p.widths) {
    startWidth *= s;
    endWidth *= s;
  }
  if (mirrored)
    for (double& b : p.bulges) b = -b;
  p.flags = static_cast<std::uint16_t>(p.flags & ~0x9U);
  if (p.elevation != 0) p.flags |= 0x8;
  if (!isDefaultNormal(p.normal)) p.flags |= 0x1;
}

void writePolyline(const LightweightPolyline& p, EntityBitWriter& out) {
  out.bitShort(p.flags);
  if (p.flags & 0x4) out.bitDouble(p.constantWidth);
  if (p.flags & 0x8) out.bitDouble(p.elevation);
  if (p.flags & 0x2) out.bitDouble(p.thickness);
  if (p.flags & 0x1) out.bitDouble3(p.normal);
  out.bitLong(static_cast<std::int32_t>(p.points.size()));
  if (p.flags & 0x10) out.bitLong(static_cast<std::int32_t>(p.bulges.size()));
  if (p.flags & 0x400) out.bitLong(static_cast<std::int32_t>(p.vertexIds.size()));
  if (p.flags & 0x20) out.bitLong(static_cast<std::int32_t>(p.widths.size()));
  for (const Vector2 q : p.points) {
    out.rawDouble(q.x);
    out.rawDouble(q.y);
  }
  for (const double b : p.bulges) out.bitDouble(b);
  for (const std::int32_t id : p.vertexIds) out.bitLong(id);
  for (const auto& [startWidth, endWidth] : p.widths) {
    out.bitDouble(startWidth);
    out.bitDouble(endWidth);
  }
}

bool moveLightweightPolyline(EntityBitReader& in, EntityBitWriter& out, const math::Matrix4& m) {
  std::optional<LightweightPolyline> p = readPolyline(in);
  if (!p) return false;
  movePolyline(*p, m, m.determinant() < 0);
  writePolyline(*p, out);
  return true;
}

// The last byte is filled up with the bits of 0xCC at the same places.
void padWithFiller(EntityBitWriter& out) {
  while (out.bitCount() % 8 != 0) out.bit(0xCCU >> (7 - out.bitCount() % 8));
}

}  // namespace

bool EmbeddedEntity::transform(const math::Matrix4& m) {
  EntityBitReader in(*this);
  EntityBitWriter out;
  bool moved = false;
  switch (type) {
    case kLine:
      moved = moveLine(in, out, m);
      break;
    case kArc:
      moved = moveArc(in, out, m);
      break;
    case kCircle:
      moved = moveCircleRecord(in, out, m);
      break;
    case kLightweightPolyline:
      moved = moveLightweightPolyline(in, out, m);
      break;
    default:
      return false;
  }
  if (!moved) return false;
  padWithFiller(out);
  // At most 0x100000 points of 128 bits each and a few fields: far below 2^31.
  if (out.bitCount() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
  bits = static_cast<std::int32_t>(out.bitCount());
  data = out.takeBytes();
  return true;
}

}  // namespace torv::engine
