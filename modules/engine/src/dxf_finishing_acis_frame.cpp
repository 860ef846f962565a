/*
 * Checks whether a 3D solid's procedural records still match its ACIS body, using a frame record
 * kept in its "TORV_ACISFRAME" xdata. checkAcisFrame removes that xdata, splits it into reals and
 * integers, and passes them on with a fingerprint of the ACIS data, but only when the solid has a
 * procedural record. applyAcisFrameRecord first compares counts and box through sameShape. A
 * mismatch, or a stored frame that cannot be inverted, drops the records. Otherwise the change
 * from the stored frame to the body's current frame is applied to the records, unless that change
 * is near identity.
 */
#include <cmath>
#include <optional>
#include <variant>

#include "dxf_finishing.hpp"
#include "torv/engine/dxf_finishing.hpp"
#include "torv/engine/procedural_records.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/geom/acis.hpp"

// The frame record a solid's procedural definition was written with: when
// another program moved the solid, the definition moves along; when it
// changed the shape, the definition no longer holds and is dropped.
namespace torv::io::dxf {
namespace {

// Reals layout: [0..11] are three frame rows of four values, [12..14] are the box minimum and
// [15..17] the box maximum. Integers: [0] must be 1, then faces, edges and vertices.
constexpr std::size_t kFrameReals = 18;
constexpr std::size_t kFrameIntegers = 4;

// What the solid's ACIS data tell of its frame, counts and box; nothing for
// data without a body, which keeps the records as written.
AcisFingerprint fingerprintOf(const engine::Solid3DEntity& solid) {
  const std::optional<geom::acis::ModelSummary> summary = geom::acis::summarizeAcis(solid.sab, solid.sat);
  if (!summary) return {};
  return {true, summary->frame, summary->faces, summary->edges, summary->vertices, summary->lower, summary->upper};
}

double distanceBetween(const math::Vector3& a, const math::Vector3& b) {
  const math::Vector3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

bool sameShape(const std::vector<double>& reals, const std::vector<std::int32_t>& integers,
               const AcisFingerprint& fingerprint) {
  if (fingerprint.faces != integers[1] || fingerprint.edges != integers[2] || fingerprint.vertices != integers[3]) {
    return false;
  }
  const math::Vector3 minimum{reals[12], reals[13], reals[14]};
  const math::Vector3 maximum{reals[15], reals[16], reals[17]};
  // The tolerance scales with the stored box diagonal but has a floor of 1e-6. A diagonal of 200
  // gives 2e-4, and any diagonal below 1 gives 1e-6.
  const double tolerance = std::max(distanceBetween(minimum, maximum), 1.0) * 1e-6;
  return distanceBetween(fingerprint.minimum, minimum) <= tolerance &&
         distanceBetween(fingerprint.maximum, maximum) <= tolerance;
}

// Only rows 0 to 2 are filled, from reals[0..11] row by row. The fourth row keeps whatever a
// default Matrix4 holds.
math::Matrix4 storedFrame(const std::vector<double>& reals) {
  math::Matrix4 frame;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) frame.at(row, column) = reals[static_cast<std::size_t>(4 * row + column)];
  }
  return frame;
}

// Determinant of the upper-left 3x3 block only. It rejects frames that cannot be inverted before
// math::inverse is called.
double linearDeterminant(const math::Matrix4& m) {
  return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
         m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
         m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

}  // namespace

// In a row-major 4x4 array, indices 0, 5, 10 and 15 are the diagonal, which is exactly where i % 5
// == 0. The diagonal tolerance is scaled by min(1, |e|), so an entry of 0 on the diagonal can
// never pass.
bool isIdentityMatrix(const std::array<double, 16>& matrix, double tolerance) {
  for (std::size_t i = 0; i < 16; ++i) {
    const double e = matrix[i];
    const bool diagonal = i % 5 == 0;
    const bool near = diagonal ? std::fabs(e - 1) <= tolerance * std::min(1.0, std::fabs(e)) : std::fabs(e) <= tolerance;
    if (!near) return false;
  }
  return true;
}

void applyAcisFrameRecord(engine::Entity& solid, const std::vector<double>& reals,
                          const std::vector<std::int32_t>& integers, const AcisFingerprint& fingerprint) {
  // Checked again here because this function is public and indexes up to reals[17] and
  // integers[3].
  if (reals.size() != kFrameReals || integers.size() != kFrameIntegers || integers[0] != 1) return;
  // A solid whose ACIS data has no body keeps its records as written.
  if (!fingerprint.valid) return;
  if (!sameShape(reals, integers, fingerprint)) {
    dropProceduralRecords(solid);
    return;
  }
  const math::Matrix4 stored = storedFrame(reals);
  // Written as !(>=) so that a NaN determinant also counts as singular.
  if (!(std::fabs(linearDeterminant(stored)) >= 1e-300)) {
    dropProceduralRecords(solid);
    return;
  }
  // delta satisfies delta * stored = current frame. For example, a stored translation of (10,0,0)
  // with a current one of (15,0,0) gives a delta that moves by (5,0,0).
  const math::Matrix4 delta = fingerprint.frame * math::inverse(stored);
  if (isIdentityMatrix(delta.m, 1e-9)) return;
  engine::transformProceduralRecords(solid, delta);
}

void checkAcisFrame(engine::Solid3DEntity& solid) {
  const std::vector<engine::XdataValue>* stored = solid.xdata("TORV_ACISFRAME");
  if (stored == nullptr) return;
  // The items are copied before removeXdata, because that call may free the storage the pointer
  // refers to.
  const std::vector<engine::XdataValue> items = *stored;
  // The xdata is removed even when the solid has no procedural record, so it never stays on the
  // entity.
  solid.removeXdata("TORV_ACISFRAME");
  if (!solid.hasProceduralRecord()) return;
  std::vector<double> reals;
  std::vector<std::int32_t> integers;
  for (const engine::XdataValue& item : items) {
    if (const auto* real = std::get_if<double>(&item.value)) reals.push_back(*real);
    if (const auto* integer = std::get_if<std::int32_t>(&item.value)) integers.push_back(*integer);
  }
  if (reals.size() != kFrameReals || integers.size() != kFrameIntegers || integers[0] != 1) return;
  applyAcisFrameRecord(solid, reals, integers, fingerprintOf(solid));
}

}  // namespace torv::io::dxf
