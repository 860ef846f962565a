#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "torv/engine/xdata.hpp"

#include "torv/math/vector.hpp"

namespace torv::engine {
class Entity;
class PolylineEntity;
class Polyline3DEntity;
class SplineEntity;
class TextEntity;
class MLineEntity;
class MTextEntity;
struct MTextColumns;
struct MTextLayout;
struct MTextLayoutParams;
struct MTextRun;
class AttributeDefinitionEntity;
class BlockReferenceEntity;
class TableEntity;
class LeaderEntity;
}  // namespace torv::engine

// The records of the ENTITIES section: the header every entity record
// shares and the kinds' own groups. They write through the context of the
// write running on this thread; without one, no handle, owner, reactor or
// dictionary group is written.
namespace torv::io::dxf {

inline constexpr double kDegreesPerRadian = 57.29577951308232;

// code, code + 10 and code + 20: the point at the height.
void writePlanePoint(std::ostream& out, int code, math::Vector2 point, double z);

// One entity's record(s); a kind without a record writer yet writes nothing.
void writeEntity(std::ostream& out, const engine::Entity& entity);
// The common header, up to the first subclass marker, the elevation and the
// normal.
void writeEntityHeader(std::ostream& out, const engine::Entity& entity, std::string_view subclass);
// The head of a VERTEX, ATTRIB or SEQEND record of the current entity.
void writeSubRecordHeader(std::ostream& out, std::string_view type, std::string_view layer,
                          std::string_view ownerHandle);
// 39 when the thickness is not 0 (NaN counts as not 0).
void writeThickness(std::ostream& out, const engine::Entity& entity);
// The reactors, hatch sources and sub-record handles of one entity given to
// another in the running write.
void copyWriterEntries(const engine::Entity& from, const engine::Entity& to);
// The signed area of a closed loop with bulges; positive counter-clockwise.
[[nodiscard]] double hatchLoopArea(const std::vector<math::Vector2>& points, const std::vector<double>& bulges);

// An entity read with the normal (0, 0, -1) written in that form again
// through a clone kept in the running write; false when it is written as it
// stands.
bool writeFlippedBack(std::ostream& out, const engine::Entity& entity);

// Application records in the order they are written.
using XdataRecords = std::vector<std::pair<std::string, std::vector<engine::XdataValue>>>;
// Ends a record with its extended data: the extra records (consumed), those
// made from the entity's fields, then the entity's own applications, merged
// by name without regard to letter case.
void writeXdata(std::ostream& out, const engine::Entity& entity, XdataRecords&& extra = {});
// Writes the records as they stand, without assembly.
void writeXdataRecords(std::ostream& out, const XdataRecords& records);
// A 1005 text naming no record of the running write becomes "0".
void writeXdataText(const engine::XdataValue& item, std::ostream& out);
// The text-frame items of a multi-line text.
[[nodiscard]] std::vector<engine::XdataValue> mtextBorderXdata(double backgroundScale);

// Kind groups, after the header.
void writeLineGroups(std::ostream& out, const engine::Entity& entity);
void writeCircleGroups(std::ostream& out, const engine::Entity& entity);
void writeArcGroups(std::ostream& out, const engine::Entity& entity);
void writePointGroups(std::ostream& out, const engine::Entity& entity);
void writeEllipseGroups(std::ostream& out, const engine::Entity& entity);
void writeXlineGroups(std::ostream& out, const engine::Entity& entity);
void writeRayGroups(std::ostream& out, const engine::Entity& entity);
void writeShapeGroups(std::ostream& out, const engine::Entity& entity);

// Kinds whose records differ by their data or run over sub-records: from
// group 0 on.
void writePolylineRecords(std::ostream& out, const engine::PolylineEntity& polyline);
void writePolyline3dRecords(std::ostream& out, const engine::Polyline3DEntity& polyline);
void writeSplineRecord(std::ostream& out, const engine::SplineEntity& spline);
void writeMlineRecord(std::ostream& out, const engine::MLineEntity& mline);
// "Standard" for two elements, else one name per element count.
[[nodiscard]] std::string mlineStyleName(std::int32_t elementCount);
void writeTextRecord(std::ostream& out, const engine::TextEntity& text);

// The first alignment point of a justified text of the given width from
// the point it is justified on.
[[nodiscard]] math::Vector2 textAlignmentPoint(math::Vector2 alignment, double rotation, double height, double width,
                                               std::int32_t horizontal, std::int32_t vertical, bool backward,
                                               bool upsideDown);
// 41 and 51: the style's width factor and oblique angle, the entity's
// overrides, then a scale in x.
void writeTextWidthAndOblique(std::ostream& out, std::string_view styleName, std::optional<double> widthFactor,
                              std::optional<double> oblique, double scale);
// The style's stored name when the drawing has it, else "Standard".
[[nodiscard]] std::string textStyleNameFor(std::string_view styleName);
// Whether the polyline goes out as POLYLINE with the vertex records it was
// read with: only while those records still match its vertices and bulges.
[[nodiscard]] bool keepsPolylineVertices(const engine::PolylineEntity& polyline);

// ---- Multi-line texts, attributes, block references and tables ----

// One MTEXT, or one per column while a whole file is written and the text
// has columns; the later columns' handles are chained in "ACAD" data.
void writeMtextRecords(std::ostream& out, const engine::MTextEntity& mtext);
// The text's column settings, scaled, as layout settings; nothing without
// columns.
void mtextColumnLayoutSettings(const engine::MTextEntity& mtext, engine::MTextLayoutParams& params, double scale);
// The laid-out text re-encoded, one text per column.
[[nodiscard]] std::vector<std::string> mtextColumnTexts(const engine::MTextLayout& layout);
// The formatting codes that give a run its look; empty for a plain run.
[[nodiscard]] std::string mtextRunCodes(const engine::MTextRun& run);
// The "ACAD" items of one column piece; the first also lists the others.
[[nodiscard]] std::vector<engine::XdataValue> mtextColumnXdata(const engine::MTextColumns& columns,
                                                               const std::vector<std::string>& otherColumnHandles,
                                                               bool firstPiece);
void writeAttributeDefinitionRecord(std::ostream& out, const engine::AttributeDefinitionEntity& definition);
// INSERT, then with attributes one ATTRIB each and a SEQEND.
void writeInsertRecords(std::ostream& out, const engine::BlockReferenceEntity& reference);
void writeTableRecord(std::ostream& out, const engine::TableEntity& table);

// ---- The program's own application records ----

// "ACAD" "DSTYLE" items for a leader whose arrow differs from the current
// dimension style's; nothing when it does not.
[[nodiscard]] std::optional<std::vector<engine::XdataValue>> leaderStyleOverrides(const engine::LeaderEntity& leader);
// Carried by each LWPOLYLINE written for a loop of a region without ACIS data.
[[nodiscard]] XdataRecords::value_type regionLoopXdata(std::int32_t loopIndex, std::int32_t loopCount);
// Carried by the MTEXT written for a leader's own text.
[[nodiscard]] XdataRecords::value_type leaderTextXdata();

}  // namespace torv::io::dxf
