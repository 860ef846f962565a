// Measuring paths.
//
// Notation: p0, p1, p2 are a piece's first, middle and last points; c, n, r
// and θ its circle's centre, unit normal, radius and sweep; t a fraction of
// one piece's length.

#include "path_common.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace torv::kest::features::detail {
namespace {

using math::Vector3;

// Below this length a direction is none.
constexpr double kNoDirection = 1e-12;
// Three points this close to a line make no circle (|n|², mm⁴).
constexpr double kCollinear = 1e-24;
// The last piece still takes a place this far past its end.
constexpr double kPastEnd = 1e-9;
// Two tangents this far from parallel meet at a corner.
constexpr double kCorner = 1e-6;
// Points nearer than this, in millimetres, count as one; chaining and the closed-path tests rest
// on it.
constexpr double kSamePoint = 1e-6;

// Anything no longer than kNoDirection gives the zero vector instead of a division by a near-zero
// length.
Vector3 unit(const Vector3& v) {
  const double length = v.length();
  return length > kNoDirection ? v / length : Vector3{};
}

// v turned by `angle` about the unit axis k (Rodrigues).
Vector3 turned(const Vector3& v, const Vector3& k, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return v * c + math::cross(k, v) * s + k * (math::dot(k, v) * (1 - c));
}

Along placeOn(const Piece& piece, double distance, double length) {
  // t is clamped to [0, 1]: a negative distance places at the first point, overshoot at the last,
  // and a zero-length piece always at t = 0.
  const double t = length > kNoDirection ? std::clamp(distance / length, 0.0, 1.0) : 0.0;
  if (piece.kind == PieceKind::arc) {
    if (const std::optional<PieceCircle> circle = circleOf(piece)) {
      // For first (0,0,0), middle (1,1,0), last (2,0,0), the circle has centre (1,0,0) and normal
      // (0,0,−1); t = 0.5 turns by π/2 onto (1,1,0).
      const Vector3 point = circle->center + turned(piece.first - circle->center, circle->normal, t * circle->sweep);
      return {point, unit(math::cross(circle->normal, point - circle->center))};
    }
  }
  // Lines and arcs whose points lie on a line are interpolated straight; alongPath never sends a
  // spline here, since lengthOf refuses it first.
  return {piece.first + (piece.last - piece.first) * t, tangentAt(piece, false)};
}

}  // namespace

core::Result<double> lengthOf(const Piece& piece) {
  switch (piece.kind) {
    case PieceKind::line:
      return math::distance(piece.first, piece.last);
    case PieceKind::arc:
      if (const std::optional<PieceCircle> circle = circleOf(piece)) return circle->radius * circle->sweep;
      // An arc whose points lie on a line is measured by its chord.
      return math::distance(piece.first, piece.last);
    case PieceKind::spline:
      break;
  }
  return core::Error(core::code::refused, "a spline's length along is not known here");
}

core::Result<Along> alongPath(const std::vector<Piece>& pieces, double distance) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    auto length = lengthOf(pieces[i]);
    if (core::isError(length)) return core::errorOf(length);
    // Only the last piece gets the kPastEnd slack, and a distance exactly at a joint stays at the
    // earlier piece's end. With lengths 10 and 5, distance 12 is placed 2 along the second.
    const double allowed = core::valueOf(length) + (i + 1 == pieces.size() ? kPastEnd : 0.0);
    if (distance > allowed) {
      distance -= core::valueOf(length);
      continue;
    }
    return placeOn(pieces[i], distance, core::valueOf(length));
  }
  return core::Error(core::code::beyondPathEnd, "beyond the end of the path");
}

Vector3 tangentAt(const Piece& piece, bool atEnd) {
  if (piece.kind == PieceKind::spline) {
    const std::vector<Vector3>& p = piece.controlPoints;
    if (p.size() < 2) return {};
    return unit(atEnd ? p[p.size() - 1] - p[p.size() - 2] : p[1] - p[0]);
  }
  if (piece.kind == PieceKind::arc) {
    if (const std::optional<PieceCircle> circle = circleOf(piece)) {
      return unit(math::cross(circle->normal, (atEnd ? piece.last : piece.first) - circle->center));
    }
  }
  return unit(piece.last - piece.first);
}

std::optional<PieceCircle> circleOf(const Piece& piece) {
  const Vector3 a = piece.middle - piece.first, b = piece.last - piece.first;
  const Vector3 n = math::cross(a, b);
  const double n2 = math::dot(n, n);
  if (n2 <= kCollinear) return std::nullopt;
  PieceCircle circle;
  // For the example above, a = (1,1,0), b = (2,0,0), n = (0,0,−2), and (2b − 4a) × n / 8 =
  // (1,0,0), radius 1.
  circle.center = piece.first + math::cross(b * math::dot(a, a) - a * math::dot(b, b), n) / (2 * n2);
  circle.normal = n / std::sqrt(n2);
  circle.radius = math::distance(piece.first, circle.center);
  const Vector3 from = piece.first - circle.center, to = piece.last - circle.center;
  circle.sweep = std::atan2(math::dot(math::cross(from, to), circle.normal), math::dot(from, to));
  // atan2 gives (−π, π]; raising zero and below by a full turn keeps sweep in (0, 2π]. The example
  // gives π.
  if (circle.sweep <= 0) circle.sweep += 2 * M_PI;
  return circle;
}

bool isSmooth(const std::vector<Piece>& pieces) {
  const std::size_t n = pieces.size();
  const bool closed = n >= 2 && samePoint(pieces.front().start, pieces.back().end);
  // The closed joint from the last piece back to the first uses the modulo below; one piece has no
  // joints and is smooth.
  const std::size_t joints = closed ? n : (n == 0 ? 0 : n - 1);
  for (std::size_t i = 0; i < joints; ++i) {
    const Vector3 t1 = tangentAt(pieces[i], true), t2 = tangentAt(pieces[(i + 1) % n], false);
    // A zero tangent gives zero in both tests and so passes.
    if (math::cross(t1, t2).length() > kCorner || math::dot(t1, t2) < 0) return false;
  }
  return true;
}

Piece linePiece(const Vector3& start, const Vector3& end, std::string label) {
  Piece piece;
  piece.kind = PieceKind::line;
  piece.first = piece.start = start;
  piece.last = piece.end = end;
  piece.label = std::move(label);
  return piece;
}

Piece arcPiece(const Vector3& start, const Vector3& middle, const Vector3& end, std::string label) {
  Piece piece = linePiece(start, end, std::move(label));
  piece.kind = PieceKind::arc;
  piece.middle = middle;
  return piece;
}

Piece reversed(Piece piece) {
  std::swap(piece.start, piece.end);
  std::swap(piece.first, piece.last);
  std::reverse(piece.controlPoints.begin(), piece.controlPoints.end());
  if (!piece.knots.empty()) {
    // Knots mirror within their own range: [0, 0, 1, 3, 3], sum 3, becomes [0, 0, 2, 3, 3].
    const double sum = piece.knots.front() + piece.knots.back();
    std::reverse(piece.knots.begin(), piece.knots.end());
    for (double& k : piece.knots) k = sum - k;
  }
  return piece;
}

bool samePoint(const Vector3& a, const Vector3& b) { return math::distance(a, b) < kSamePoint; }

}  // namespace torv::kest::features::detail
