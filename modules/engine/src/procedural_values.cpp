/*
 * Reads and writes the extended-data value lists of primitive, sweep, revolve and loft records.
 * Each writer builds a vector of XdataValue in a fixed order, and the matching parser walks the
 * same order with a ValueCursor. The cursor's ok flag turns false on the first missing or wrongly
 * typed item, or on a count the list cannot hold, and a parser returns none when the flag is false
 * at its end. Counts are checked against fixed limits and against the items remaining before
 * anything is reserved or looped. A revolve is written and read as a newest sweep list under its
 * own version text, so sweepOfRevolve and parseRevolveRecord must keep the same slots.
 */
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "torv/engine/procedural_records.hpp"

// The list formats of the procedural records: reading with a ValueCursor and
// writing value by value. Group codes: 1000 text, 1040 real, 1070 flags and
// counts, 1071 the numbers of an embedded entity.
namespace torv::engine {
namespace {

constexpr std::int32_t kTextCode = 1000;
constexpr std::int32_t kRealCode = 1040;
constexpr std::int32_t kCountCode = 1070;
// Only the three header numbers of an embedded entity use this code; its presence flag goes out as
// a count and its bytes as text.
constexpr std::int32_t kEmbeddedCode = 1071;

// Limits of the formats; a larger count is no record.
constexpr std::uint32_t kMostProfilePoints = 100000;
constexpr std::uint32_t kMostEmbeddedBytes = 16777216;
constexpr std::uint32_t kMostListed = 4096;
// 240 digits hold 120 bytes, so a 250-byte entity is written as texts of 240, 240 and 20 digits.
constexpr std::size_t kHexDigitsPerText = 240;
// The fewest values a profile takes (closed, count, bulge flag, normal,
// width) and a loft section with its entity presence.
constexpr std::uint64_t kLeastProfileValues = 7;
// A section is a profile followed by at least the one presence flag of its entity.
constexpr std::uint64_t kLeastSectionValues = kLeastProfileValues + 1;

// A negative count casts to a value above 2^31 and so is over every limit; -1 becomes 4294967295.
bool above(std::int32_t count, std::uint32_t limit) noexcept { return static_cast<std::uint32_t>(count) > limit; }

void addText(std::vector<XdataValue>& out, std::string text) { out.push_back({kTextCode, std::move(text)}); }
void addReal(std::vector<XdataValue>& out, double value) { out.push_back({kRealCode, value}); }
void addCount(std::vector<XdataValue>& out, std::int32_t value) { out.push_back({kCountCode, value}); }
// Flags are stored as count-code integers 1 or 0; the readers take any non-zero integer as true.
void addFlag(std::vector<XdataValue>& out, bool value) { addCount(out, value ? 1 : 0); }
void addVector(std::vector<XdataValue>& out, math::Vector3 v) {
  addReal(out, v.x);
  addReal(out, v.y);
  addReal(out, v.z);
}
void addMatrix(std::vector<XdataValue>& out, const RecordMatrix& m) {
  for (const double e : m) addReal(out, e);
}

// Bit k holds flags[k]: {true, false, true} packs to 5.
template <std::size_t N>
std::int32_t packedFlags(const std::array<bool, N>& flags) noexcept {
  std::int32_t packed = 0;
  for (std::size_t k = 0; k < N; ++k)
    if (flags[k]) packed |= 1 << k;
  return packed;
}

// Bits at N and above are ignored, so 13 unpacks to {true, false, true} for N = 3.
template <std::size_t N>
std::array<bool, N> unpackedFlags(std::int32_t packed) noexcept {
  std::array<bool, N> flags{};
  for (std::size_t k = 0; k < N; ++k) flags[k] = (packed >> k) & 1;
  return flags;
}

// Elements are read in storage order; on a short list the rest become 0 and the cursor's ok turns
// false.
RecordMatrix readMatrix(ValueCursor& in) {
  RecordMatrix m{};
  for (double& e : m) e = in.readReal();
  return m;
}

// The value of an upper-case hexadecimal digit, lower case read alike; -1 for
// any other character.
int hexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool isVersion(const std::vector<XdataValue>& values, const char* version) {
  // An empty list, or one whose first item is not text, matches no version.
  if (values.empty()) return false;
  const auto* text = std::get_if<std::string>(&values.front().value);
  return text && *text == version;
}

// Two upper-case digits per byte, high half first; from + count must not pass bytes.size(), which
// the caller keeps by taking the smaller of the chunk size and what is left.
std::string hexText(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(2 * count);
  for (std::size_t i = from; i < from + count; ++i) {
    text.push_back(digits[bytes[i] >> 4]);
    text.push_back(digits[bytes[i] & 0xF]);
  }
  return text;
}

// The sweep list after its version item; `version` is 1, 2 or 3.
std::optional<SweepRecord> parseSweepBody(const std::vector<XdataValue>& values, int version) {
  ValueCursor in(values);
  SweepRecord r;
  r.profile = in.readProfile();
  r.pathProfile = in.readProfile();
  r.firstMatrix = readMatrix(in);
  r.secondMatrix = readMatrix(in);
  r.matrix = readMatrix(in);
  r.firstValue = in.readReal();
  r.secondValue = in.readReal();
  // Version 1 leaves the extrusion fields, source entity, option and flags at their defaults;
  // version 2 adds the first four, version 3 the option and three packed flags.
  if (version >= 2) {
    r.isExtrusion = in.readInteger() != 0;
    r.extrusionVector = in.readVector3();
    r.extrusionValue = in.readReal();
    r.sourceEntity = in.readEmbeddedEntity();
    if (!in.ok) return std::nullopt;
  }
  if (version >= 3) {
    r.sweepOption = in.readInteger();
    r.sweepFlags = unpackedFlags<3>(in.readInteger());
  }
  if (!in.ok) return std::nullopt;
  return r;
}

// The sweep record that stands for a revolve in its list.
SweepRecord sweepOfRevolve(const RevolveRecord& revolve) {
  // The axis point takes elements 3, 7 and 11 of firstMatrix, the angles the two values and the
  // axis direction the extrusion vector; parseRevolveRecord reads back these same slots.
  SweepRecord sweep;
  sweep.profile = revolve.profile;
  sweep.sourceEntity = revolve.sourceEntity;
  sweep.firstMatrix[3] = revolve.axisPoint.x;
  sweep.firstMatrix[7] = revolve.axisPoint.y;
  sweep.firstMatrix[11] = revolve.axisPoint.z;
  sweep.matrix = revolve.matrix;
  sweep.firstValue = revolve.angles[0];
  sweep.secondValue = revolve.angles[1];
  sweep.extrusionVector = revolve.axisDirection;
  sweep.sweepOption = 2;
  // These flags pack to 4.
  sweep.sweepFlags = {false, false, true};
  return sweep;
}

}  // namespace

// Each of count entries needs `each` items: 10 points of 4 items need 40 remaining. Returning ok
// makes an earlier failure also read as false.
bool ValueCursor::fits(std::uint64_t count, std::uint64_t each) noexcept {
  // Both factors are below 2^32, so the product cannot overflow.
  if (count * each > remaining()) ok = false;
  return ok;
}

std::string ValueCursor::readText() {
  if (index >= values.size()) {
    ok = false;
    return {};
  }
  // The index advances before the type check, so a wrongly typed item is still used up.
  const auto* text = std::get_if<std::string>(&values[index++].value);
  if (!text) {
    ok = false;
    return {};
  }
  return *text;
}

double ValueCursor::readReal() {
  if (index >= values.size()) {
    ok = false;
    return 0;
  }
  const auto* real = std::get_if<double>(&values[index++].value);
  if (!real) {
    ok = false;
    return 0;
  }
  return *real;
}

std::int32_t ValueCursor::readInteger() {
  if (index >= values.size()) {
    ok = false;
    return 0;
  }
  const auto* integer = std::get_if<std::int32_t>(&values[index++].value);
  if (!integer) {
    ok = false;
    return 0;
  }
  return *integer;
}

math::Vector3 ValueCursor::readVector3() {
  const double x = readReal();
  const double y = readReal();
  const double z = readReal();
  return {x, y, z};
}

// The seven header values are read first; the count is then checked against the limit and against
// 3 items per point, or 4 with bulges, before the reserve. With bulges the two lists grow
// together, otherwise bulges stays empty.
ProfileRecord ValueCursor::readProfile() {
  ProfileRecord p;
  p.closed = readInteger() != 0;
  const std::int32_t count = readInteger();
  const bool withBulges = readInteger() != 0;
  p.normal = readVector3();
  p.constantWidth = readReal();
  if (above(count, kMostProfilePoints)) {
    ok = false;
    return p;
  }
  if (!fits(static_cast<std::uint32_t>(count), withBulges ? 4 : 3)) return p;
  p.points.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count && ok; ++i) {
    p.points.push_back(readVector3());
    if (withBulges) p.bulges.push_back(readReal());
  }
  return p;
}

std::optional<EmbeddedEntity> ValueCursor::readEmbeddedEntity() {
  const std::int32_t presence = readInteger();
  // A zero presence flag is a valid absence and leaves ok untouched.
  if (!ok || presence == 0) return std::nullopt;
  EmbeddedEntity e;
  e.type = readInteger();
  e.bits = readInteger();
  const std::int32_t count = readInteger();
  if (above(count, kMostEmbeddedBytes)) {
    ok = false;
    return std::nullopt;
  }
  // The texts are joined as they come; the list's end bounds the loop.
  const std::size_t digits = 2 * static_cast<std::size_t>(count);
  std::string text;
  // A count of 3 needs 6 digits, which texts "ABCD" and "EF" supply; a text that carries past the
  // needed digits makes the length test below fail.
  while (text.size() < digits && index < values.size()) {
    const auto* part = std::get_if<std::string>(&values[index++].value);
    if (!part) {
      ok = false;
      break;
    }
    text += *part;
  }
  if (!ok || text.size() != digits) {
    ok = false;
    return std::nullopt;
  }
  // Each byte comes from two digits, high first: "A5" gives 165.
  e.data.resize(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < e.data.size(); ++i) {
    const int high = hexDigit(text[2 * i]);
    const int low = hexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) {
      ok = false;
      return std::nullopt;
    }
    e.data[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return e;
}

void appendProfileValues(std::vector<XdataValue>& out, const ProfileRecord& p) {
  // Whenever any bulge is stored, every point gets one, missing ones padded with 0, so readProfile
  // reads a steady 4 items per point.
  const bool withBulges = !p.bulges.empty();
  addFlag(out, p.closed);
  addCount(out, static_cast<std::int32_t>(p.points.size()));
  addFlag(out, withBulges);
  addVector(out, p.normal);
  addReal(out, p.constantWidth);
  for (std::size_t i = 0; i < p.points.size(); ++i) {
    addVector(out, p.points[i]);
    if (withBulges) addReal(out, i < p.bulges.size() ? p.bulges[i] : 0.0);
  }
}

void appendEmbeddedEntityValues(std::vector<XdataValue>& out, const std::optional<EmbeddedEntity>& entity) {
  // Zero bytes write no text items, which readEmbeddedEntity accepts since it then needs zero
  // digits.
  addFlag(out, entity.has_value());
  if (!entity) return;
  out.push_back({kEmbeddedCode, entity->type});
  out.push_back({kEmbeddedCode, entity->bits});
  out.push_back({kEmbeddedCode, static_cast<std::int32_t>(entity->data.size())});
  const std::size_t bytesPerText = kHexDigitsPerText / 2;
  for (std::size_t from = 0; from < entity->data.size(); from += bytesPerText)
    addText(out, hexText(entity->data, from, std::min(bytesPerText, entity->data.size() - from)));
}

std::vector<XdataValue> loftValues(const LoftRecord& r) {
  std::vector<XdataValue> out;
  // Always the second format; a section with no entry in sectionEntities is written with a zero
  // presence flag.
  addText(out, "LOFT 2");
  addCount(out, static_cast<std::int32_t>(r.sections.size()));
  for (std::size_t i = 0; i < r.sections.size(); ++i) {
    appendProfileValues(out, r.sections[i]);
    appendEmbeddedEntityValues(out, i < r.sectionEntities.size() ? r.sectionEntities[i] : std::nullopt);
  }
  addCount(out, static_cast<std::int32_t>(r.guideEntities.size()));
  for (const EmbeddedEntity& guide : r.guideEntities) appendEmbeddedEntityValues(out, guide);
  appendEmbeddedEntityValues(out, r.pathEntity);
  addCount(out, r.normalOption);
  addReal(out, r.draftAngles[0]);
  addReal(out, r.draftAngles[1]);
  addReal(out, r.draftMagnitudes[0]);
  addReal(out, r.draftMagnitudes[1]);
  addCount(out, packedFlags(r.options));
  addMatrix(out, r.matrix);
  addFlag(out, r.hasPathCurve);
  // The path curve is written only with a flag of 1, the one value parseLoftRecord takes as a
  // curve.
  if (r.hasPathCurve) appendProfileValues(out, r.pathCurve);
  addCount(out, static_cast<std::int32_t>(r.guideCurves.size()));
  for (const ProfileRecord& curve : r.guideCurves) appendProfileValues(out, curve);
  return out;
}

std::vector<XdataValue> sweepValues(const SweepRecord& r) {
  std::vector<XdataValue> out;
  // Always the version 3 layout, which parseSweepBody reads in full for version 3.
  addText(out, "SWEEP 3");
  appendProfileValues(out, r.profile);
  appendProfileValues(out, r.pathProfile);
  addMatrix(out, r.firstMatrix);
  addMatrix(out, r.secondMatrix);
  addMatrix(out, r.matrix);
  addReal(out, r.firstValue);
  addReal(out, r.secondValue);
  addFlag(out, r.isExtrusion);
  addVector(out, r.extrusionVector);
  addReal(out, r.extrusionValue);
  appendEmbeddedEntityValues(out, r.sourceEntity);
  addCount(out, r.sweepOption);
  addCount(out, packedFlags(r.sweepFlags));
  return out;
}

std::vector<XdataValue> revolveValues(const RevolveRecord& r) {
  std::vector<XdataValue> out = sweepValues(sweepOfRevolve(r));
  // Only the version text differs from a sweep list.
  out.front().value = std::string("REVOLVE 1");
  return out;
}

std::vector<XdataValue> primitiveValues(const PrimitiveRecord& r) {
  std::vector<XdataValue> out;
  // No version text: the kind name, three vectors and a flag make the eleven fixed items
  // parsePrimitiveRecord expects, followed by the name and value pairs.
  addText(out, r.kindName);
  addVector(out, r.origin);
  addVector(out, r.xAxis);
  addVector(out, r.zAxis);
  addFlag(out, r.kindFlag);
  for (const auto& [name, value] : r.parameters) {
    addText(out, name);
    addReal(out, value);
  }
  return out;
}

std::optional<LoftRecord> parseLoftRecord(const std::vector<XdataValue>& values) {
  const bool second = isVersion(values, "LOFT 2");
  if (!second && !isVersion(values, "LOFT 1")) return std::nullopt;
  ValueCursor in(values);
  LoftRecord r;
  const std::int32_t sections = in.readInteger();
  // Going over a limit ends the parse at once, while a count that fails fits only clears ok and is
  // caught by the final check.
  if (above(sections, kMostListed)) return std::nullopt;
  if (in.fits(static_cast<std::uint32_t>(sections), kLeastSectionValues)) {
    for (std::int32_t i = 0; i < sections && in.ok; ++i) {
      r.sections.push_back(in.readProfile());
      r.sectionEntities.push_back(in.readEmbeddedEntity());
    }
  }
  const std::int32_t guides = in.readInteger();
  if (above(guides, kMostListed)) return std::nullopt;
  // Each guide takes at least its presence flag; guides whose flag is zero are skipped, not
  // stored.
  if (in.fits(static_cast<std::uint32_t>(guides), 1)) {
    for (std::int32_t i = 0; i < guides && in.ok; ++i)
      if (auto guide = in.readEmbeddedEntity()) r.guideEntities.push_back(std::move(*guide));
  }
  r.pathEntity = in.readEmbeddedEntity();
  r.normalOption = in.readInteger();
  r.draftAngles[0] = in.readReal();
  r.draftAngles[1] = in.readReal();
  r.draftMagnitudes[0] = in.readReal();
  r.draftMagnitudes[1] = in.readReal();
  r.options = unpackedFlags<8>(in.readInteger());
  r.matrix = readMatrix(in);
  // The first format ends after the matrix, so it has no path curve and no guide curves.
  if (second) {
    if (in.readInteger() == 1) {
      r.pathCurve = in.readProfile();
      r.hasPathCurve = true;
    }
    const std::int32_t curves = in.readInteger();
    if (above(curves, kMostListed)) return std::nullopt;
    if (in.fits(static_cast<std::uint32_t>(curves), kLeastProfileValues))
      for (std::int32_t i = 0; i < curves && in.ok; ++i) r.guideCurves.push_back(in.readProfile());
  }
  if (!in.ok) return std::nullopt;
  return r;
}

std::optional<SweepRecord> parseSweepRecord(const std::vector<XdataValue>& values) {
  static constexpr const char* versions[] = {"SWEEP 1", "SWEEP 2", "SWEEP 3"};
  // The position in the table gives the version: "SWEEP 2" at index 1 parses as version 2.
  for (int v = 0; v < 3; ++v)
    if (isVersion(values, versions[v])) return parseSweepBody(values, v + 1);
  return std::nullopt;
}

std::optional<RevolveRecord> parseRevolveRecord(const std::vector<XdataValue>& values) {
  if (!isVersion(values, "REVOLVE 1")) return std::nullopt;
  // The revolve's list is a newest sweep list under another version text.
  const std::optional<SweepRecord> sweep = parseSweepBody(values, 3);
  if (!sweep) return std::nullopt;
  RevolveRecord r;
  r.profile = sweep->profile;
  r.sourceEntity = sweep->sourceEntity;
  r.axisPoint = {sweep->firstMatrix[3], sweep->firstMatrix[7], sweep->firstMatrix[11]};
  r.axisDirection = sweep->extrusionVector;
  r.angles = {sweep->firstValue, sweep->secondValue};
  r.matrix = sweep->matrix;
  return r;
}

std::optional<PrimitiveRecord> parsePrimitiveRecord(const std::vector<XdataValue>& values) {
  // Eleven fixed items, then whole (name, value) pairs.
  if (values.size() < 11 || (values.size() - 11) % 2 != 0) return std::nullopt;
  // Starting at index 0, the kind name at the front is read as the first item.
  ValueCursor in(values, 0);
  PrimitiveRecord r;
  r.kindName = in.readText();
  r.origin = in.readVector3();
  r.xAxis = in.readVector3();
  r.zAxis = in.readVector3();
  r.kindFlag = in.readInteger() != 0;
  // The even count checked above keeps a pair from being split; a wrongly typed name or value
  // clears ok and ends the loop.
  while (in.ok && in.remaining() > 0) {
    std::string name = in.readText();
    const double value = in.readReal();
    r.parameters.emplace_back(std::move(name), value);
  }
  if (!in.ok) return std::nullopt;
  return r;
}

}  // namespace torv::engine
