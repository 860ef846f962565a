/*
 * Writes the part every entity record shares and the head of vertex, attribute and end-of-sequence
 * sub-records. Both read the writer context of the running write. The entity header picks the
 * handle and selects the entity's reserved sub-record handles, which writeSubRecordHeader then
 * draws on in call order, so an entity's header must precede its sub-records. Groups that point at
 * records of other sections are held back until those records are written. Bulged loop areas are
 * computed here, and entities read with a flipped normal are re-created through a clone that keeps
 * their handle and context entries.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>

#include "dxf_entities.hpp"
#include "dxf_write_entity_records.hpp"
#include "dxf_write_sections.hpp"
#include "dxf_writer_context.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/engine/dxf_conversions.hpp"
#include "torv/engine/dxf_finishing.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/entity.hpp"

namespace torv::io::dxf {
namespace {

using engine::EntityType;

// A full turn in radians, used to bring an arc sweep into (0, 2π].
constexpr double kTwoPi = 6.283185307179586;

// The handle this header writes: a forced one first, then the planned one,
// then a fresh one. Only a planned or fresh handle selects the entity's
// reserved sub-record handles.
std::string headerHandle(WriterContext& c, const engine::Entity& entity) {
  if (!c.forcedHandle.empty()) {
    // A forced handle is used once: it is taken and cleared, and the sub-record selection of the
    // previous entity is left as it was.
    std::string handle = std::move(c.forcedHandle);
    c.forcedHandle.clear();
    return handle;
  }
  const auto planned = c.entityHandles.find(&entity);
  const std::uint64_t handle = planned != c.entityHandles.end() ? planned->second : nextFreeHandle(c);
  const auto subRecords = c.subRecordHandles.find(&entity);
  // An entity without reserved handles clears the selection, so its sub-records take fresh
  // handles.
  c.currentSubRecords = subRecords != c.subRecordHandles.end() ? &subRecords->second : nullptr;
  c.subRecordCursor = 0;
  return handleToHex(handle);
}

bool isGroupHandle(const WriterContext& c, const std::string& handle) {
  return std::any_of(c.groupHandles.begin(), c.groupHandles.end(),
                     [&](const auto& group) { return group.second == handle; });
}

// Reactors and the extension dictionary point at records of the later
// sections (entities of blocks, groups, dictionaries), so each kind waits
// for its records to be written.
void writeOwnership(std::ostream& out, WriterContext& c, const engine::Entity& entity) {
  if (!laterSectionRecordsWritten()) return;
  std::vector<std::string> reactors;
  if (const auto found = c.extraReactors.find(&entity); found != c.extraReactors.end()) {
    for (const std::string& reactor : found->second) {
      // Reactors naming a group are dropped until group records are written; all others pass.
      if (groupRecordsWritten() || !isGroupHandle(c, reactor)) reactors.push_back(reactor);
    }
  }
  if (!reactors.empty()) {
    writeString(out, 102, "{ACAD_REACTORS");
    for (const std::string& reactor : reactors) writeString(out, 330, reactor);
    writeString(out, 102, "}");
  }
  const bool clip = entity.type() == engine::EntityType::BlockReference;
  const auto dictionary = c.extensionDictionaries.find(&entity);
  // Block references wait for clip records and every other kind for light records before their
  // dictionary is written.
  if (dictionary != c.extensionDictionaries.end() && (clip ? clipRecordsWritten() : lightRecordsWritten())) {
    writeString(out, 102, "{ACAD_XDICTIONARY");
    writeString(out, 360, dictionary->second);
    writeString(out, 102, "}");
  }
}

void writeMaterial(std::ostream& out, const WriterContext* c, const engine::Entity& entity) {
  if (c == nullptr || !materialRecordsWritten()) return;
  // Empty or ByLayer in any case writes no material; the lookup uses the upper-cased name, and an
  // unknown name also writes nothing.
  if (entity.material.empty() || core::sameIgnoringAsciiCase(entity.material, "ByLayer")) return;
  const auto found = c->materialHandles.find(core::asciiUpper(entity.material));
  if (found != c->materialHandles.end()) writeString(out, 347, found->second);
}

void writeColour(std::ostream& out, const engine::Entity& entity) {
  const std::int32_t index = aciOfColour(entity.color);
  // Index 256 is not written; a true-colour entity adds 420 with its RGB value besides 62.
  if (index != 256) writeInt(out, 62, index);
  if (entity.color.method == engine::ColorMethod::Rgb) writeInt(out, 420, rgbOf(entity.color));
}

void writePlotStyle(std::ostream& out, const WriterContext* c, const engine::Entity& entity) {
  const std::string& name = entity.plotStyleName;
  // ByLayer matches only exactly here while ByBlock matches in any case, so "bylayer" goes on to
  // the handle lookup.
  if (name.empty() || name == "ByLayer") return;
  if (core::sameIgnoringAsciiCase(name, "ByBlock")) {
    writeInt(out, 380, 1);
    return;
  }
  if (c == nullptr) return;
  const auto found = c->plotStyleHandles.find(name);
  if (found == c->plotStyleHandles.end()) return;
  // A named style found in the context writes 380 as 3 with its handle in 390, whereas ByBlock
  // writes 380 as 1 and no handle.
  writeInt(out, 380, 3);
  writeString(out, 390, found->second);
}

bool writesElevation(EntityType kind) {
  const auto number = static_cast<int>(kind);
  // Besides polylines and regions, kinds whose enumeration values lie from 23 to 33 take group 38.
  return kind == EntityType::Polyline || kind == EntityType::Region || (number >= 23 && number <= 33);
}

bool writesOwnNormal(EntityType kind) {
  // These kinds write their normal among their own groups, so the header leaves it out.
  return kind == EntityType::Hatch || kind == EntityType::Spline || kind == EntityType::MLine;
}

bool isDefaultNormal(const math::Vector3& n) {
  return !(std::abs(n.x) > 1e-9 || std::abs(n.y) > 1e-9 || std::abs(n.z - 1) > 1e-9);
}

void writeNormal(std::ostream& out, const math::Vector3& normal) {
  writeDouble(out, 210, normal.x);
  writeDouble(out, 220, normal.y);
  writeDouble(out, 230, normal.z);
}

double raisedAboveZero(double angle) {
  while (angle <= 0) angle += kTwoPi;
  return angle;
}

double bulgedTerm(math::Vector2 g, math::Vector2 f, double bulge) {
  const math::Vector2 chord{f.x - g.x, f.y - g.y};
  const double c = chord.length();
  // Returns x dy − y dx integrated along one edge; a straight edge, with bulge or chord under
  // 1e-10, gives the cross product g × f.
  if (!(std::abs(bulge) > 1e-10) || c < 1e-10) return g.x * f.y - g.y * f.x;
  // Sagitta h and radius r follow from chord and bulge: for g (0,0), f (2,0) and bulge 1, c is 2,
  // h is 1, r is 1 and the centre is (1,0).
  const double h = std::abs(bulge) * c / 2;
  const double r = (c * c / 4 + h * h) / (2 * h);
  const math::Vector2 left{-chord.y / c, chord.x / c};
  const double side = bulge > 0 ? 1.0 : -1.0;
  // The centre sits left of the chord for a positive bulge and right for a negative one, and
  // crosses over when h exceeds r because r − h turns negative.
  const math::Vector2 m{(g.x + f.x) / 2 + side * (r - h) * left.x, (g.y + f.y) / 2 + side * (r - h) * left.y};
  const double a = std::atan2(g.y - m.y, g.x - m.x);
  const double e = std::atan2(f.y - m.y, f.x - m.x);
  // Positive bulges sweep counter-clockwise from a and negative ones clockwise, always by a sweep
  // in (0, 2π]; in the example a is π and e is 0, so t is 2π.
  const double t = bulge > 0 ? a + raisedAboveZero(e - a) : a - raisedAboveZero(a - e);
  // The arc integral in closed form; the example gives π, and with the closing chord adding 0,
  // hatchLoopArea returns π/2 for the half disc.
  return (std::sin(t) - std::sin(a)) * m.x * r - (std::cos(t) - std::cos(a)) * m.y * r + r * r * (t - a);
}

}  // namespace

void writeEntityHeader(std::ostream& out, const engine::Entity& entity, std::string_view subclass) {
  WriterContext* c = currentWriter();
  if (c != nullptr) {
    const std::string handle = headerHandle(*c, entity);
    writeString(out, 5, handle);
    writeOwnership(out, *c, entity);
    // Stored after the reactors are written, as the current entity's handle for later use in the
    // record.
    c->currentEntityHandle = handle;
    // The owner is a block record, written with the BLOCKS section.
    if (laterSectionRecordsWritten()) writeString(out, 330, c->ownerHandle);
  } else if (entity.handle != 0) {
    writeString(out, 5, handleToHex(entity.handle));
  }
  writeString(out, 100, "AcDbEntity");
  if (c != nullptr && c->inPaperSpace) writeInt(out, 67, 1);
  writeString(out, 8, entity.layer);
  writeMaterial(out, c, entity);
  if (!entity.linetype.empty() && entity.linetype != "ByLayer") writeString(out, 6, entity.linetype);
  writeColour(out, entity);
  // A lineweight of -1, a linetype scale within 1e-9 of 1 and zero transparency write nothing.
  if (entity.lineweight != -1) writeInt(out, 370, entity.lineweight);
  if (std::abs(entity.linetypeScale - 1) > 1e-9) writeDouble(out, 48, entity.linetypeScale);
  if (entity.transparency != 0) writeInt(out, 440, entity.transparency);
  writePlotStyle(out, c, entity);
  writeString(out, 100, subclass);
  const EntityType kind = entity.type();
  // Elevation goes out after the subclass marker, only for those kinds and only when it is more
  // than 1e-9 from 0.
  if (writesElevation(kind) && std::abs(entity.elevation) > 1e-9) writeDouble(out, 38, entity.elevation);
  const bool lwpolyline = c != nullptr && c->writingLwpolylineHeader;
  // While the context is writing an LWPOLYLINE header, the normal is left to that writer.
  if (!writesOwnNormal(kind) && !lwpolyline && !isDefaultNormal(entity.normal)) writeNormal(out, entity.normal);
}

void writeSubRecordHeader(std::ostream& out, std::string_view type, std::string_view layer,
                          std::string_view ownerHandle) {
  writeString(out, 0, type);
  if (WriterContext* c = currentWriter(); c != nullptr) {
    std::uint64_t handle = 0;
    const auto* list = c->currentSubRecords;
    // The last reserved handle goes to SEQEND and the others go out in order: with three reserved,
    // two vertices take the first two, a third vertex gets a fresh handle, and SEQEND takes the
    // third.
    if (list != nullptr && !list->empty()) {
      if (type == "SEQEND") {
        handle = list->back();
      } else if (c->subRecordCursor + 1 < list->size()) {
        handle = (*list)[c->subRecordCursor++];
      }
    }
    // A handle of 0 means none was reserved for this sub-record, so a fresh one is drawn.
    if (handle == 0) handle = nextFreeHandle(*c);
    writeString(out, 5, handleToHex(handle));
    // The owner written is the given handle, not the context's owner.
    writeString(out, 330, ownerHandle);
  }
  writeString(out, 100, "AcDbEntity");
  if (const WriterContext* c = currentWriter(); c != nullptr && c->inPaperSpace) writeInt(out, 67, 1);
  writeString(out, 8, layer);
}

void writeThickness(std::ostream& out, const engine::Entity& entity) {
  if (entity.thickness != 0) writeDouble(out, 39, entity.thickness);
}

void copyWriterEntries(const engine::Entity& from, const engine::Entity& to) {
  WriterContext* c = currentWriter();
  if (c == nullptr) return;
  // Entries are copied under the new key; the source keeps its own, and any entry the target
  // already had is overwritten.
  if (const auto found = c->extraReactors.find(&from); found != c->extraReactors.end()) {
    c->extraReactors[&to] = found->second;
  }
  if (const auto found = c->hatchSources.find(&from); found != c->hatchSources.end()) {
    c->hatchSources[&to] = found->second;
  }
  if (const auto found = c->subRecordHandles.find(&from); found != c->subRecordHandles.end()) {
    c->subRecordHandles[&to] = found->second;
  }
}

double hatchLoopArea(const std::vector<math::Vector2>& points, const std::vector<double>& bulges) {
  const std::size_t n = points.size();
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Missing bulges count as 0 and the last point joins back to the first, so the unit square
    // (0,0), (1,0), (1,1), (0,1) sums to 2 and gives area 1; an empty loop gives 0.
    const double bulge = i < bulges.size() ? bulges[i] : 0.0;
    sum += bulgedTerm(points[i], points[(i + 1) % n], bulge);
  }
  return sum / 2;
}

// An entity the reader turned over from the normal (0, 0, -1) is written in
// that form again, through a clone that keeps the entity's handle and
// writer entries; true when the clone was written.
bool writeFlippedBack(std::ostream& out, const engine::Entity& entity) {
  WriterContext* c = currentWriter();
  if (c == nullptr || !entity.extrusionFlipped) return false;
  std::shared_ptr<engine::Entity> clone = entity.clone();
  const math::Vector3& n = clone->normal;
  // Only a normal of exactly (0, 0, 1) qualifies; block references and clones whose flag did not
  // carry over are written as they stand.
  const bool upward = !(std::abs(n.x) > 0) && !(std::abs(n.y) > 0) && n.z == 1;
  if (!clone->extrusionFlipped || clone->type() == EntityType::BlockReference || !upward) return false;
  bool elevationUnchanged = false;
  // If flipEntityNormal cannot turn the clone, the original is written unchanged.
  if (!flipEntityNormal(*clone, elevationUnchanged)) return false;
  // Unless the flip already left the elevation right, it is negated to match the downward normal.
  if (!elevationUnchanged) clone->elevation = -clone->elevation;
  clone->normal = {0, 0, -1};
  clone->extrusionFlipped = false;
  // The clone takes the original's planned handle, so the record keeps that handle.
  if (const auto planned = c->entityHandles.find(&entity); planned != c->entityHandles.end()) {
    c->entityHandles[clone.get()] = planned->second;
  }
  copyWriterEntries(entity, *clone);
  // The context keeps the clone alive through the write, since entries for it are keyed by its
  // address.
  c->keptEntities.push_back(clone);
  // The clone's flag is now false, so this recursive call goes straight to the normal dispatch.
  writeEntity(out, *clone);
  return true;
}

}  // namespace torv::io::dxf
