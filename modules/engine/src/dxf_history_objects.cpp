/*
 * Reads the solid-history objects of a DXF OBJECTS section into DxfReadState. History objects and
 * evaluation graphs become handle maps, and each ACSH_*_CLASS node is rebuilt from its pairs. A
 * node's pairs go through readNodePair, which tracks a subclass stage and hands each pair to the
 * loft, revolve, sweep, matrix or primitive reader; encoded curves are gathered as bit counts and
 * hex bytes. After the last pair, a finish step for the node's class decodes the curves into the
 * matching record. The node is then stored by handle unless its extrusion, sweep or revolve record
 * could not be made.
 */
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dxf_entities.hpp"
#include "dxf_objects.hpp"
#include "torv/engine/dxf_curve_bits.hpp"
#include "torv/engine/dxf_pairs.hpp"
#include "torv/engine/history_node.hpp"

namespace torv::io::dxf {
namespace {

// The slots and entries that collect a node's bit-coded curves while its
// pairs are read; they are decoded once the last pair is in.
struct HistoryCurveSlot {
  // Set from code 90, while the bytes collect from code-310 hex pairs.
  std::int32_t bitCount = 0;
  std::vector<std::uint8_t> bytes;
};

// Chosen by code 93 (CrossSection), 96 (Guide) or 98 (Path).
enum class LoftEntryRole : std::uint8_t { CrossSection, Guide, Path };

struct HistoryLoftEntry {
  LoftEntryRole role = LoftEntryRole::CrossSection;
  std::int32_t type = 0;
  std::int32_t bitCount = 0;
  std::vector<std::uint8_t> bytes;
};

enum class HistoryNodeClass : std::uint8_t { Other, Extrusion, Sweep, Revolve, Loft };

HistoryNodeClass historyNodeClassOf(std::string_view type) {
  if (type == "ACSH_EXTRUSION_CLASS") return HistoryNodeClass::Extrusion;
  if (type == "ACSH_SWEEP_CLASS") return HistoryNodeClass::Sweep;
  if (type == "ACSH_REVOLVE_CLASS") return HistoryNodeClass::Revolve;
  if (type == "ACSH_LOFT_CLASS") return HistoryNodeClass::Loft;
  return HistoryNodeClass::Other;
}

// Everything one node object builds up pair by pair.
struct HistoryNodeReading {
  engine::ProceduralRecords node;
  HistoryNodeClass kind = HistoryNodeClass::Other;
  std::string handle;
  // 0 before the AcDbShHistoryNode marker, 1 within it, and 2 after any later subclass marker
  // other than AcDbShPrimitive and AcDbEvalExpr.
  int stage = 0;
  engine::SweepRecord sweep;
  engine::RevolveRecord revolve;
  engine::LoftRecord loft;
  HistoryCurveSlot slots[2];  // profile, path
  // 77 means no encoded curve: encodedCurve returns none for it and finishLoft stores no section
  // entity for it.
  std::int32_t profileType = 77;
  std::int32_t pathType = 77;
  // Empty until a code-92 or code-93 pair picks a slot; code-90 and code-310 pairs before that are
  // ignored.
  std::optional<std::size_t> currentSlot;
  // Counts of the code-46 and code-47 values already placed in the two sweep matrices.
  std::size_t profileMatrixTaken = 0;
  std::size_t pathMatrixTaken = 0;
  std::vector<HistoryLoftEntry> loftEntries;

  [[nodiscard]] bool sweepLike() const {
    return kind == HistoryNodeClass::Extrusion || kind == HistoryNodeClass::Sweep;
  }
};

std::int32_t bitCountOf(std::string_view text) {
  const std::int32_t count = toInt(text);
  // Negative counts are read as zero.
  return count < 0 ? 0 : count;
}

// Bytes past what the bit count covers are not part of the record.
void cutToBitCount(std::vector<std::uint8_t>& bytes, std::int32_t bitCount) {
  // For example, 20 bits need (20+7)/8 = 3 bytes, so a 5-byte run is cut to 3; a count of 0
  // empties the run, and shorter runs are left alone.
  const std::size_t needed = (static_cast<std::size_t>(bitCount) + 7) / 8;
  if (bytes.size() > needed) bytes.resize(needed);
}

void readLoftPair(HistoryNodeReading& r, const engine::RawGroup& pair) {
  engine::LoftRecord& loft = r.loft;
  const std::int32_t code = pair.code;
  if (code >= 41 && code <= 42) {
    // Codes 41 and 42 fill draftAngles[0] and [1]; codes 43 and 44 fill draftMagnitudes[0] and
    // [1].
    loft.draftAngles[static_cast<std::size_t>(code - 41)] = toReal(pair.value);
  } else if (code >= 43 && code <= 44) {
    loft.draftMagnitudes[static_cast<std::size_t>(code - 43)] = toReal(pair.value);
  } else if (code == 70) {
    loft.normalOption = toInt(pair.value);
  } else if (code >= 290 && code <= 297) {
    // Codes 290 to 297 map to options[0] to options[7], and any non-zero value counts as true.
    loft.options[static_cast<std::size_t>(code - 290)] = toInt(pair.value) != 0;
  } else if (code == 93 || code == 96) {
    const LoftEntryRole role = code == 93 ? LoftEntryRole::CrossSection : LoftEntryRole::Guide;
    r.loftEntries.push_back({role, toInt(pair.value), 0, {}});
  } else if (code == 98) {
    const std::int32_t type = toInt(pair.value);
    // Path types below 1 add no entry.
    if (type >= 1) r.loftEntries.push_back({LoftEntryRole::Path, type, 0, {}});
  } else if ((code == 94 || code == 97 || code == 99) && !r.loftEntries.empty()) {
    // Bit counts and hex bytes always go to the most recent entry, whatever its role; before any
    // entry exists they are dropped.
    r.loftEntries.back().bitCount = bitCountOf(pair.value);
  } else if (code == 310 && !r.loftEntries.empty()) {
    appendHexBytes(r.loftEntries.back().bytes, pair.value);
  }
}

void readRevolvePair(HistoryNodeReading& r, const engine::RawGroup& pair) {
  engine::RevolveRecord& revolve = r.revolve;
  const double value = toReal(pair.value);
  switch (pair.code) {
    case 10: revolve.axisPoint.x = value; break;
    case 20: revolve.axisPoint.y = value; break;
    case 30: revolve.axisPoint.z = value; break;
    case 11: revolve.axisDirection.x = value; break;
    case 21: revolve.axisDirection.y = value; break;
    case 31: revolve.axisDirection.z = value; break;
    case 40: revolve.angles[0] = value; break;
    case 41: revolve.angles[1] = value; break;
    // A revolve has a single curve, so code 92 always selects slot 0.
    case 92:
      r.profileType = toInt(pair.value);
      r.currentSlot = 0;
      break;
    case 90:
      if (r.currentSlot) r.slots[0].bitCount = bitCountOf(pair.value);
      break;
    case 310:
      if (r.currentSlot) appendHexBytes(r.slots[0].bytes, pair.value);
      break;
    default: break;
  }
}

void takeMatrixValue(engine::RecordMatrix& matrix, std::size_t& taken, double value) {
  // Values past the end of the matrix are dropped.
  if (taken < matrix.size()) matrix[taken++] = value;
}

void readSweepPair(HistoryNodeReading& r, const engine::RawGroup& pair) {
  engine::SweepRecord& sweep = r.sweep;
  const bool extrusion = r.kind == HistoryNodeClass::Extrusion;
  const double value = toReal(pair.value);
  switch (pair.code) {
    // Codes 10, 20, 30 and 42 apply only to extrusions, and code 45 only to sweeps.
    case 10: if (extrusion) sweep.extrusionVector.x = value; break;
    case 20: if (extrusion) sweep.extrusionVector.y = value; break;
    case 30: if (extrusion) sweep.extrusionVector.z = value; break;
    case 42: if (extrusion) sweep.extrusionValue = value; break;  // draft angle
    case 45: if (!extrusion) sweep.secondValue = value; break;  // twist angle
    case 46: takeMatrixValue(sweep.firstMatrix, r.profileMatrixTaken, value); break;
    case 47: takeMatrixValue(sweep.secondMatrix, r.pathMatrixTaken, value); break;
    case 48: sweep.firstValue = value; break;  // scale factor
    case 70: sweep.sweepOption = toInt(pair.value); break;
    case 92:
      r.profileType = toInt(pair.value);
      r.currentSlot = 0;
      break;
    case 93:
      r.pathType = toInt(pair.value);
      r.currentSlot = 1;
      break;
    case 90:
      if (r.currentSlot) r.slots[*r.currentSlot].bitCount = bitCountOf(pair.value);
      break;
    case 310:
      if (r.currentSlot) appendHexBytes(r.slots[*r.currentSlot].bytes, pair.value);
      break;
    // Stored inverted: the flag is true when the value is 0, whereas codes 293 and 294 are true
    // when non-zero.
    case 292: sweep.sweepFlags[0] = toInt(pair.value) == 0; break;  // surface
    case 293: sweep.sweepFlags[1] = toInt(pair.value) != 0; break;  // alignment
    case 294: sweep.sweepFlags[2] = toInt(pair.value) != 0; break;  // align start
    default: break;
  }
}

void readNodeMatrixPair(HistoryNodeReading& r, const engine::RawGroup& pair) {
  // Codes 40 to 55 fill nodeMatrix[0] to [15] in order.
  if (pair.code < 40 || pair.code > 55) return;
  double value = toReal(pair.value);
  // The file keeps the last six elements in degrees, as angle codes go.
  if (pair.code >= 50) value *= std::numbers::pi / 180.0;
  // For example, code 52 with a value of 180 sets element 12 to pi.
  r.node.nodeMatrix[static_cast<std::size_t>(pair.code - 40)] = value;
}

void readPrimitivePair(HistoryNodeReading& r, const engine::RawGroup& pair) {
  if (pair.code >= 40 && pair.code <= 49) {
    // Values are appended in file order, so shapeOf later matches on how many of them arrived.
    r.node.values.push_back(toReal(pair.value));
  } else if (pair.code == 92) {
    r.node.sideCount = toInt(pair.value);
  }
}

void readNodePair(HistoryNodeReading& r, const engine::RawGroup& pair) {
  if (pair.code == 100) {
    if (pair.value == "AcDbShHistoryNode") {
      r.stage = 1;
    } else if (pair.value != "AcDbShPrimitive" && pair.value != "AcDbEvalExpr" && r.stage >= 1) {
      r.stage = 2;
    }
    return;
  }
  if (pair.code == 5) {
    r.handle = normalizedHandle(pair.value);
    return;
  }
  // The class-specific readers take stage-2 pairs first; only nodes of other classes reach
  // readPrimitivePair.
  if (r.stage == 2 && r.kind == HistoryNodeClass::Loft) return readLoftPair(r, pair);
  if (r.stage == 2 && r.kind == HistoryNodeClass::Revolve) return readRevolvePair(r, pair);
  if (r.stage == 2 && r.sweepLike()) return readSweepPair(r, pair);
  if (r.stage == 1) return readNodeMatrixPair(r, pair);
  if (r.stage == 2) readPrimitivePair(r, pair);
}

std::optional<engine::EncodedCurve> encodedCurve(std::int32_t type, const HistoryCurveSlot& slot) {
  // Type 77, any type below 1, or an empty byte run gives no encoded curve.
  if (type == 77 || type < 1 || slot.bytes.empty()) return std::nullopt;
  return engine::EncodedCurve{type, slot.bitCount, slot.bytes};
}

std::optional<engine::ProfileRecord> decodedSlot(std::int32_t type, const HistoryCurveSlot& slot) {
  return readCurveData(type, slot.bytes, slot.bitCount);
}

// An extrusion has no path: only a path type of 0 makes it one.
void finishExtrusion(HistoryNodeReading& r) {
  // pathType starts at 77, so only a code-93 pair with value 0 lets an extrusion through;
  // otherwise it has no sweep record and is not stored.
  if (r.pathType != 0) return;
  HistoryCurveSlot& slot = r.slots[0];
  // The profile is decoded from the full byte run, and only the stored encoded copy is trimmed.
  const std::optional<engine::ProfileRecord> profile = decodedSlot(r.profileType, slot);
  cutToBitCount(slot.bytes, slot.bitCount);
  r.sweep.sourceEntity = encodedCurve(r.profileType, slot);
  if (profile) r.sweep.profile = *profile;
  // Either a decoded profile or an encoded curve is enough to keep the record.
  if (!profile && !r.sweep.sourceEntity) return;
  r.sweep.isExtrusion = true;
  r.sweep.matrix = r.node.nodeMatrix;
  r.node.sweep = std::move(r.sweep);
}

void finishSweep(HistoryNodeReading& r) {
  // Unlike extrusion and revolve, both curves must decode here; there is no fallback to the
  // encoded form alone.
  const std::optional<engine::ProfileRecord> profile = decodedSlot(r.profileType, r.slots[0]);
  const std::optional<engine::ProfileRecord> path = decodedSlot(r.pathType, r.slots[1]);
  if (!profile || !path) return;
  r.sweep.profile = *profile;
  r.sweep.pathProfile = *path;
  r.sweep.matrix = r.node.nodeMatrix;
  r.node.sweep = std::move(r.sweep);
}

void finishRevolve(HistoryNodeReading& r) {
  HistoryCurveSlot& slot = r.slots[0];
  // The run is trimmed before decoding, so the decoder sees only the bytes the bit count covers.
  cutToBitCount(slot.bytes, slot.bitCount);
  const std::optional<engine::ProfileRecord> profile = decodedSlot(r.profileType, slot);
  r.revolve.sourceEntity = encodedCurve(r.profileType, slot);
  if (profile) r.revolve.profile = *profile;
  if (!profile && !r.revolve.sourceEntity) return;
  r.revolve.matrix = r.node.nodeMatrix;
  r.node.revolve = std::move(r.revolve);
}

// Every cross section keeps its place, decoded or not, so the profiles stay
// aligned with their encoded forms.
void finishLoft(HistoryNodeReading& r) {
  engine::LoftRecord& loft = r.loft;
  // Path entries overwrite one another, so the last one wins, and guides are kept only in encoded
  // form.
  for (HistoryLoftEntry& entry : r.loftEntries) {
    cutToBitCount(entry.bytes, entry.bitCount);
    engine::EncodedCurve encoded{entry.type, entry.bitCount, entry.bytes};
    switch (entry.role) {
      case LoftEntryRole::CrossSection: {
        std::optional<engine::ProfileRecord> profile = readCurveData(entry.type, entry.bytes, entry.bitCount);
        loft.sections.push_back(profile ? std::move(*profile) : engine::ProfileRecord{});
        loft.sectionEntities.push_back(entry.type == 77 ? std::nullopt
                                                        : std::optional<engine::EncodedCurve>(std::move(encoded)));
        break;
      }
      case LoftEntryRole::Guide: loft.guideEntities.push_back(std::move(encoded)); break;
      case LoftEntryRole::Path: loft.pathEntity = std::move(encoded); break;
    }
  }
  loft.matrix = r.node.nodeMatrix;
  r.node.loft = std::move(loft);
}

bool isHistoryNodeType(std::string_view type) {
  // 12 is the shortest length that leaves at least one character between "ACSH_" and "_CLASS".
  return type.size() >= 12 && type.starts_with("ACSH_") && type.ends_with("_CLASS") && type != "ACSH_HISTORY_CLASS";
}

}  // namespace

void readHistoryObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state) {
  // A history object maps its handle to its first code-360 reference, and an evaluation graph maps
  // its handle to all of them.
  if (type != "ACSH_HISTORY_CLASS" && type != "ACAD_EVALUATION_GRAPH") return;
  std::string handle;
  std::vector<std::string> references;
  for (const engine::RawGroup& pair : pairs) {
    if (pair.code == 5) handle = normalizedHandle(pair.value);
    if (pair.code == 360) references.push_back(normalizedHandle(pair.value));
  }
  // Nothing is stored without a handle and at least one reference.
  if (handle.empty() || references.empty()) return;
  if (type == "ACSH_HISTORY_CLASS") {
    state.historyGraphOf[handle] = std::move(references.front());
  } else {
    state.graphNodes[handle] = std::move(references);
  }
}

void readHistoryNodeObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state) {
  if (!isHistoryNodeType(type)) return;
  HistoryNodeReading r;
  r.node.className = std::string(type);
  r.kind = historyNodeClassOf(type);
  // The default revolve axis, kept when the node gives no code-11, 21 or 31 pairs.
  r.revolve.axisDirection = {0, 0, 1};
  for (const engine::RawGroup& pair : pairs) readNodePair(r, pair);
  switch (r.kind) {
    case HistoryNodeClass::Extrusion: finishExtrusion(r); break;
    case HistoryNodeClass::Sweep: finishSweep(r); break;
    case HistoryNodeClass::Revolve: finishRevolve(r); break;
    case HistoryNodeClass::Loft: finishLoft(r); break;
    case HistoryNodeClass::Other: break;
  }
  // Lofts and other classes are stored whenever they have a handle, and a repeated handle replaces
  // the earlier node.
  if (r.handle.empty()) return;
  if (r.sweepLike() && !r.node.sweep) return;
  if (r.kind == HistoryNodeClass::Revolve && !r.node.revolve) return;
  state.historyNodes[r.handle] = std::move(r.node);
}

}  // namespace torv::io::dxf
