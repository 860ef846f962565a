#include <cmath>
#include <optional>

#include "row_matrix.hpp"
#include "torv/engine/entity.hpp"
#include "torv/engine/procedural_records.hpp"

// Moving the procedural records with their solid. A record describes the
// solid only under a similarity that does not mirror; under any other matrix
// it is dropped rather than kept wrong.
namespace torv::engine {
namespace {

using math::Vector3;

// The scale s of a non-mirroring similarity: the columns of the linear part
// are of one length s > 0 (within s x 1e-9), at right angles and
// right-handed. None for any other matrix, NaN included.
std::optional<double> similarityScale(const math::Matrix4& m) noexcept {
  const Vector3 c0{m.m[0], m.m[1], m.m[2]};
  const Vector3 c1{m.m[4], m.m[5], m.m[6]};
  const Vector3 c2{m.m[8], m.m[9], m.m[10]};
  const double s = c0.length();
  if (!(s > 0)) return std::nullopt;
  const double t = s * 1e-9;
  const bool sameLengths = std::fabs(c1.length() - s) <= t && std::fabs(c2.length() - s) <= t;
  const bool square = std::fabs(math::dot(c0, c1)) <= t * s && std::fabs(math::dot(c0, c2)) <= t * s &&
                      std::fabs(math::dot(c1, c2)) <= t * s;
  if (!sameLengths || !square || !(math::dot(math::cross(c0, c1), c2) >= 0)) return std::nullopt;
  return s;
}

Vector3 direction(const math::Matrix4& m, Vector3 v) noexcept { return m.transformDirection(v).normalized(); }

RecordMatrix applied(const math::Matrix4& m, const RecordMatrix& x) noexcept { return toRows(m * fromRows(x)); }

void moveProfile(ProfileRecord& p, const math::Matrix4& m, double s) {
  for (Vector3& q : p.points) q = m.transformPoint(q);
  p.normal = direction(m, p.normal);
  p.constantWidth *= s;
}

// Writes the moved record back in the newest version, or removes the list
// when the record cannot follow.
template <class Record, class Values>
void storeMoved(Entity& entity, const char* application, const std::optional<Record>& moved, Values values) {
  if (moved)
    entity.setXdata(application, values(*moved));
  else
    entity.removeXdata(application);
}

}  // namespace

std::optional<SweepRecord> transformSweepRecord(const SweepRecord& record, const math::Matrix4& m) {
  const std::optional<double> s = similarityScale(m);
  if (!s) return std::nullopt;
  SweepRecord r = record;
  // The source entity is not moved: with a profile to stand for it, it is
  // dropped; without one the record would lose its shape.
  if (r.sourceEntity) {
    if (r.profile.points.empty()) return std::nullopt;
    r.sourceEntity.reset();
  }
  r.extrusionVector = m.transformDirection(r.extrusionVector);
  moveProfile(r.profile, m, *s);
  moveProfile(r.pathProfile, m, *s);
  r.firstMatrix = applied(m, r.firstMatrix);
  r.secondMatrix = applied(m, r.secondMatrix);
  r.matrix = applied(m, r.matrix);
  return r;
}

std::optional<RevolveRecord> transformRevolveRecord(const RevolveRecord& record, const math::Matrix4& m) {
  SweepRecord sweep;
  sweep.profile = record.profile;
  sweep.sourceEntity = record.sourceEntity;
  sweep.matrix = record.matrix;
  sweep.extrusionVector = record.axisDirection;
  const std::optional<SweepRecord> moved = transformSweepRecord(sweep, m);
  if (!moved) return std::nullopt;
  RevolveRecord r = record;
  r.profile = moved->profile;
  r.sourceEntity = moved->sourceEntity;
  r.matrix = moved->matrix;
  r.axisDirection = moved->extrusionVector.normalized();
  r.axisPoint = m.transformPoint(record.axisPoint);
  return r;
}

std::optional<LoftRecord> transformLoftRecord(const LoftRecord& record, const math::Matrix4& m) {
  // Guides and paths are not moved, so a loft that has them cannot follow.
  if (!record.guideEntities.empty() || !record.guideCurves.empty() || record.pathEntity || record.hasPathCurve)
    return std::nullopt;
  LoftRecord r = record;
  for (std::size_t i = 0; i < r.sections.size(); ++i) {
    SweepRecord sweep;
    sweep.profile = record.sections[i];
    if (i < record.sectionEntities.size()) sweep.sourceEntity = record.sectionEntities[i];
    sweep.matrix = record.matrix;
    const std::optional<SweepRecord> moved = transformSweepRecord(sweep, m);
    if (!moved) return std::nullopt;
    r.sections[i] = moved->profile;
    if (i < r.sectionEntities.size()) r.sectionEntities[i].reset();
    if (i == 0) r.matrix = moved->matrix;
  }
  return r;
}

std::optional<PrimitiveRecord> transformPrimitiveRecord(const PrimitiveRecord& record, const math::Matrix4& m) {
  const std::optional<double> s = similarityScale(m);
  if (!s) return std::nullopt;
  PrimitiveRecord r = record;
  r.origin = m.transformPoint(r.origin);
  r.xAxis = direction(m, r.xAxis);
  r.zAxis = direction(m, r.zAxis);
  // Every parameter is a length but the count of a pyramid's sides.
  for (auto& [name, value] : r.parameters)
    if (name != "Number of sides") value *= *s;
  return r;
}

void transformProceduralRecords(Entity& entity, const math::Matrix4& m) {
  if (auto primitive = entity.primitiveRecord())
    storeMoved(entity, kPrimitiveApplication, transformPrimitiveRecord(*primitive, m), primitiveValues);
  if (auto sweep = entity.sweepRecord())
    storeMoved(entity, kSweepApplication, transformSweepRecord(*sweep, m), sweepValues);
  if (auto loft = entity.loftRecord()) storeMoved(entity, kLoftApplication, transformLoftRecord(*loft, m), loftValues);
  if (auto revolve = entity.revolveRecord())
    storeMoved(entity, kRevolveApplication, transformRevolveRecord(*revolve, m), revolveValues);
}

}  // namespace torv::engine
