/*
 * Matches a HATCH's drawn pattern lines against named unit patterns and stores associative
 * boundary handles. Pattern codes are grouped into line records, which are then reduced to a unit
 * pattern by undoing the hatch's scale and angle and making the origins relative to the first
 * line. resolveHatchPattern compares that unit pattern with the drawing's entry of the same name
 * to register or attach a pattern and derive the pattern origin. Boundary handles are gathered one
 * per loop and stored as xdata.
 */
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "dxf_assembled.hpp"
#include "torv/engine/drawing.hpp"

// A HATCH's pattern lines come rotated and scaled into the drawing; they go
// back to a named unit pattern. Associative hatches keep the handles of
// their boundary objects.
namespace torv::io::dxf {
namespace {

constexpr double kPatternRadiansPerDegree = 0.017453292519943295;
constexpr double kPatternDegreesPerRadian = 57.29577951308232;

// Rotates counter-clockwise by angle in radians.
math::Vector2 patternRotated(math::Vector2 v, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The tolerance grows with the values, and the +1 keeps it at 1e-6 or more near zero: 1000 and
// 1000.001 differ by 0.001, within 1e-6 × 2001.
bool patternValuesClose(double p, double q) { return std::fabs(p - q) <= 1e-6 * (std::fabs(p) + std::fabs(q) + 1); }

bool linesMatch(const engine::HatchPatternLine& p, const engine::HatchPatternLine& q, math::Vector2 pFirst,
                math::Vector2 qFirst) {
  // Adding 720 keeps fmod's argument positive for differences down to −720; a turn near 0 or near
  // 360 both count as equal.
  const double turn = std::fmod(p.angle - q.angle + 720, 360);
  if (!patternValuesClose(turn, 0) && !patternValuesClose(turn, 360)) return false;
  if (!patternValuesClose(p.delta.x, q.delta.x) || !patternValuesClose(p.delta.y, q.delta.y)) return false;
  // Origins are compared relative to each pattern's first origin, so a pattern shifted as a whole
  // still matches.
  if (!patternValuesClose(p.origin.x - pFirst.x, q.origin.x - qFirst.x)) return false;
  if (!patternValuesClose(p.origin.y - pFirst.y, q.origin.y - qFirst.y)) return false;
  if (p.dashes.size() != q.dashes.size()) return false;
  for (std::size_t i = 0; i < p.dashes.size(); ++i) {
    if (!patternValuesClose(p.dashes[i], q.dashes[i])) return false;
  }
  return true;
}

// A handle as hexadecimal text; none when it is not one.
std::optional<std::uint64_t> hexHandle(const std::string& text) {
  if (text.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 16);
  // Rejects text with no digits, trailing characters, or a value out of range.
  if (end == text.c_str() || *end != '\0' || errno == ERANGE) return std::nullopt;
  return value;
}

}  // namespace

bool readHatchPatternLine(std::int32_t code, double value, std::vector<HatchPatternLineRecord>& records) {
  // 53 starts a new line record; the other codes fill the latest one, and one is created if they
  // come before any 53.
  if (code == 53) {
    records.push_back({});
    records.back().angle = value;
    return true;
  }
  // Returns false for any other code, leaving records unchanged.
  if (code != 43 && code != 44 && code != 45 && code != 46 && code != 49 && code != 79) return false;
  if (records.empty()) records.push_back({});
  HatchPatternLineRecord& line = records.back();
  switch (code) {
    case 43: line.base.x = value; break;
    case 44: line.base.y = value; break;
    case 45: line.offset.x = value; break;
    case 46: line.offset.y = value; break;
    case 49: line.dashes.push_back(value); break;
    default: break;  // 79, the dash count: the dashes count themselves
  }
  return true;
}

engine::HatchPattern unitHatchPattern(const std::string& name, const std::vector<HatchPatternLineRecord>& records,
                                      double scale, double angle) {
  // A scale within 1e-12 of zero is treated as 1, so nothing is divided by zero.
  const double s = std::fabs(scale) > 1e-12 ? scale : 1.0;
  engine::HatchPattern pattern;
  pattern.name = name;
  const math::Vector2 first = records.empty() ? math::Vector2{} : records.front().base;
  for (const HatchPatternLineRecord& record : records) {
    const double theta = record.angle * kPatternRadiansPerDegree;
    engine::HatchPatternLine line;
    // The hatch angle is in radians and the line angle in degrees, hence the conversion.
    line.angle = record.angle - angle * kPatternDegreesPerRadian;
    // Origins are taken relative to the first line's base, unrotated and unscaled, so the first
    // line's origin is always (0, 0).
    line.origin = patternRotated(record.base - first, -angle) / s;
    const double c = std::cos(theta);
    const double sn = std::sin(theta);
    // The offset is expressed in the line's own frame, rotated by −θ, then divided by the scale;
    // likewise scale 2 turns a 1.0 dash into 0.5.
    line.delta = {(record.offset.x * c + record.offset.y * sn) / s, (-record.offset.x * sn + record.offset.y * c) / s};
    for (double dash : record.dashes) line.dashes.push_back(dash / s);
    pattern.lines.push_back(std::move(line));
  }
  return pattern;
}

bool hatchPatternsMatch(const engine::HatchPattern& a, const engine::HatchPattern& b) {
  if (a.lines.size() != b.lines.size()) return false;
  // Two empty patterns match.
  if (a.lines.empty()) return true;
  const math::Vector2 aFirst = a.lines.front().origin;
  const math::Vector2 bFirst = b.lines.front().origin;
  for (std::size_t i = 0; i < a.lines.size(); ++i) {
    if (!linesMatch(a.lines[i], b.lines[i], aFirst, bFirst)) return false;
  }
  return true;
}

void resolveHatchPattern(engine::HatchEntity& hatch, engine::Drawing& drawing,
                         const std::vector<HatchPatternLineRecord>& records) {
  // Pattern type 0 or no records leave the hatch as it is; types other than 1 and 2 also return
  // below without changes.
  if (records.empty() || hatch.patternType == 0) return;
  const math::Vector2 firstBase = records.front().base;
  if (hatch.patternType == 2) {
    hatch.patternOrigin = firstBase;
    return;
  }
  if (hatch.patternType != 1) return;
  if (!hatch.patternName.empty()) {
    // The first hatch with a name registers its unit pattern in the drawing, so later hatches of
    // that name are compared with it.
    if (drawing.hatchPatterns.find(hatch.patternName) == nullptr) {
      drawing.hatchPatterns.add(unitHatchPattern(hatch.patternName, records, hatch.patternScale, hatch.patternAngle));
    }
    engine::HatchPattern unit = unitHatchPattern(hatch.patternName, records, hatch.patternScale, hatch.patternAngle);
    const engine::HatchPattern* known = drawing.hatchPatterns.find(hatch.patternName);
    // A hatch whose lines differ from the registered pattern keeps its own copy; on first
    // registration the two match, so no copy is kept.
    if (known == nullptr || !hatchPatternsMatch(unit, *known)) hatch.ownPattern = std::move(unit);
  }
  const engine::HatchPattern* reference =
      hatch.ownPattern ? &*hatch.ownPattern : drawing.hatchPatterns.find(hatch.patternName);
  if (reference != nullptr && !reference->lines.empty()) {
    // The origin is the first drawn base minus the reference's first origin, scaled and rotated;
    // for a pattern built from these records that origin is (0, 0), so the result is the first
    // base.
    const math::Vector2 unitBase = reference->lines.front().origin * hatch.patternScale;
    hatch.patternOrigin = firstBase - patternRotated(unitBase, hatch.patternAngle);
  } else {
    hatch.patternOrigin = firstBase;
  }
}

void readHatchAssociations(engine::HatchEntity& hatch, const std::vector<GroupCodePair>& pairs) {
  // Each 92 starts the handle list of one loop; 330 pairs before the first 92 are ignored, and
  // values that are not hex are skipped.
  std::vector<std::vector<std::uint64_t>> handles;
  for (const GroupCodePair& pair : pairs) {
    if (pair.code == 92) {
      handles.emplace_back();
    } else if (pair.code == 330 && !handles.empty()) {
      if (const auto handle = hexHandle(pair.value)) handles.back().push_back(*handle);
    }
  }
  // Associations are stored only when there is one list per loop and each holds exactly one
  // non-zero handle; otherwise nothing is set.
  if (handles.size() != hatch.loops.size()) return;
  std::vector<std::pair<std::uint64_t, std::int32_t>> entries;
  for (const auto& list : handles) {
    if (list.size() != 1 || list.front() == 0) return;
    entries.emplace_back(list.front(), 0);
  }
  setHatchAssociations(hatch, entries);
}

void setHatchAssociations(engine::HatchEntity& hatch,
                          const std::vector<std::pair<std::uint64_t, std::int32_t>>& entries) {
  // An empty list sets nothing and leaves any existing association xdata in place.
  if (entries.empty()) return;
  std::vector<engine::XdataValue> items;
  for (const auto& [handle, flag] : entries) {
    // The item holds 32 bits; a wider handle keeps its low ones.
    items.push_back({1071, static_cast<std::int32_t>(static_cast<std::uint32_t>(handle & 0xFFFFFFFFu))});
    // Each loop gives a 1071 handle item followed by a 1070 flag item.
    items.push_back({1070, flag});
  }
  hatch.setXdata("TORV_ASSOC", std::move(items));
}

}  // namespace torv::io::dxf
