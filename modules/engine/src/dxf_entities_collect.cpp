/*
 * Fills a PendingEntity record from the group code pairs of one DXF entity, and reads the ENTITIES
 * section with it: parseEntities hands each non-zero pair to collectPair, and each code-0 pair
 * first builds the entity collected so far, then opens the next kind. collectPair tries its steps
 * in a fixed order: the INSERT 360 handle, the SECTIONOBJECT colour, kinds kept as raw pairs, the
 * MTEXT, LEADER and VIEWPORT extras, the hatch steps, the helix and the spline weights; whatever
 * is left goes to the general table in collectFromTable and collectNumber. open sets the mode that
 * changes how the shared codes are read, and the list modes keep their last vertex in the plain
 * slots until the next 10 or 11 commits it. reset restores the initial slots but keeps the MLINE
 * first direction and miter, the clip vertices and, on request, the extended data.
 */
#include <array>
#include <charconv>
#include <limits>

#include "dxf_entities.hpp"
#include "dxf_sections.hpp"

namespace torv::io::dxf {
namespace {

bool isNonZero(const std::string& value) { return toInt(value) != 0; }

// A group 5 as a handle; 0 when it is not hexadecimal, and for values the
// handle counter could not go on from (2^63 or more).
std::uint64_t handleOf(const std::string& value) {
  std::uint64_t parsed = 0;
  const char* first = value.data();
  const char* last = first + value.size();
  // Base 16 with no prefix and nothing after the digits: "1A" gives 26, while "0x1A" stops at the
  // x and "1A " ends early, so both give 0.
  const auto [end, error] = std::from_chars(first, last, parsed, 16);
  if (error != std::errc() || end != last) return 0;
  // "8000000000000000" is exactly 2^63 and gives 0.
  if (parsed >= (std::uint64_t{1} << 63)) return 0;
  return parsed;
}

// A numeric group that reads as a number, for the fields that keep their
// old value otherwise.
std::optional<double> strictReal(const std::string& value) {
  // from_chars takes neither leading blanks nor a '+', so both are skipped first; text after the
  // number is allowed, so "2.5mm" gives 2.5, and an empty or blank value gives nullopt.
  double parsed = 0;
  const char* first = value.data();
  const char* last = first + value.size();
  while (first != last && (*first == ' ' || *first == '\t')) ++first;
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, parsed);
  if (error != std::errc() || end == first) return std::nullopt;
  return parsed;
}

// The code minus the base picks the axis: code 22 with base 12 is offset 10, so Y; any other
// offset changes nothing.
void setAxis(math::Vector3& point, std::int32_t code, std::int32_t base, double value) {
  const std::int32_t offset = code - base;
  if (offset == 0) point.x = value;
  if (offset == 10) point.y = value;
  if (offset == 20) point.z = value;
}

bool isAxisCode(std::int32_t code, std::int32_t base) { return code == base || code == base + 10 || code == base + 20; }

// 1010 to 1013 open a point whose Y stays 0 until its 1020 to 1023 group; 1040 to 1042 become
// reals, 1070 and 1071 integers, and every other code keeps its text.
engine::XdataValue xdataItem(std::int32_t code, const std::string& value) {
  engine::XdataValue item;
  item.code = code;
  if (code >= 1010 && code <= 1013) {
    item.value = math::Vector2{toReal(value), 0};
  } else if (code >= 1040 && code <= 1042) {
    item.value = toReal(value);
  } else if (code == 1070 || code == 1071) {
    item.value = toInt(value);
  } else {
    item.value = value;
  }
  return item;
}

void collectXdata(PendingEntity& record, std::int32_t code, const std::string& value) {
  // Before a 1001 names an application, extended data groups are dropped.
  if (record.xdataApp.empty()) return;
  if (code >= 1024 && code <= 1033) return;  // Z values are not kept
  auto& items = record.xdata[record.xdataApp];
  // A Y group joins only the item just added with its code minus 10: 1011 then 1021 fills that
  // point's Y, while a 1021 after anything else is dropped; get_if also skips an item that holds
  // no point.
  if (code >= 1020 && code <= 1023) {
    if (items.empty() || items.back().code != code - 10) return;
    auto* point = std::get_if<math::Vector2>(&items.back().value);
    if (point != nullptr) point->y = toReal(value);
    return;
  }
  items.push_back(xdataItem(code, value));
}

void keepPair(std::vector<GroupCodePair>& pairs, const GroupCodePair& pair) {
  // Keeps the code, value and blank count; the last member is left empty.
  pairs.push_back(GroupCodePair{pair.code, pair.value, pair.trailingBlanks, {}});
}

void appendWithBlanks(std::string& text, const GroupCodePair& pair) {
  // The reader records trailing blanks apart from the value, so they are appended again here to
  // keep the spaces where MTEXT chunks join.
  text += pair.value;
  if (pair.trailingBlanks > 0) text.append(static_cast<std::size_t>(pair.trailingBlanks), ' ');
}

// Point 10's X: in the list modes it also finishes the vertex before.
void collectX10(PendingEntity& r, double v) {
  // Each 10 commits the vertex before it: for 10 1, 20 2, 42 0.5, 10 3, 20 4 in an LWPOLYLINE, the
  // second 10 pushes (1, 2) with bulge 0.5 and zeroes the bulge and widths, leaving (3, 4) pending
  // for the builder.
  if (r.splineMode) {
    if (!r.noPendingVertex) {
      r.controlPoints.push_back({r.x10, r.y20});
      r.controlZ.push_back(r.z30);
    }
    r.noPendingVertex = false;
    r.x10 = v;
    // Y returns to 0, so a vertex with no 20 sits on the X axis.
    r.y20 = 0;
  } else if (r.lwMode) {
    if (r.noPendingVertex) {
      r.noPendingVertex = false;
    } else {
      r.lwVertices.push_back({r.x10, r.y20});
      r.lwBulges.push_back(r.lwBulge);
      r.lwStartWidths.push_back(r.lwStartWidth);
      r.lwEndWidths.push_back(r.lwEndWidth);
      r.lwBulge = r.lwStartWidth = r.lwEndWidth = 0;
    }
    r.x10 = v;
    r.y20 = 0;
  } else if (r.hatchMode) {
    // In a hatch each 10 starts a point of the current loop and the next 20 gives its Y.
    r.hatchCurrentLoop.push_back({v, 0});
  } else if (r.regionMode) {
    // A region point that comes before any 90 has no loop and is dropped.
    if (!r.regionLoops.empty()) r.regionLoops.back().vertices.push_back({v, 0});
  } else if (r.leaderMode) {
    if (!r.noPendingVertex) r.leaderVertices.push_back({r.x10, r.y20});
    r.noPendingVertex = false;
    r.x10 = v;
    r.y20 = 0;
  } else {
    r.x10 = v;
  }
}

void collectY20(PendingEntity& r, double v) {
  // Y goes to the last hatch or region point when there is one; otherwise into the plain slot,
  // which in the list modes is the pending vertex's Y.
  if (r.hatchMode && !r.hatchCurrentLoop.empty()) {
    r.hatchCurrentLoop.back().y = v;
  } else if (r.regionMode && !r.regionLoops.empty() && !r.regionLoops.back().vertices.empty()) {
    r.regionLoops.back().vertices.back().y = v;
  } else {
    r.y20 = v;
  }
}

void collectX11(PendingEntity& r, double v) {
  if (r.splineMode) {
    // Spline fit points stay pending through their own flag, so they interleave freely with the
    // control points on code 10.
    if (r.fitPointPending) {
      r.fitPoints.push_back({r.x11, r.y21});
      r.fitZ.push_back(r.z31);
    }
    r.fitPointPending = true;
    r.y21 = 0;
    r.x11 = v;
  } else if (r.mlineMode) {
    // MLINE vertices come on code 11 and share noPendingVertex with the other list modes.
    if (!r.noPendingVertex) r.mlineVertices.push_back({r.x11, r.y21});
    r.noPendingVertex = false;
    r.y21 = 0;
    r.x11 = v;
  } else {
    r.x11 = v;
    r.has11 = true;
  }
}

void collectCode70(PendingEntity& r, std::int32_t v) {
  if (r.mlineMode) {
    r.mlineInt70 = v;
  } else if (r.kind == "ARC_DIMENSION" && r.arcDimFirst70Seen) {
    r.int70second = v;
  } else {
    r.int70 = v;
    if (r.kind == "ARC_DIMENSION") r.arcDimFirst70Seen = true;
  }
}

void collectCode71(PendingEntity& r, std::int32_t v) {
  if (r.splineMode) {
    r.splineDegree = v;
  } else if (r.mtextMode) {
    // An MTEXT's 71 is kept in the int70 slot, so its builder reads it there.
    r.int70 = v;
  } else if (r.leaderMode) {
    r.leaderInt71 = v;
  } else if (r.mlineMode) {
    r.mlineInt71 = v;
  } else {
    r.int71 = v;
  }
}

void collectCode74(PendingEntity& r, std::int32_t v) {
  if (!r.mlineMode) {
    r.int74 = v;
    return;
  }
  r.mlineHas74 = true;
  // While the first MLINE vertex is still pending, its 74 takes the 12 and 13 values collected by
  // then as the first direction and miter, and arms the next 41 as its offset.
  if (r.mlineVertices.empty()) {
    r.mlineFirstDirection = {r.x12, r.y22};
    r.mlineFirstMiter = {r.x13, r.y23};
    r.mlineOffsetPending = true;
  }
}

void collectText(PendingEntity& r, const GroupCodePair& pair) {
  // MTEXT joins its chunks, TOLERANCE keeps every line and the last one as text, a table keeps
  // each cell, and other kinds keep the last 1.
  if (r.mtextMode) {
    appendWithBlanks(r.text, pair);
  } else if (r.toleranceMode) {
    r.toleranceLines.push_back(pair.value);
    r.text = pair.value;
  } else if (r.tableMode) {
    r.tableCellTexts.push_back(pair.value);
  } else {
    r.text = pair.value;
  }
}

// Points, their coordinates and the other reals and integers of the table.
bool collectNumber(PendingEntity& r, std::int32_t c, const std::string& v) {
  // False for codes this table does not hold, so collectFromTable goes on to its text, handle and
  // extended data codes.
  switch (c) {
    case 10: collectX10(r, toReal(v)); return true;
    case 20: collectY20(r, toReal(v)); return true;
    case 30: r.z30 = toReal(v); return true;
    case 11: collectX11(r, toReal(v)); return true;
    case 21: r.y21 = toReal(v); return true;
    case 31: r.z31 = toReal(v); return true;
    case 12: r.x12 = toReal(v); return true;
    case 22: r.y22 = toReal(v); return true;
    case 32: r.z32 = toReal(v); return true;
    case 13: r.x13 = toReal(v); r.has13 = true; return true;
    case 23: r.y23 = toReal(v); return true;
    case 33: r.z33 = toReal(v); return true;
    case 14:
      r.x14 = toReal(v);
      // WIPEOUT clip vertices come as 14 and 24 pairs; a 24 before any 14 sets only y24.
      if (r.kind == "WIPEOUT") r.clipVertices.push_back({r.x14, 0});
      return true;
    case 24:
      r.y24 = toReal(v);
      if (r.kind == "WIPEOUT" && !r.clipVertices.empty()) r.clipVertices.back().y = r.y24;
      return true;
    case 15: r.x15 = toReal(v); return true;
    case 25: r.y25 = toReal(v); return true;
    case 16: r.x16 = toReal(v); return true;
    case 26: r.y26 = toReal(v); return true;
    case 38: r.elevation38 = toReal(v); return true;
    case 39: r.entityThickness = toReal(v); return true;
    case 40:
      // Code 40 is a knot in a spline, a start width in an LWPOLYLINE and real40 elsewhere.
      if (r.splineMode) r.knots.push_back(toReal(v));
      else if (r.lwMode) r.lwStartWidth = toReal(v);
      else r.real40 = toReal(v);
      return true;
    case 41:
      if (r.mlineMode) {
        // Only the 41 armed by the first vertex's 74 is kept; the flag drops at once, so later 41
        // groups in an MLINE go nowhere.
        if (r.mlineOffsetPending) r.mlineOffsets.push_back(toReal(v));
        r.mlineOffsetPending = false;
      } else if (r.lwMode) {
        r.lwEndWidth = toReal(v);
      } else {
        r.real41 = toReal(v);
      }
      return true;
    case 42:
      if (r.lwMode) r.lwBulge = toReal(v);
      else if (r.regionMode && !r.regionLoops.empty()) r.regionLoops.back().bulges.push_back(toReal(v));
      else r.real42 = toReal(v);
      return true;
    case 43: r.real43 = toReal(v); return true;
    case 44: r.real44 = toReal(v); return true;
    case 45: r.real45 = toReal(v); return true;
    case 48: r.linetypeScale = toReal(v); return true;
    case 50: r.angle50 = toReal(v); r.has50 = true; return true;
    case 51: r.angle51 = toReal(v); return true;
    case 52: r.angle52 = toReal(v); r.has52 = true; return true;
    case 53: r.angle53 = toReal(v); r.has53 = true; return true;
    case 62: r.color = toInt(v); return true;
    case 63: r.color63 = toInt(v); return true;
    case 67: r.paperSpace = toInt(v); return true;
    case 68: r.int68 = toInt(v); return true;
    case 69: r.int69 = toInt(v); return true;
    case 70: collectCode70(r, toInt(v)); return true;
    case 71: collectCode71(r, toInt(v)); return true;
    case 72:
      if (!r.mlineMode) r.int72 = toInt(v);
      return true;
    case 73:
      if (r.mlineMode) r.mlineInt73 = toInt(v);
      else r.int73 = toInt(v);
      return true;
    case 74: collectCode74(r, toInt(v)); return true;
    case 75: r.int75 = toInt(v); return true;
    case 90:
      // The count in the file reserves nothing: the points come as they come.
      if (r.regionMode) r.regionLoops.emplace_back();
      else r.int90 = toInt(v);
      return true;
    case 91: r.int91 = toInt(v); return true;
    case 92:
      if (r.hatchMode) {
        // A 92 closes the current hatch point loop with the flags of the 92 before it, then keeps
        // its own value as the flags of the next loop; the clear leaves the moved-from vector
        // known to be empty.
        if (!r.hatchCurrentLoop.empty()) {
          r.hatchPointLoops.push_back(std::move(r.hatchCurrentLoop));
          r.hatchPointLoopFlags.push_back(r.hatchCurrentFlags);
          r.hatchCurrentLoop.clear();
        }
        r.hatchCurrentFlags = toInt(v);
      } else {
        r.int92 = toInt(v);
      }
      return true;
    case 140: r.real140 = toReal(v); return true;
    case 141:
      // The table lists 141, 142 and 171 take values only in a table; other kinds drop them.
      if (r.tableMode) r.tableRowHeights.push_back(toReal(v));
      return true;
    case 142:
      if (r.tableMode) r.tableColumnWidths.push_back(toReal(v));
      return true;
    case 171:
      if (r.tableMode) r.tableCellFlags.push_back(toInt(v));
      return true;
    case 172: r.int172 = toInt(v); return true;
    case 210: r.extrusionX = toReal(v); return true;
    case 220: r.extrusionY = toReal(v); return true;
    case 230: r.extrusionZ = toReal(v); return true;
    case 281: r.int281 = toInt(v); return true;
    case 282: r.int282 = toInt(v); return true;
    case 283: r.int283 = toInt(v); return true;
    case 291: r.int291 = toInt(v); return true;
    case 370: r.lineweight = toInt(v); return true;
    case 420: r.trueColor = toInt(v); return true;
    case 421: r.color421 = toInt(v); return true;
    case 440: r.transparency = toInt(v); return true;
    case 441: r.transparency441 = toInt(v); return true;
    default: return false;
  }
}

void collectFromTable(PendingEntity& r, const GroupCodePair& pair) {
  const std::int32_t c = pair.code;
  const std::string& v = pair.value;
  if (collectNumber(r, c, v)) return;
  switch (c) {
    case 1: collectText(r, pair); return;
    case 2: r.name2 = v; return;
    case 3:
      if (r.mtextMode) appendWithBlanks(r.text, pair);
      else r.text3 = v;
      return;
    case 4: r.text4 = v; return;
    case 5: r.handle = handleOf(v); return;
    case 6: r.linetype = v; return;
    case 7: r.styleName = v; return;
    case 8: r.layer = v; return;
    case 290:
      // Kinds in ownsCode290, LEADER and MULTILEADER read 290 otherwise, so their 290 never sets
      // the annotative flag.
      if (!r.leaderMode && !ownsCode290(r.kind)) r.flag290 = isNonZero(v);
      return;
    case 304: r.text = v; return;
    case 331: r.refs331.push_back(v); return;
    case 340: r.handle340 = v; return;
    case 347: r.entityMaterialHandle = v; return;
    case 348: r.entityVisualStyleHandle = v; return;
    case 380:
      // Value 1 sets ByBlock; any other value leaves the plot style as it was.
      if (toInt(v) == 1) r.plotStyle = "ByBlock";
      return;
    case 390: r.plotStyle = v; return;
    // Every extended data group after this, up to the next 1001, belongs to this application.
    case 1001: r.xdataApp = v; return;
    default:
      if (c >= 1000 && c <= 1071) collectXdata(r, c, v);
      return;
  }
}

bool isPatternLineCode(std::int32_t code) {
  // The pattern line groups, kept in file order for the pattern-line reader.
  return code == 53 || code == 43 || code == 44 || code == 45 || code == 46 || code == 49 || code == 79;
}

// The hatch steps; true when they finished the pair.
bool collectHatchPair(PendingEntity& r, const GroupCodePair& pair) {
  const std::int32_t c = pair.code;
  // 47 and 98 end the pattern data and go on through the steps below rather than returning.
  if (c == 47 || c == 98) {
    r.inPatternData = false;
  } else if (c == 75) {
    r.hatchStyle = toInt(pair.value);
    return true;
  } else if (c == 76) {
    r.hatchPatternType = toInt(pair.value);
    return true;
  } else if (c == 77) {
    r.hatchPatternDouble = isNonZero(pair.value);
    return true;
  } else if (c == 78) {
    r.inPatternData = true;
    return true;
  } else if (r.inPatternData && isPatternLineCode(c)) {
    keepPair(r.hatchPatternPairs, pair);
    return true;
  }
  // The seed and gradient steps see pairs only outside the boundary data, or the 98 that ends it;
  // accept returns false on 98, so the branch below still closes the boundary data.
  if ((!r.inBoundaryData || c == 98) && r.hatchExtras.accept(c, pair.value)) return true;
  // 91 opens the boundary data.
  if (c == 91) {
    r.inBoundaryData = true;
    return true;
  }
  if (c == 98) {
    r.inBoundaryData = false;
    return true;
  }
  // Boundary pairs are kept in file order yet return false, so they also reach the general table:
  // their 10 and 20 groups build point loops there, split by each 92.
  if (r.inBoundaryData) {
    keepPair(r.hatchBoundaryPairs, pair);
    return false;
  }
  // Outside the boundary data a 10 or 20 is taken here, so it never starts a point loop.
  return c == 10 || c == 20;
}

}  // namespace

bool HelixData::accept(std::int32_t code, const std::string& value) {
  // Only a HELIX takes part, and only after 100 "AcDbHelix"; any other 100 ends the helix data,
  // and the groups before it are read as a spline.
  if (!isHelix) return false;
  if (code == 100) {
    inHelixData = value == "AcDbHelix";
    return inHelixData;
  }
  if (!inHelixData) return false;
  if (isAxisCode(code, 10)) setAxis(axisBase, code, 10, toReal(value));
  else if (isAxisCode(code, 11)) setAxis(start, code, 11, toReal(value));
  else if (isAxisCode(code, 12)) setAxis(axisVector, code, 12, toReal(value));
  else if (code == 40) radius = toReal(value);
  else if (code == 41) turns = toReal(value);
  else if (code == 42) turnHeight = toReal(value);
  else if (code == 280) constraint = toInt(value);
  else if (code == 290) rightHanded = isNonZero(value);
  else if (code != 90 && code != 91) return false;
  return true;
}

bool HatchExtras::accept(std::int32_t code, const std::string& value) {
  // 98 starts the seed points but stays untaken, so the hatch step can end the boundary data.
  if (code == 98) {
    inSeeds = true;
    return false;
  }
  if (inSeeds && code == 10) {
    seedX = toReal(value);
    seedXPending = true;
    return true;
  }
  if (inSeeds && code == 20) {
    // A seed's 10 waits for its 20; a 20 with no 10 before it is dropped.
    if (seedXPending) seedPoints.push_back({seedX, toReal(value)});
    seedXPending = false;
    return true;
  }
  if (code == 450) {
    inSeeds = false;
    inGradient = true;
    // A 450 of 0 leaves no gradient, so the gradient groups after it are still taken, only to be
    // dropped.
    if (toInt(value) != 0) gradient = engine::HatchGradient{};
    return true;
  }
  if (!inGradient) return false;
  switch (code) {
    case 451: if (gradient) gradient->reserved = toInt(value); return true;
    case 452: if (gradient) gradient->singleColor = isNonZero(value) ? 1 : 0; return true;
    // The stop count is taken and not used: stops are built one per 463.
    case 453: return true;
    case 460: if (gradient) gradient->angle = toReal(value); return true;
    case 461: if (gradient) gradient->shift = toReal(value); return true;
    case 462: if (gradient) gradient->tint = toReal(value); return true;
    case 463: if (gradient) gradient->stops.push_back({toReal(value), 0, 0}); return true;
    // 63 and 421 apply to the last stop: 463 0, 63 5, 463 1, 63 7 gives two stops with colours 5
    // and 7; the RGB keeps its low 24 bits.
    case 63: if (gradient && !gradient->stops.empty()) gradient->stops.back().aci = toInt(value); return true;
    case 421:
      if (gradient && !gradient->stops.empty()) gradient->stops.back().rgb = toInt(value) & 0xFFFFFF;
      return true;
    case 470: if (gradient) gradient->name = value; return true;
    default: return false;
  }
}

bool LeaderExtras::accept(std::int32_t code, const std::string& value) {
  // The 340 annotation handle is always taken.
  if (code == 340) {
    annotationHandle = value;
    return true;
  }
  if (code != 41 && code != 74 && code != 75) return false;
  const std::optional<double> number = strictReal(value);
  // A value that is not a number is still taken, so the old value stays and the group never
  // reaches real41, int74 or int75.
  if (!number) return true;
  if (code == 41) textWidth = *number;
  else if (code == 74) hooklineDirection = toInt(value);
  else hooklineFlag = toInt(value);
  return true;
}

bool MTextColumnData::accept(std::int32_t code, const std::string& value) {
  // Extended data groups go on to the general table.
  if (code >= 1000) return false;
  if (code == 101) {
    inEmbeddedObject = true;
    return true;
  }
  // Before the 101 only the 46 defined height is taken.
  if (!inEmbeddedObject) {
    if (code != 46) return false;
    definedHeight = toReal(value);
    return true;
  }
  // Inside the embedded object every code below 1000 is taken, stored or not, so for example a 10
  // there never overwrites x10.
  switch (code) {
    case 44: columnWidth = toReal(value); break;
    case 45: gutter = toReal(value); break;
    case 46: columnHeights.push_back(toReal(value)); break;
    case 71: columnType = toInt(value); break;
    case 72: columnCount = toInt(value); break;
    case 73: flowReversed = isNonZero(value); break;
    case 74: autoHeight = isNonZero(value); break;
    default: break;
  }
  return true;
}

void ViewportExtras::accept(std::int32_t code, const std::string& value) {
  const double v = toReal(value);
  // Values out of int32 range give 0; the negated test also sends NaN to 0.
  const auto truncated = [v] {
    if (!(v > -2147483648.0 && v < 2147483648.0)) return std::int32_t{0};
    return static_cast<std::int32_t>(v);
  };
  if (isAxisCode(code, 16)) setAxis(viewDirection, code, 16, v);
  else if (isAxisCode(code, 17)) setAxis(viewTarget, code, 17, v);
  else if (code == 42) lensLength = v;
  else if (code == 43) frontClip = v;
  else if (code == 44) backClip = v;
  else if (code == 79) orthoType = truncated();
  else if (code == 110 || code == 120 || code == 130) setAxis(ucsOrigin, code - 100, 10, v);
  else if (code == 111 || code == 121 || code == 131) setAxis(ucsXAxis, code - 100, 11, v);
  else if (code == 112 || code == 122 || code == 132) setAxis(ucsYAxis, code - 100, 12, v);
  else if (code == 146) ucsElevation = v;
  else if (code == 170) shadePlotMode = truncated();
}

bool isSurfaceKind(std::string_view kind) noexcept {
  static constexpr std::array<std::string_view, 7> kSurfaces{
      "SURFACE", "PLANESURFACE", "NURBSURFACE", "EXTRUDEDSURFACE", "REVOLVEDSURFACE", "SWEPTSURFACE", "LOFTEDSURFACE"};
  for (const auto name : kSurfaces) {
    if (kind == name) return true;
  }
  return false;
}

bool rawPairKinds(std::string_view kind) noexcept {
  // Surface kinds count as well.
  static constexpr std::array<std::string_view, 8> kKinds{"MULTILEADER", "ACAD_TABLE", "IMAGE", "3DSOLID",
                                                           "BODY",        "MESH",       "LIGHT", "SECTIONOBJECT"};
  for (const auto name : kKinds) {
    if (kind == name) return true;
  }
  return isSurfaceKind(kind);
}

bool isCommonPropertyCode(std::int32_t code) noexcept {
  switch (code) {
    // These codes go both to the raw list and to the plain slots of a raw-pair kind; so do codes
    // from 1000 up, which makes extended data collected for those kinds too.
    case 5: case 6: case 8: case 48: case 62: case 67: case 347: case 370: case 420: case 440: return true;
    default: return code >= 1000;
  }
}

bool ownsCode290(std::string_view kind) noexcept {
  static constexpr std::array<std::string_view, 9> kKinds{"REGION", "3DSOLID", "BODY",        "SURFACE", "ACAD_TABLE",
                                                           "VIEWPORT", "HELIX", "MULTILEADER", "MESH"};
  for (const auto name : kKinds) {
    if (kind == name) return true;
  }
  return isSurfaceKind(kind);
}

void PendingEntity::open(const std::string& entityKind) {
  // Sets at most one mode and clears none, so the record must have been reset since the last
  // entity; WIPEOUT reads its vertices like an LWPOLYLINE and HELIX like a spline.
  kind = entityKind;
  if (kind == "LWPOLYLINE" || kind == "WIPEOUT") {
    lwMode = true;
    noPendingVertex = true;
  } else if (kind == "SPLINE" || kind == "HELIX") {
    splineMode = true;
    fitPointPending = false;
    helix.isHelix = kind == "HELIX";
    splineWeights.clear();
  } else if (kind == "MTEXT") {
    mtextMode = true;
    mtextColumns.reset();
  } else if (kind == "HATCH") {
    hatchMode = true;
    inBoundaryData = false;
  } else if (kind == "LEADER" || kind == "MULTILEADER") {
    leaderMode = true;
    noPendingVertex = true;
    // Only LEADER resets its extras; a MULTILEADER keeps its leader mode without them.
    if (kind == "LEADER") leaderExtras.reset();
  } else if (kind == "MLINE") {
    mlineMode = true;
    noPendingVertex = true;
  } else if (kind == "REGION") {
    regionMode = true;
  } else if (kind == "TOLERANCE") {
    toleranceMode = true;
  } else if (kind == "ACAD_TABLE") {
    tableMode = true;
  }
}

void PendingEntity::reset(bool keepXdata) {
  PendingSlots fresh;
  fresh.mlineFirstDirection = mlineFirstDirection;
  fresh.mlineFirstMiter = mlineFirstMiter;
  // The clip vertices are moved to the fresh slots, so they survive until the WIPEOUT branch
  // empties them.
  fresh.clipVertices = std::move(clipVertices);
  if (keepXdata) {
    fresh.xdataApp = std::move(xdataApp);
    fresh.xdata = std::move(xdata);
  }
  // Only the PendingSlots part is replaced, so drawing, lastInsert, the heavy polyline and the
  // region sequence carry over to the next entity.
  static_cast<PendingSlots&>(*this) = std::move(fresh);
}

void collectPair(PendingEntity& r, const GroupCodePair& pair) {
  const std::int32_t c = pair.code;
  const std::string& v = pair.value;
  // An INSERT's 360 is taken before any other step.
  if (c == 360 && r.kind == "INSERT") {
    r.handle360 = v;
    return;
  }
  if (r.kind == "SECTIONOBJECT") {
    // In a SECTIONOBJECT a 62 after 100 "AcDbSection" is kept raw only, so it never sets the
    // entity colour.
    if (c == 62 && r.afterSectionMarker) {
      keepPair(r.rawPairs, pair);
      return;
    }
    if (c == 100) r.afterSectionMarker = v == "AcDbSection";
  }
  // Raw-pair kinds keep every pair; only the common property codes go on to the slots.
  if (rawPairKinds(r.kind)) {
    keepPair(r.rawPairs, pair);
    if (!isCommonPropertyCode(c)) return;
  }
  // A REGION keeps its pairs raw and also reads them into its loops.
  if (r.kind == "REGION") keepPair(r.rawPairs, pair);
  if (r.kind == "MTEXT" && r.mtextColumns.accept(c, v)) return;
  if (r.kind == "LEADER" && r.leaderExtras.accept(c, v)) return;
  // The viewport extras only copy the values, so the same pair still fills the plain slots below.
  if (r.kind == "VIEWPORT") r.viewportExtras.accept(c, v);
  if (r.hatchMode && collectHatchPair(r, pair)) return;
  if (r.helix.accept(c, v)) return;
  // A spline's 41 is a weight, never real41.
  if (r.splineMode && c == 41) {
    r.splineWeights.push_back(toReal(v));
    return;
  }
  collectFromTable(r, pair);
}

void parseEntities(engine::Drawing& drawing, std::istream& in) {
  PendingEntity record(drawing);
  GroupCodePair pair;
  while (readGroupCodePair(in, pair)) {
    if (pair.code != 0) {
      collectPair(record, pair);
      continue;
    }
    // Building before checking the name makes sure the last entity is built at ENDSEC or EOF.
    buildEntity(record);
    if (pair.value == "ENDSEC" || pair.value == "EOF") break;
    record.open(pair.value);
  }
  // With endOfSequence set, a region sequence still open at the end of the section gives up its
  // polylines, which go to the drawing as they are.
  releaseRegionLoopPolylines(
      record, [&drawing](std::unique_ptr<engine::Entity> polyline) { drawing.addEntity(std::move(polyline)); }, true);
}

// The section reader's argument order over parseEntities.
void readEntitiesSection(std::istream& in, engine::Drawing& drawing) { parseEntities(drawing, in); }

}  // namespace torv::io::dxf
