/*
 * Decodes bit-packed curve records into engine profile records: a list of world-space points with
 * a unit normal, optional bulges, a closed flag and a constant width. readCurveData picks a
 * decoder by type number, and each decoder pulls its fields in stream order from a CurveBitReader.
 * The reader never throws. Once it passes its limit it clears its ok flag and yields zero bits, so
 * decoders check ok() after a run of reads rather than after each field. Circles, arcs and
 * polylines give their points in the normal's object coordinate system and go through
 * profileFromOcsPoints to reach world space, while lines keep their points as read.
 */
#include "torv/engine/dxf_curve_bits.hpp"

#include <bit>
#include <cmath>
#include <numbers>

#include "torv/engine/ocs.hpp"

namespace torv::io::dxf {
namespace {

// Below this a normal gives no plane and the record is refused.
constexpr double kShortestNormal = 1e-12;

// Reads three bit-doubles in x, y, z order. A short stream leaves the reader failed and yields
// zeros for the missing parts.
math::Vector3 readVector(CurveBitReader& reader) {
  const double x = reader.readBitDouble();
  const double y = reader.readBitDouble();
  const double z = reader.readBitDouble();
  return {x, y, z};
}

// The line's ends are kept as read in world coordinates, with no object-coordinate mapping; only
// the normal is normalised. All nine values are read before ok() is checked, so a truncated record
// fails once here.
std::optional<engine::ProfileRecord> readLine(CurveBitReader& reader) {
  const math::Vector3 start = readVector(reader);
  const math::Vector3 end = readVector(reader);
  const math::Vector3 normal = readVector(reader);
  if (!reader.ok() || normal.length() < kShortestNormal) return std::nullopt;
  engine::ProfileRecord profile;
  profile.points = {start, end};
  profile.normal = normal.normalized();
  return profile;
}

struct CircleFields {
  math::Vector2 centre;
  double elevation = 0;
  double radius = 0;
  math::Vector3 normal;
};

// The centre, radius and normal shared by circles and arcs, the centre
// expressed in the normal's object coordinate system.
std::optional<CircleFields> readCircleFields(CurveBitReader& reader) {
  const math::Vector3 centre = readVector(reader);
  const double radius = reader.readBitDouble();
  const math::Vector3 normal = readVector(reader);
  // !(radius > 0) refuses zero, negative and NaN radii alike, since every comparison with NaN is
  // false.
  if (!reader.ok() || !(radius > 0) || normal.length() < kShortestNormal) return std::nullopt;
  const engine::Ocs ocs = engine::ocsFromNormal(normal.normalized());
  // The centre's components along the three OCS axes give the in-plane centre and the elevation.
  // profileFromOcsPoints later rebuilds world points from the same axes.
  return CircleFields{{dot(centre, ocs.xAxis), dot(centre, ocs.yAxis)}, dot(centre, ocs.zAxis), radius, normal};
}

// A full circle becomes two points at opposite ends of a diameter, each with bulge 1 (a half
// circle per segment), and the profile is closed. For centre (2, 0) and radius 3 the points are
// (5, 0) and (-1, 0).
std::optional<engine::ProfileRecord> readCircle(CurveBitReader& reader) {
  const auto circle = readCircleFields(reader);
  if (!circle) return std::nullopt;
  const math::Vector2 c = circle->centre;
  const double r = circle->radius;
  return profileFromOcsPoints(circle->normal, circle->elevation, {{c.x + r, c.y}, {c.x - r, c.y}}, {1.0, 1.0},
                              true, 0.0);
}

std::optional<engine::ProfileRecord> readArc(CurveBitReader& reader) {
  const auto circle = readCircleFields(reader);
  // The angles follow the circle fields in the stream and are read even when those fields failed.
  // The optional and ok() are checked together afterwards.
  const double startAngle = reader.readBitDouble();
  const double endAngle = reader.readBitDouble();
  if (!circle || !reader.ok()) return std::nullopt;
  // Lifted into (0, 2 pi] in one step rather than turn by turn, so that a
  // damaged angle of 1e300 costs no more than a sound one.
  double included = std::fmod(endAngle - startAngle, 2 * std::numbers::pi);
  // fmod of an infinite or NaN difference is NaN, so a non-finite angle refuses the record.
  if (!std::isfinite(included)) return std::nullopt;
  // fmod keeps the sign of the difference, so this lands the angle in (0, 2 pi]. Start 3 pi/2 and
  // end pi/2 give -pi, which is lifted to pi. Equal angles give a full turn.
  if (included <= 0) included += 2 * std::numbers::pi;
  const math::Vector2 c = circle->centre;
  const double r = circle->radius;
  const std::vector<math::Vector2> points{{c.x + r * std::cos(startAngle), c.y + r * std::sin(startAngle)},
                                          {c.x + r * std::cos(endAngle), c.y + r * std::sin(endAngle)}};
  // The bulge of one arc segment is tan of a quarter of its included angle, so a quarter arc gives
  // tan(pi/8), about 0.414. The open two-point profile carries that bulge on its first point, and
  // profileFromOcsPoints pads the second with 0.
  return profileFromOcsPoints(circle->normal, circle->elevation, points, {std::tan(included / 4)}, false, 0.0);
}

}  // namespace

// The usable length is the smaller of the bits present and the declared count. A zero or negative
// count leaves no bits, so every read fails. Three bytes with a count of 1000 give a limit of 24.
CurveBitReader::CurveBitReader(std::span<const std::uint8_t> bytes, std::int32_t bitCount) noexcept
    : bytes_(bytes) {
  const std::size_t available = bytes.size() * 8;
  const std::size_t declared = bitCount > 0 ? static_cast<std::size_t>(bitCount) : 0;
  limit_ = available < declared ? available : declared;
}

std::uint32_t CurveBitReader::readBits(std::size_t count) noexcept {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t bit = 0;
    if (position_ < limit_) {
      // Bits are taken from the most significant end of each byte first.
      bit = (bytes_[position_ / 8] >> (7 - position_ % 8)) & 1u;
      ++position_;
    } else {
      // Past the limit the bit is 0, the failure sticks, and position_ no longer moves.
      ok_ = false;
    }
    value = (value << 1) | bit;
  }
  return value;
}

std::uint64_t CurveBitReader::readRawBytes(std::size_t count) noexcept {
  std::uint64_t value = 0;
  // Bytes come least significant first. Bytes beyond eight are not read, since the result holds
  // only 64 bits.
  for (std::size_t i = 0; i < count && i < 8; ++i) value |= static_cast<std::uint64_t>(readBits(8)) << (8 * i);
  return value;
}

double CurveBitReader::readRawDouble() noexcept { return std::bit_cast<double>(readRawBytes(8)); }

double CurveBitReader::readBitDouble() noexcept {
  // A two-bit prefix picks the form: 0 is a full 64-bit double, 1 means 1.0, and 2 or 3 mean 0.0
  // with no further bits.
  switch (readBits(2)) {
    case 0:
      return readRawDouble();
    case 1:
      return 1.0;
    default:
      return 0.0;
  }
}

std::int32_t CurveBitReader::readBitLong() noexcept {
  // Prefix 0 reads four bytes as a signed 32-bit value, prefix 1 reads one unsigned byte (0 to
  // 255), and 2 or 3 give 0.
  switch (readBits(2)) {
    case 0:
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(readRawBytes(4)));
    case 1:
      return static_cast<std::int32_t>(readRawBytes(1));
    default:
      return 0;
  }
}

std::int32_t CurveBitReader::readBitShort() noexcept {
  // Prefix 0 reads two bytes as a signed 16-bit value, 1 reads one unsigned byte, 2 gives 0 and 3
  // gives 256.
  switch (readBits(2)) {
    case 0:
      return static_cast<std::int16_t>(static_cast<std::uint16_t>(readRawBytes(2)));
    case 1:
      return static_cast<std::int32_t>(readRawBytes(1));
    case 2:
      return 0;
    default:
      return 256;
  }
}

std::optional<engine::ProfileRecord> readPolylineCurve(std::span<const std::uint8_t> bytes, std::int32_t bitCount) {
  CurveBitReader reader(bytes, bitCount);
  // The flag bits decide which optional fields are present, so they must be read in this order:
  // width (4), elevation (8), thickness (2), normal (1, else +Z), then the counts. Bulges (16),
  // vertex ids (1024) and widths (32) each have a count only when flagged.
  const std::int32_t flags = reader.readBitShort();
  const double constantWidth = (flags & 4) != 0 ? reader.readBitDouble() : 0.0;
  const double elevation = (flags & 8) != 0 ? reader.readBitDouble() : 0.0;
  if ((flags & 2) != 0) static_cast<void>(reader.readBitDouble());  // thickness, not kept
  const math::Vector3 normal = (flags & 1) != 0 ? readVector(reader) : math::Vector3{0, 0, 1};
  const std::int32_t pointCount = reader.readBitLong();
  const std::int32_t bulgeCount = (flags & 16) != 0 ? reader.readBitLong() : 0;
  const std::int32_t vertexIdCount = (flags & 1024) != 0 ? reader.readBitLong() : 0;
  const std::int32_t widthCount = (flags & 32) != 0 ? reader.readBitLong() : 0;
  // Every point takes 128 bits, so the bits actually present bound what may
  // be reserved before any point is read; a declared bit count alone could
  // ask for millions from a record of three bytes.
  const auto mostPoints = static_cast<std::int64_t>(reader.bitLimit() / 128 + 1);
  // The counts are checked before any reservation, and bulges may not outnumber points. With a
  // 24-bit limit, mostPoints is 1.
  if (!reader.ok() || pointCount < 0 || pointCount > mostPoints || bulgeCount < 0 || bulgeCount > pointCount ||
      vertexIdCount < 0 || widthCount < 0 || normal.length() < kShortestNormal) {
    return std::nullopt;
  }
  std::vector<math::Vector2> points;
  points.reserve(static_cast<std::size_t>(pointCount));
  // Each point is two raw doubles with no prefix, 128 bits per point. The loop stops at the first
  // failure, and the check after the bulges then refuses the record.
  for (std::int32_t i = 0; i < pointCount && reader.ok(); ++i) {
    const double x = reader.readRawDouble();
    const double y = reader.readRawDouble();
    points.push_back({x, y});
  }
  std::vector<double> bulges;
  bulges.reserve(static_cast<std::size_t>(bulgeCount));
  for (std::int32_t i = 0; i < bulgeCount && reader.ok(); ++i) bulges.push_back(reader.readBitDouble());
  if (!reader.ok()) return std::nullopt;
  // Flag 512 closes the polyline.
  return profileFromOcsPoints(normal, elevation, points, std::move(bulges), (flags & 512) != 0, constantWidth);
}

std::optional<engine::ProfileRecord> readCurveData(std::int32_t type, std::span<const std::uint8_t> bytes,
                                                   std::int32_t bitCount) {
  // Type 77 builds its own reader inside readPolylineCurve, while 17, 18 and 19 share the one
  // below. Any other type gives no profile.
  if (type == 77) return readPolylineCurve(bytes, bitCount);
  CurveBitReader reader(bytes, bitCount);
  switch (type) {
    case 17:
      return readArc(reader);
    case 18:
      return readCircle(reader);
    case 19:
      return readLine(reader);
    default:
      return std::nullopt;
  }
}

// Each OCS point maps to x times the x axis, plus y times the y axis, plus the elevation times the
// z axis. An empty bulge list leaves the profile's bulges as default-constructed.
engine::ProfileRecord profileFromOcsPoints(math::Vector3 normal, double elevation,
                                           const std::vector<math::Vector2>& points, std::vector<double> bulges,
                                           bool closed, double constantWidth) {
  engine::ProfileRecord profile;
  profile.normal = normal.normalized();
  const engine::Ocs ocs = engine::ocsFromNormal(profile.normal);
  profile.points.reserve(points.size());
  for (const math::Vector2 point : points) {
    profile.points.push_back(point.x * ocs.xAxis + point.y * ocs.yAxis + elevation * ocs.zAxis);
  }
  if (!bulges.empty()) {
    // Padding with 0 makes unlisted segments straight, so the arc's single bulge b becomes {b, 0}.
    // A longer list would be cut to one bulge per point.
    bulges.resize(points.size(), 0.0);
    profile.bulges = std::move(bulges);
  }
  profile.closed = closed;
  profile.constantWidth = constantWidth;
  return profile;
}

}  // namespace torv::io::dxf
