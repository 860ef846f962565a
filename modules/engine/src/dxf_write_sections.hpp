#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dxf_writer_context.hpp"
#include "torv/math/bounds.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {
class Drawing;
class Entity;
class DimensionEntity;
struct DimStyle;
struct Linetype;
struct SavedView;
struct XdataValue;
struct SurfaceData;
}  // namespace torv::engine

// The HEADER, CLASSES and TABLES sections of a DXF write.
namespace torv::io::dxf {

// ---- HEADER ----

// Stands for $HANDSEED until every handle is known.
inline constexpr std::string_view kHandleSeedPlaceholder = "@@HANDSEED@@";

// The variable when the drawing has it, else the fallback.
[[nodiscard]] double realVariableOr(const engine::Drawing& drawing, std::string_view name, double fallback);
[[nodiscard]] std::int32_t intVariableOr(const engine::Drawing& drawing, std::string_view name, std::int32_t fallback);
// 9 name, then 10, 20 and 30.
void writePointVariable(std::ostream& out, std::string_view name, const math::Vector3& point);
// "_DOT" as "DOT"; a lone "_" stays.
[[nodiscard]] std::string arrowBlockVariableName(std::string_view name);
// The name when the drawing has that linetype or it is ByLayer; else empty.
[[nodiscard]] std::string dimLinetypeVariableName(const engine::Drawing& drawing, std::string_view name);
[[nodiscard]] double polysolidWidth(const engine::Drawing& drawing);
[[nodiscard]] double polysolidHeight(const engine::Drawing& drawing);
// The union of the model-space entities' boxes, xlines and rays left out.
[[nodiscard]] math::Bounds2 modelExtents(const engine::Drawing& drawing);
// Brings the measured sizes of every text up to date while a text measure
// is installed: model space, layouts, then blocks, with one font cache.
void refreshDrawingTextMetrics(const engine::Drawing& drawing);
void writeHeaderSection(std::ostream& out, WriterContext& context);

// ---- CLASSES ----

struct DxfClassRecord {
  std::string recordName;   // 1
  std::string className;    // 2
  std::string application;  // 3
  std::int32_t proxyFlags = 0;  // 90
  std::int32_t entityFlag = 0;  // 281
  std::int32_t instanceCount = 0;  // 91
};

// Per record name, the entities counted; a name never counted reads as 0.
using ClassInstanceCounts = std::map<std::string, std::int32_t>;
void countClassInstance(ClassInstanceCounts& counts, const engine::Entity& entity);
// The 45 rows, in their order, with their counts.
[[nodiscard]] std::vector<DxfClassRecord> classRecords(const WriterContext& context);
void writeClassesSection(std::ostream& out, const WriterContext& context);
// The record a surface is written as: its class when its data fit the
// class's fields, else "SURFACE".
[[nodiscard]] std::string surfaceRecordName(const engine::SurfaceData& surface);

// ---- TABLES ----

// Whether the file holds the block records, the blocks' entities and the
// objects of the OBJECTS section's own writers that tables, entities and
// objects point at (layouts, arrowheads, owners, styles, dictionaries).
[[nodiscard]] constexpr bool laterSectionRecordsWritten() noexcept { return true; }

// Whether the records a pointer names are written by this file. Until the
// writers of the groups, materials, visual styles, the sun, clips, image
// definitions, annotation scales and lights are in, their pointers and dictionary entries stay
// out so that none of them dangles; their handles are still drawn.
[[nodiscard]] constexpr bool groupRecordsWritten() noexcept { return false; }
[[nodiscard]] constexpr bool materialRecordsWritten() noexcept { return false; }
[[nodiscard]] constexpr bool visualStyleRecordsWritten() noexcept { return false; }
[[nodiscard]] constexpr bool sunRecordWritten() noexcept { return false; }
[[nodiscard]] constexpr bool clipRecordsWritten() noexcept { return false; }
[[nodiscard]] constexpr bool imageRecordsWritten() noexcept { return false; }
[[nodiscard]] constexpr bool scaleRecordsWritten() noexcept { return false; }
[[nodiscard]] constexpr bool sectionRecordsWritten() noexcept { return false; }
[[nodiscard]] constexpr bool lightRecordsWritten() noexcept { return true; }

// Writes a table's header; returns the table's new handle.
std::string writeTableHeader(std::ostream& out, std::string_view name, std::int32_t count,
                             std::string_view subclass, std::string_view extensionDictionary);
// Writes a record's header under the table; returns the record's handle,
// the preset one when given, else a new one.
std::string writeTableRecordHeader(std::ostream& out, std::string_view type, std::string_view tableHandle,
                                   std::string_view subclass, std::int32_t handleCode,
                                   std::string_view presetHandle);

[[nodiscard]] bool isByBlockOrByLayer(std::string_view name);
[[nodiscard]] bool isWrittenLinetype(const engine::Linetype& linetype, const CaseFreeNameSet& used);
// The drawing's own shape files, then those of linetype shape elements and
// of shape entities, each once.
[[nodiscard]] std::vector<std::string> shapeFileNames(const engine::Drawing& drawing);
// Without regard to letter case; empty when the map has no such style.
[[nodiscard]] std::string textStyleHandle(const CaseFreeHandleMap& handles, std::string_view name);
void writeTextStyleRecords(std::ostream& out, const engine::Drawing& drawing, std::string_view tableHandle,
                           CaseFreeHandleMap& handles);

void writeDimStyleRecord(std::ostream& out, std::string_view tableHandle, WriterContext& context,
                         const engine::DimStyle& style);
// At most one "ACAD" entry ("DSTYLE" overrides), then at most one "TORV_DIM".
[[nodiscard]] std::vector<std::pair<std::string, std::vector<engine::XdataValue>>> dimensionOverrideXdata(
    const engine::DimensionEntity& dimension);
// The same against the given write; the one above uses the write running on
// this thread and gives nothing outside a write.
[[nodiscard]] std::vector<std::pair<std::string, std::vector<engine::XdataValue>>> dimensionOverrideXdata(
    const engine::DimensionEntity& dimension, WriterContext& context);

// Radians as degrees that turn back into the same radians.
[[nodiscard]] double exactDegrees(double radians);
[[nodiscard]] bool isFixedAppId(std::string_view name);

struct ViewRecordValues {
  math::Vector2 centre;
  double width = 0;
  double height = 0;
  math::Vector3 direction;
  std::int32_t viewMode = 0;
};
[[nodiscard]] ViewRecordValues viewRecordValues(const engine::SavedView& view);
void writeUcsRecords(std::ostream& out, const engine::Drawing& drawing, std::string_view tableHandle);

void writeTablesSection(std::ostream& out, WriterContext& context);

// ---- ACDSDATA ----

// The ACIS data the entity records handed over; nothing without any.
void writeAcdsDataSection(std::ostream& out, const WriterContext& context);

}  // namespace torv::io::dxf
