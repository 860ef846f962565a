/*
 * Builds and writes the DXF CLASSES section. classRecords passes every entity of the drawing, its
 * layouts and its blocks through countClassInstance, which tallies record names in a
 * ClassInstanceCounts map. It then pairs each row of the fixed kDxfClassRows table with a count
 * from classObjectCount. That function takes object classes from the drawing's tables or the
 * writer context's handle lists, and falls back to the tallied map for everything else.
 * writeClassesSection prints one CLASS record per row, in table order, between SECTION and ENDSEC,
 * and surfaceRecordName exposes the same surface-naming rule the counting uses.
 */
#include <algorithm>
#include <ostream>

#include "dxf_write_sections.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/engine/spline.hpp"

namespace torv::io::dxf {
namespace {

// One fixed row: record name for group 1, class name for group 2, application for group 3, proxy
// flags for group 90 and the entity flag for group 281; the per-drawing instance count is joined
// to it later in classRecords.
struct DxfClassRow {
  const char* recordName;
  const char* className;
  const char* application;
  std::int32_t proxyFlags;
  std::int32_t entityFlag;
};

// The application name most rows share.
constexpr const char* kClassesObjectDbx = "ObjectDBX Classes";

// The fixed list every file declares, in its order.
constexpr DxfClassRow kDxfClassRows[] = {
    {"LAYOUT", "AcDbLayout", kClassesObjectDbx, 0, 0},
    {"MLEADERSTYLE", "AcDbMLeaderStyle", "ACDB_MLEADERSTYLE_CLASS", 4095, 0},
    {"TABLESTYLE", "AcDbTableStyle", kClassesObjectDbx, 4095, 0},
    {"MULTILEADER", "AcDbMLeader", "ACDB_MLEADER_CLASS", 3071, 1},
    {"ACAD_TABLE", "AcDbTable", kClassesObjectDbx, 1025, 1},
    {"ARC_DIMENSION", "AcDbArcDimension", kClassesObjectDbx, 1025, 1},
    {"LARGE_RADIAL_DIMENSION", "AcDbRadialDimensionLarge", kClassesObjectDbx, 1025, 1},
    {"HELIX", "AcDbHelix", kClassesObjectDbx, 4095, 1},
    {"MESH", "AcDbSubDMesh", kClassesObjectDbx, 0, 1},
    {"LIGHT", "AcDbLight", "SCENEOE", 1025, 1},
    {"SECTIONOBJECT", "AcDbSection", kClassesObjectDbx, 1025, 1},
    {"SECTION_MANAGER", "AcDbSectionManager", kClassesObjectDbx, 1024, 0},
    {"SECTION_SETTINGS", "AcDbSectionSettings", kClassesObjectDbx, 1024, 0},
    {"SUN", "AcDbSun", "SCENEOE", 1153, 0},
    {"ACAD_EVALUATION_GRAPH", "AcDbEvalGraph", kClassesObjectDbx, 1153, 0},
    {"ACSH_HISTORY_CLASS", "AcDbShHistory", kClassesObjectDbx, 1153, 0},
    {"ACSH_BOX_CLASS", "AcDbShBox", kClassesObjectDbx, 1153, 0},
    {"ACSH_WEDGE_CLASS", "AcDbShWedge", kClassesObjectDbx, 1153, 0},
    {"ACSH_CYLINDER_CLASS", "AcDbShCylinder", kClassesObjectDbx, 1153, 0},
    {"ACSH_CONE_CLASS", "AcDbShCone", kClassesObjectDbx, 1153, 0},
    {"ACSH_SPHERE_CLASS", "AcDbShSphere", kClassesObjectDbx, 1153, 0},
    {"ACSH_TORUS_CLASS", "AcDbShTorus", kClassesObjectDbx, 1153, 0},
    {"ACSH_PYRAMID_CLASS", "AcDbShPyramid", kClassesObjectDbx, 1153, 0},
    {"ACSH_SWEEP_CLASS", "AcDbShSweep", kClassesObjectDbx, 1153, 0},
    {"ACSH_EXTRUSION_CLASS", "AcDbShExtrusion", kClassesObjectDbx, 1153, 0},
    {"ACSH_REVOLVE_CLASS", "AcDbShRevolve", kClassesObjectDbx, 1153, 0},
    {"ACSH_LOFT_CLASS", "AcDbShLoft", kClassesObjectDbx, 1153, 0},
    {"PLANESURFACE", "AcDbPlaneSurface", kClassesObjectDbx, 4095, 1},
    {"EXTRUDEDSURFACE", "AcDbExtrudedSurface", kClassesObjectDbx, 0, 1},
    {"REVOLVEDSURFACE", "AcDbRevolvedSurface", kClassesObjectDbx, 0, 1},
    {"SWEPTSURFACE", "AcDbSweptSurface", kClassesObjectDbx, 0, 1},
    {"LOFTEDSURFACE", "AcDbLoftedSurface", kClassesObjectDbx, 0, 1},
    {"NURBSURFACE", "AcDbNurbSurface", kClassesObjectDbx, 0, 1},
    {"SURFACE", "AcDbSurface", kClassesObjectDbx, 4095, 1},
    {"IMAGE", "AcDbRasterImage", "ISM", 2175, 1},
    {"IMAGEDEF", "AcDbRasterImageDef", "ISM", 0, 0},
    {"IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor", "ISM", 1, 0},
    {"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", kClassesObjectDbx, 0, 0},
    {"ACDBPLACEHOLDER", "AcDbPlaceHolder", kClassesObjectDbx, 0, 0},
    {"SPATIAL_FILTER", "AcDbSpatialFilter", kClassesObjectDbx, 1153, 0},
    {"WIPEOUT", "AcDbWipeout", "WipeOut", 127, 1},
    {"PLOTSETTINGS", "AcDbPlotSettings", kClassesObjectDbx, 0, 0},
    {"SCALE", "AcDbScale", kClassesObjectDbx, 1153, 0},
    {"MATERIAL", "AcDbMaterial", kClassesObjectDbx, 1153, 0},
    {"VISUALSTYLE", "AcDbVisualStyle", kClassesObjectDbx, 4095, 0},
};

// Curves in one field of a surface, or 0 when the field index is past the end, so the shape checks
// below never index out of range.
std::size_t classCurvesIn(const engine::SurfaceData& surface, std::size_t field) {
  return field < surface.fields.size() ? surface.fields[field].curves.size() : 0;
}

// The record name a surface is written under: its class when the data fit
// the class's layout, else the plain "SURFACE".
std::string classSurfaceRecordName(const engine::SurfaceData& surface) {
  const std::string& name = surface.className;
  const auto& layout = engine::surfaceFieldLayout(name);
  // A class with no known field layout, or data whose field count differs from it, falls back to
  // "SURFACE"; e.g. a four-field layout with three fields of data gives "SURFACE".
  if (name == "SURFACE" || layout.empty() || layout.size() != surface.fields.size()) return "SURFACE";
  bool fits = true;
  // Classes not named in these checks keep fits true once the layout matches; e.g. a LOFTEDSURFACE
  // with two curves in field 1 and none in field 3 fits, but one with two curves in field 3
  // becomes "SURFACE".
  if (name == "EXTRUDEDSURFACE" || name == "REVOLVEDSURFACE") fits = classCurvesIn(surface, 0) == 1;
  if (name == "SWEPTSURFACE") fits = classCurvesIn(surface, 0) == 1 && classCurvesIn(surface, 1) == 1;
  if (name == "LOFTEDSURFACE") fits = classCurvesIn(surface, 1) >= 1 && classCurvesIn(surface, 3) <= 1;
  return fits ? name : "SURFACE";
}

// Uses find rather than operator[] because counts is const here; a name never tallied reads as 0.
std::int32_t classCountOf(const ClassInstanceCounts& counts, const std::string& name) {
  const auto found = counts.find(name);
  return found == counts.end() ? 0 : found->second;
}

// Clamps to INT32_MAX so a very large size cannot wrap when narrowed for group 91.
std::int32_t classSizeOf(std::size_t size) { return static_cast<std::int32_t>(std::min<std::size_t>(size, INT32_MAX)); }

// Counts for the object classes, from the drawing's tables and the
// writer's plan.
std::int32_t classObjectCount(const WriterContext& c, const ClassInstanceCounts& counts, std::string_view name) {
  const engine::Drawing& d = c.drawing;
  // The count is the drawing's layout records plus one; e.g. two records give 3.
  if (name == "LAYOUT") return classSizeOf(d.layouts.records.size() + 1);
  if (name == "MLEADERSTYLE") return classSizeOf(d.mleaderStyles.records.size());
  if (name == "TABLESTYLE") return classSizeOf(d.tableStyles.records.size());
  // One manager when any section object was tallied, and one settings object per section; e.g.
  // three sections give a manager count of 1 and a settings count of 3.
  if (name == "SECTION_MANAGER") return classCountOf(counts, "SECTIONOBJECT") != 0 ? 1 : 0;
  if (name == "SECTION_SETTINGS") return classCountOf(counts, "SECTIONOBJECT");
  if (name == "SUN") return d.sun ? 1 : 0;
  // Follows the ACSH_HISTORY_CLASS tally, which countClassInstance never increments, so this reads
  // 0 from the shown counting.
  if (name == "ACAD_EVALUATION_GRAPH") return classCountOf(counts, "ACSH_HISTORY_CLASS");
  if (name == "IMAGEDEF") return classSizeOf(c.imageDefinitionHandles.size());
  // One reactor per counted IMAGE entity.
  if (name == "IMAGEDEF_REACTOR") return classCountOf(counts, "IMAGE");
  if (name == "ACDBDICTIONARYWDFLT") return 1;
  if (name == "ACDBPLACEHOLDER") return classSizeOf(c.plotStyleHandles.size());
  if (name == "SPATIAL_FILTER") return classSizeOf(c.clipHandles.size());
  // Named page setups count, except those with an empty name or the name "*Model".
  if (name == "PLOTSETTINGS") {
    return classSizeOf(std::count_if(d.namedPageSetups.begin(), d.namedPageSetups.end(), [](const auto& entry) {
      return !entry.second.name.empty() && entry.second.name != "*Model";
    }));
  }
  if (name == "SCALE") return classSizeOf(d.annotationScales.size());
  if (name == "MATERIAL") return classSizeOf(d.materials.size());
  if (name == "VISUALSTYLE") return classSizeOf(d.visualStyles.size());
  // Entity classes, and any row not matched above, read the tallied map; e.g. ARC_DIMENSION gets
  // the number of dimensions with subType 6.
  return classCountOf(counts, std::string(name));
}

}  // namespace

std::string surfaceRecordName(const engine::SurfaceData& surface) { return classSurfaceRecordName(surface); }

// Adds at most one to a single record name per call; entity types not listed leave the map
// untouched.
void countClassInstance(ClassInstanceCounts& counts, const engine::Entity& entity) {
  switch (entity.type()) {
    case engine::EntityType::Dimension: {
      const auto& dimension = static_cast<const engine::DimensionEntity&>(entity);
      if (dimension.subType == 6) ++counts["ARC_DIMENSION"];
      // subType 2 counts only when jogged, so an unjogged dimension of that subtype adds nothing.
      if (dimension.subType == 2 && dimension.jogged) ++counts["LARGE_RADIAL_DIMENSION"];
      break;
    }
    case engine::EntityType::Image: ++counts["IMAGE"]; break;
    case engine::EntityType::Spline:
      if (static_cast<const engine::SplineEntity&>(entity).helix) ++counts["HELIX"];
      break;
    case engine::EntityType::MLeader: ++counts["MULTILEADER"]; break;
    case engine::EntityType::Table: ++counts["ACAD_TABLE"]; break;
    case engine::EntityType::Wipeout: ++counts["WIPEOUT"]; break;
    case engine::EntityType::Solid3D: {
      // Solid histories are counted once the history records can be built
      // from a solid's procedural records.
      const auto& solid = static_cast<const engine::Solid3DEntity&>(entity);
      // Only surface-kind solids are counted, under the name classSurfaceRecordName picks, which
      // may be the generic "SURFACE" row.
      if (solid.kind == engine::SolidKind::Surface) ++counts[classSurfaceRecordName(solid.surface)];
      break;
    }
    case engine::EntityType::SubDMesh: ++counts["MESH"]; break;
    case engine::EntityType::Light: ++counts["LIGHT"]; break;
    case engine::EntityType::Section: ++counts["SECTIONOBJECT"]; break;
    default: break;
  }
}

// Counting must finish before any row is built, because some object counts (section manager and
// settings, image reactors) read other names' tallies.
std::vector<DxfClassRecord> classRecords(const WriterContext& context) {
  const engine::Drawing& d = context.drawing;
  ClassInstanceCounts counts;
  for (const auto& entity : d.entities()) countClassInstance(counts, *entity);
  // Entities in layouts and blocks are counted too, so a class used only inside a block still gets
  // an instance count.
  for (const auto& [name, layout] : d.layouts.records) {
    for (const auto& entity : layout->entities()) countClassInstance(counts, *entity);
  }
  for (const auto& [name, block] : d.blocks.records) {
    for (const auto& entity : block->entities) countClassInstance(counts, *entity);
  }
  std::vector<DxfClassRecord> records;
  // Every row is emitted in table order, even when its count is 0.
  for (const DxfClassRow& row : kDxfClassRows) {
    records.push_back({row.recordName, row.className, row.application, row.proxyFlags, row.entityFlag,
                       classObjectCount(context, counts, row.recordName)});
  }
  return records;
}

void writeClassesSection(std::ostream& out, const WriterContext& context) {
  writeString(out, 0, "SECTION");
  writeString(out, 2, "CLASSES");
  for (const DxfClassRecord& record : classRecords(context)) {
    writeString(out, 0, "CLASS");
    writeString(out, 1, record.recordName);
    writeString(out, 2, record.className);
    writeString(out, 3, record.application);
    writeInt(out, 90, record.proxyFlags);
    writeInt(out, 91, record.instanceCount);
    // Group 280 is written as 0 for every class.
    writeInt(out, 280, 0);
    writeInt(out, 281, record.entityFlag);
  }
  writeString(out, 0, "ENDSEC");
}

}  // namespace torv::io::dxf
