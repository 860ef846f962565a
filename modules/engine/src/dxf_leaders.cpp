/*
 * Finishes LEADER entities and reads MULTILEADER records. readMLeader picks the nested reader when
 * a 300 "CONTEXT_DATA{" group exists, and the compact one otherwise. The nested reader is a state
 * machine: outside, context, leader, line and after. Per-state helpers fill NestedValues, then
 * addNestedLines and applyNestedValues write them to the entity. completeLeader sets a LEADER's
 * hook line, annotation handle and arrow block, taking the block from ACAD xdata or else from the
 * dimension style.
 */
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "dxf_assembled.hpp"
#include "dxf_entities.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/leader.hpp"
#include "torv/engine/mleader.hpp"

// LEADER's hook line, annotation and arrow block; MULTILEADER in its nested
// (context block) and compact forms.
namespace torv::io::dxf {
namespace {

// Base-16 parse; "1A3" gives 419. Returns nullopt when no digits are read or the value overflows.
std::optional<std::uint64_t> leadingHex(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 16);
  if (end == text.c_str() || errno == ERANGE) return std::nullopt;
  return value;
}

std::string upperCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The last arrow block override in the "ACAD" data whose handle names a
// known block.
std::string arrowBlockOverride(const engine::XdataMap& xdata) {
  const auto found = xdata.find("ACAD");
  if (found == xdata.end()) return {};
  const auto& names = readState().blockNamesByHandle;
  std::string block;
  const std::vector<engine::XdataValue>& items = found->second;
  // An override is a 1070 group holding 341, followed by the handle string. The lookup tries the
  // handle as given, then upper-cased. The last match wins.
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    const auto* key = std::get_if<std::int32_t>(&items[i].value);
    const auto* handle = std::get_if<std::string>(&items[i + 1].value);
    if (items[i].code != 1070 || key == nullptr || *key != 341 || handle == nullptr) continue;
    auto name = names.find(*handle);
    if (name == names.end()) name = names.find(upperCased(*handle));
    if (name != names.end()) block = name->second;
  }
  return block;
}

struct LeaderRecord {
  math::Vector2 connection;
  math::Vector2 dogleg{1, 0};
  double doglegLength = 0;
  std::vector<std::vector<math::Vector2>> lines;
};

enum class MLeaderState { kOutside, kContext, kLeader, kLine, kAfter };

// -1 marks the sizes, flags and types as not given, and applyNestedValues tests for that.
struct NestedValues {
  double savedX = 0;
  math::Vector2 textLocation, blockPosition;
  double contextTextHeight = 0, contextArrowSize = 0;
  double landingGap = -1, doglegLength = -1, arrowSize = -1;
  bool hasText = false, hasBlock = false;
  std::int32_t contentType = -1, landing = -1, dogleg = -1;
  std::optional<std::int32_t> overrideFlags, textColor;
  std::string text;
  std::vector<LeaderRecord> leaders;
};

void readContextPair(MLeaderRead& result, NestedValues& n, MLeaderState& state, const GroupCodePair& pair) {
  const double value = toReal(pair.value);
  switch (pair.code) {
    case 12: n.textLocation.x = value; break;
    case 22: n.textLocation.y = value; break;
    case 15: n.blockPosition.x = value; break;
    case 25: n.blockPosition.y = value; break;
    case 30:
    case 130:
      // The first 30 or 130 group wins.
      if (!result.elevation) result.elevation = value;
      break;
    case 41: n.contextTextHeight = value; break;
    case 90:
      // Only the first 90 after group 290 has turned text on is kept as the text colour.
      if (n.hasText && !n.textColor) n.textColor = toInt(pair.value);
      break;
    case 140: n.contextArrowSize = value; break;
    case 145: n.landingGap = value; break;
    case 290: n.hasText = toInt(pair.value) != 0; break;
    case 296: n.hasBlock = toInt(pair.value) != 0; break;
    case 302:
      // Group 302 opens a new leader record, which later leader and line pairs write into.
      n.leaders.emplace_back();
      state = MLeaderState::kLeader;
      break;
    case 304: n.text = pair.value; break;
    case 341: result.blockHandle = pair.value; break;
    default: break;
  }
}

void readLeaderPair(NestedValues& n, MLeaderState& state, const GroupCodePair& pair) {
  LeaderRecord& leader = n.leaders.back();
  const double value = toReal(pair.value);
  switch (pair.code) {
    case 10:
    // Groups 10 and 11 both stash x. Group 20 completes the connection point and group 21
    // completes the dogleg.
    case 11: n.savedX = value; break;
    case 20: leader.connection = {n.savedX, value}; break;
    case 21: leader.dogleg = {n.savedX, value}; break;
    case 40: leader.doglegLength = value; break;
    case 303: state = MLeaderState::kContext; break;
    case 304:
      leader.lines.emplace_back();
      state = MLeaderState::kLine;
      break;
    default: break;
  }
}

void readAfterPair(MLeaderRead& result, NestedValues& n, const GroupCodePair& pair) {
  switch (pair.code) {
    case 41: n.doglegLength = toReal(pair.value); break;
    case 42: n.arrowSize = toReal(pair.value); break;
    case 90:
      // The first 90 group after the context block wins.
      if (!n.overrideFlags) n.overrideFlags = toInt(pair.value);
      break;
    case 172: n.contentType = toInt(pair.value); break;
    case 290: n.landing = toInt(pair.value); break;
    case 291: n.dogleg = toInt(pair.value); break;
    case 293:
      if (toInt(pair.value) != 0) result.annotative = true;
      break;
    case 340: result.styleHandle = pair.value; break;
    case 344:
      // Used only when no 341 inside the context block set the block handle.
      if (result.blockHandle.empty()) result.blockHandle = pair.value;
      break;
    default: break;
  }
}

void addNestedLines(engine::MLeaderEntity& entity, const NestedValues& n) {
  for (const LeaderRecord& leader : n.leaders) {
    for (const auto& line : leader.lines) {
      std::vector<math::Vector2> copy = line;
      // Each line is extended to its leader's connection point unless it already ends there. A
      // line from (0,0) with connection (5,0) becomes [(0,0), (5,0)], and any line still under two
      // points is dropped.
      if (copy.empty() || math::distance(copy.back(), leader.connection) > 1e-12) copy.push_back(leader.connection);
      if (copy.size() >= 2) entity.addLeaderLine(std::move(copy));
    }
  }
}

void applyNestedValues(engine::MLeaderEntity& e, const NestedValues& n) {
  if (n.contextTextHeight > 0) e.textHeight = n.contextTextHeight;
  // The sizes after the context block win over those inside it. The first leader's dogleg length
  // is used when no overall one was given.
  if (n.arrowSize > 0) {
    e.arrowSize = n.arrowSize;
  } else if (n.contextArrowSize > 0) {
    e.arrowSize = n.contextArrowSize;
  }
  if (n.landingGap >= 0) e.landingGap = n.landingGap;
  if (n.doglegLength >= 0) {
    e.landingDistance = n.doglegLength;
  } else if (!n.leaders.empty() && n.leaders.front().doglegLength >= 0) {
    e.landingDistance = n.leaders.front().doglegLength;
  }
  if (n.landing >= 0) e.hasLanding = n.landing != 0;
  if (n.dogleg >= 0) e.hasDogleg = n.dogleg != 0;
  std::int32_t type = n.contentType;
  // Without group 172, text gives type 2, a block gives 1, and otherwise 0. Values above 2 are
  // capped at 2.
  if (type < 0) type = n.hasText ? 2 : (n.hasBlock ? 1 : 0);
  e.contentType = static_cast<std::uint8_t>(type > 2 ? 2 : type);
  if (type == 2) {
    e.textContent = n.text;
    e.contentPosX = n.textLocation.x;
    // The text position is lowered by the text height: location y 10 with height 2.5 gives 7.5.
    e.contentPosY = n.textLocation.y - e.textHeight;
  } else if (type == 1) {
    e.contentPosX = n.blockPosition.x;
    e.contentPosY = n.blockPosition.y;
  } else if (!n.leaders.empty()) {
    const LeaderRecord& first = n.leaders.front();
    // Without content, the position is the end of the first dogleg: connection (5,0), dogleg (1,0)
    // and length 2 give (7,0).
    const math::Vector2 end = first.connection + first.dogleg * first.doglegLength;
    e.contentPosX = end.x;
    e.contentPosY = end.y;
  }
  e.propertyOverrideFlags = n.overrideFlags;
  e.textColor = n.textColor;
}

void readNested(const std::vector<GroupCodePair>& pairs, MLeaderRead& result) {
  NestedValues n;
  MLeaderState state = MLeaderState::kOutside;
  for (const GroupCodePair& pair : pairs) {
    // Groups 300 and 301 are handled before dispatch so they switch state from anywhere.
    if (pair.code == 300 && pair.value == "CONTEXT_DATA{") {
      state = MLeaderState::kContext;
      continue;
    }
    if (pair.code == 301) {
      state = MLeaderState::kAfter;
      continue;
    }
    switch (state) {
      case MLeaderState::kOutside:
        if (pair.code == 293 && toInt(pair.value) != 0) result.annotative = true;
        break;
      case MLeaderState::kContext: readContextPair(result, n, state, pair); break;
      case MLeaderState::kLeader: readLeaderPair(n, state, pair); break;
      case MLeaderState::kLine:
        // Line state is entered only through 302 and 304, so a leader and a line exist to append
        // to.
        if (pair.code == 10) {
          n.savedX = toReal(pair.value);
        } else if (pair.code == 20) {
          n.leaders.back().lines.back().push_back({n.savedX, toReal(pair.value)});
        } else if (pair.code == 305) {
          state = MLeaderState::kLeader;
        }
        break;
      case MLeaderState::kAfter: readAfterPair(result, n, pair); break;
    }
  }
  addNestedLines(*result.entity, n);
  applyNestedValues(*result.entity, n);
}

void readCompact(const std::vector<GroupCodePair>& pairs, engine::MLeaderEntity& e) {
  double savedX = 0;
  std::vector<math::Vector2> points;
  math::Vector2 text;
  std::optional<std::int32_t> type172;
  for (const GroupCodePair& pair : pairs) {
    // Every value is parsed as a real, but only the numeric codes below use it.
    const double value = toReal(pair.value);
    switch (pair.code) {
      case 2: e.setContentBlock(pair.value); break;
      case 10: savedX = value; break;
      // Points collect until a 302 group or the end of the record turns them into a leader line.
      case 20: points.push_back({savedX, value}); break;
      case 12: text.x = value; break;
      case 22: text.y = value; break;
      case 41:
        if (value > 0) e.arrowSize = value;
        break;
      case 42:
        if (value > 0) e.landingDistance = value;
        break;
      case 44:
        if (value > 0) e.landingGap = value;
        break;
      case 45:
        if (value > 0) e.textHeight = value;
        break;
      case 172: type172 = toInt(pair.value); break;
      case 291: e.hasDogleg = toInt(pair.value) != 0; break;
      case 302:
        if (!points.empty()) e.addLeaderLine(std::move(points));
        points.clear();
        break;
      case 304:
        e.textContent = pair.value;
        // Non-empty text makes the content type 2 only if nothing set it before.
        if (!pair.value.empty() && e.contentType == 0) e.contentType = 2;
        break;
      case 340: e.styleName = pair.value; break;
      default: break;
    }
  }
  if (!points.empty()) e.addLeaderLine(std::move(points));
  e.contentPosX = text.x;
  e.contentPosY = text.y;
  // Without group 172 the type that groups 2 and 304 set stands.
  if (type172) e.contentType = static_cast<std::uint8_t>(*type172 < 0 ? 0 : (*type172 > 2 ? 2 : *type172));
}

}  // namespace

void completeLeader(engine::LeaderEntity& leader, const LeaderExtras& extras, const engine::XdataMap& xdata,
                    const engine::DimStyleTable& styles, const std::string& styleName) {
  // Hook line: the direction from the second-last vertex to the last is stored, then the
  // second-last vertex is removed. For (0,0), (4,4), (6,4), hookDir is (1,0) and the vertices
  // become (0,0), (6,4).
  if (extras.hooklineFlag == 1 && leader.vertices.size() >= 3) {
    const math::Vector2 d = leader.vertices.back() - leader.vertices[leader.vertices.size() - 2];
    if (d.length() > 1e-12) leader.hookDir = d.normalized();
    leader.vertices.erase(leader.vertices.end() - 2);
    leader.hookLine = true;
  }
  leader.annotationWidth = extras.textWidth;
  if (!extras.annotationHandle.empty()) {
    // An unparsable annotation handle leaves the entity's value as it was.
    if (const auto handle = leadingHex(extras.annotationHandle)) leader.annotationHandle = *handle;
  }
  std::string block = arrowBlockOverride(xdata);
  // If there is no xdata override, the block comes from the named style, or from the current style
  // when the name is unknown.
  if (block.empty()) {
    const engine::DimStyle* style = styles.findByName(styleName);
    if (style == nullptr) style = styles.current();
    if (style != nullptr) block = style->leaderArrowBlock;
  }
  leader.arrowBlock = block;
}

MLeaderRead readMLeader(const std::vector<GroupCodePair>& pairs) {
  MLeaderRead result;
  result.entity = std::make_unique<engine::MLeaderEntity>();
  bool nested = false;
  bool beforeMarker = true;
  for (const GroupCodePair& pair : pairs) {
    if (pair.code == 300 && pair.value == "CONTEXT_DATA{") nested = true;
    if (pair.code == 100 && pair.value == "AcDbMLeader") beforeMarker = false;
    // Group 290 counts as annotative only before the AcDbMLeader marker. The nested reader also
    // reads group 293 for this.
    if (beforeMarker && pair.code == 290 && toInt(pair.value) != 0) result.annotative = true;
  }
  if (nested) {
    readNested(pairs, result);
  } else {
    readCompact(pairs, *result.entity);
  }
  return result;
}

}  // namespace torv::io::dxf
