#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "torv/engine/surface_data.hpp"
#include "torv/engine/xdata.hpp"
#include "torv/math/matrix.hpp"
#include "torv/math/vector.hpp"

// The procedural definitions a 3D solid may carry beside its ACIS model: a
// loft, sweep or revolve of profiles, or a primitive. Each is kept as the
// entity's xdata under a fixed application name, a flat list of texts, reals
// and integers whose layout other readers and writers share. Readers look at
// the alternative of each value, never at its group code. Parsing never
// fails loudly: a list that does not match its format is no record.
namespace torv::engine {

inline constexpr const char* kLoftApplication = "TORV_LOFT";
inline constexpr const char* kPrimitiveApplication = "TORV_PRIMITIVE";
inline constexpr const char* kRevolveApplication = "TORV_REVOLVE";
inline constexpr const char* kSweepApplication = "TORV_SWEEP";

// Sixteen reals row by row: element of row r and column c at 4r + c.
using RecordMatrix = std::array<double, 16>;
inline constexpr RecordMatrix kIdentityRecordMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A curve kept in the bit coding a file gave it, beside or instead of its
// decoded profile, so that a save writes it back unchanged.
using EncodedCurve = EmbeddedEntity;

// A planar polyline with bulges, in drawing coordinates.
struct ProfileRecord {
  std::vector<math::Vector3> points;
  std::vector<double> bulges;  // empty, or one per point
  bool closed = false;
  math::Vector3 normal{0, 0, 1};  // unit normal of its plane
  double constantWidth = 0;

  [[nodiscard]] bool operator==(const ProfileRecord&) const = default;
};

struct LoftRecord {
  std::vector<ProfileRecord> sections;  // at most 4096
  // One per section as read; a missing entry counts as absent.
  std::vector<std::optional<EmbeddedEntity>> sectionEntities;
  std::vector<EmbeddedEntity> guideEntities;  // at most 4096
  std::optional<EmbeddedEntity> pathEntity;
  ProfileRecord pathCurve;
  bool hasPathCurve = false;
  std::vector<ProfileRecord> guideCurves;  // at most 4096
  std::int32_t normalOption = 0;
  std::array<double, 2> draftAngles{1.5707963267948966, 1.5707963267948966};  // start, end; radians
  std::array<double, 2> draftMagnitudes{0, 0};  // start, end
  // Arc-length parameterisation, no twist, align direction, simple surfaces,
  // closed, solid, ruled, virtual guide.
  std::array<bool, 8> options{false, true, true, true, false, true, false, true};
  RecordMatrix matrix = kIdentityRecordMatrix;

  [[nodiscard]] bool operator==(const LoftRecord&) const = default;
};

// Defaults are what an older list lacks.
struct SweepRecord {
  ProfileRecord profile;
  ProfileRecord pathProfile;
  RecordMatrix firstMatrix = kIdentityRecordMatrix;
  RecordMatrix secondMatrix = kIdentityRecordMatrix;
  RecordMatrix matrix = kIdentityRecordMatrix;
  // Carried unchanged; their meaning lies with the history readers.
  double firstValue = 1;
  double secondValue = 0;
  bool isExtrusion = false;
  math::Vector3 extrusionVector;
  double extrusionValue = 0;
  std::optional<EmbeddedEntity> sourceEntity;
  std::int32_t sweepOption = 2;
  std::array<bool, 3> sweepFlags{false, false, true};

  [[nodiscard]] bool operator==(const SweepRecord&) const = default;
};

struct RevolveRecord {
  ProfileRecord profile;
  std::optional<EmbeddedEntity> sourceEntity;
  math::Vector3 axisPoint;
  math::Vector3 axisDirection;
  std::array<double, 2> angles{0, 0};  // radians, carried unchanged
  RecordMatrix matrix = kIdentityRecordMatrix;

  [[nodiscard]] bool operator==(const RevolveRecord&) const = default;
};

// A box, wedge, cylinder, cone, sphere, torus or pyramid.
struct PrimitiveRecord {
  std::string kindName;  // "Box", "Wedge", "Cylinder", "Cone", "Sphere", "Torus", "Pyramid"
  math::Vector3 origin;
  math::Vector3 xAxis{1, 0, 0};  // unit length
  math::Vector3 zAxis{0, 0, 1};
  bool kindFlag = false;  // meaning depends on the kind
  // (name, value): "Length", "Radius", ... and the count "Number of sides".
  std::vector<std::pair<std::string, double>> parameters;

  // Names compared exactly, letter case included.
  [[nodiscard]] bool has(std::string_view name) const;
  // The first parameter of that name; 0 when there is none.
  [[nodiscard]] double value(std::string_view name) const;

  [[nodiscard]] bool operator==(const PrimitiveRecord&) const = default;
};

// Reads a record's list value by value. A value of the wrong alternative
// reads as 0 (or empty) and clears `ok`; at the end of the list every read
// does so and the index stays. Reading goes on after a failure.
struct ValueCursor {
  const std::vector<XdataValue>& values;
  std::size_t index = 1;  // just after the version item
  bool ok = true;

  explicit ValueCursor(const std::vector<XdataValue>& values, std::size_t start = 1) : values(values), index(start) {}

  [[nodiscard]] std::size_t remaining() const noexcept { return index < values.size() ? values.size() - index : 0; }
  // Clears `ok` when `count` items of `each` values would run past the end.
  bool fits(std::uint64_t count, std::uint64_t each) noexcept;

  [[nodiscard]] std::string readText();
  [[nodiscard]] double readReal();
  [[nodiscard]] std::int32_t readInteger();
  [[nodiscard]] math::Vector3 readVector3();
  [[nodiscard]] ProfileRecord readProfile();
  // Absent for a presence of 0; a count above 16777216 bytes or hexadecimal
  // text of the wrong length or with another character clears `ok`.
  [[nodiscard]] std::optional<EmbeddedEntity> readEmbeddedEntity();
};

void appendProfileValues(std::vector<XdataValue>& values, const ProfileRecord& profile);
// Presence, then type, bits, byte count and the bytes as upper-case
// hexadecimal text of at most 240 digits per value.
void appendEmbeddedEntityValues(std::vector<XdataValue>& values, const std::optional<EmbeddedEntity>& entity);

// Encoders write the newest version of each list.
[[nodiscard]] std::vector<XdataValue> loftValues(const LoftRecord& record);
[[nodiscard]] std::vector<XdataValue> primitiveValues(const PrimitiveRecord& record);
[[nodiscard]] std::vector<XdataValue> revolveValues(const RevolveRecord& record);
[[nodiscard]] std::vector<XdataValue> sweepValues(const SweepRecord& record);

[[nodiscard]] std::optional<LoftRecord> parseLoftRecord(const std::vector<XdataValue>& values);
[[nodiscard]] std::optional<PrimitiveRecord> parsePrimitiveRecord(const std::vector<XdataValue>& values);
[[nodiscard]] std::optional<RevolveRecord> parseRevolveRecord(const std::vector<XdataValue>& values);
[[nodiscard]] std::optional<SweepRecord> parseSweepRecord(const std::vector<XdataValue>& values);

// Records follow only non-mirroring similarities; any other matrix, and a
// loft with guides or a path under any matrix, gives no record.
[[nodiscard]] std::optional<PrimitiveRecord> transformPrimitiveRecord(const PrimitiveRecord& record,
                                                                      const math::Matrix4& matrix);
[[nodiscard]] std::optional<SweepRecord> transformSweepRecord(const SweepRecord& record, const math::Matrix4& matrix);
[[nodiscard]] std::optional<LoftRecord> transformLoftRecord(const LoftRecord& record, const math::Matrix4& matrix);
[[nodiscard]] std::optional<RevolveRecord> transformRevolveRecord(const RevolveRecord& record,
                                                                  const math::Matrix4& matrix);

class Entity;
// Moves every record the entity has, writing each back in the newest
// version, and removes those the matrix does not allow.
void transformProceduralRecords(Entity& entity, const math::Matrix4& matrix);

}  // namespace torv::engine
